#include "CPublic.h"
#include "CXp.h"
#include "ClsPublicStrings.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "cIniFile.h"

#include <QObject>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace kovra;

TEST(CPublicTest, ReferencesAreSharedByTheWholeLibrary)
{
    cIniFile settings;
    {
        CPublic setter;
        setter.setCmyIniFile(&settings);
    }
    // The object that set it is gone; the library still holds the reference.
    EXPECT_EQ(librarySettingsFile(), &settings);
    CPublic other;
    other.setCmyIniFile(nullptr);
    EXPECT_EQ(librarySettingsFile(), nullptr);
    other.setCdb(nullptr);
    EXPECT_EQ(libraryConnection(), nullptr);
}

TEST(CPublicTest, ScopedLibraryShopPutsBackWhatItFoundAlsoOnAnException)
{
    cIniFile outerSettings;
    cIniFile innerSettings;
    auto *outer = reinterpret_cast<Connection *>(0x10);
    auto *inner = reinterpret_cast<Connection *>(0x20);
    {
        ScopedLibraryShop outerScope(outer, &outerSettings);
        try {
            ScopedLibraryShop keepsSettings(inner);
            EXPECT_EQ(libraryConnection(), inner);
            EXPECT_EQ(librarySettingsFile(), &outerSettings);
            ScopedLibraryShop both(nullptr, &innerSettings);
            EXPECT_EQ(libraryConnection(), nullptr);
            EXPECT_EQ(librarySettingsFile(), &innerSettings);
            throw std::runtime_error("step failed");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(libraryConnection(), outer);
        EXPECT_EQ(librarySettingsFile(), &outerSettings);
    }
    EXPECT_EQ(libraryConnection(), nullptr);
    EXPECT_EQ(librarySettingsFile(), nullptr);
}

TEST(CPublicTest, IsStringNumericFollowsTheNumberRules)
{
    CPublic pub;
    EXPECT_TRUE(pub.IsStringNumeric(QStringLiteral("12.5")));
    EXPECT_TRUE(pub.IsStringNumeric(QStringLiteral(" 3 ")));
    EXPECT_FALSE(pub.IsStringNumeric(QStringLiteral("abc")));
    EXPECT_FALSE(pub.IsStringNumeric(QString()));
    EXPECT_FALSE(pub.IsStringNumeric(QStringLiteral("922337203685478")));
}

TEST(CPublicTest, FindsControlsAndControlArrayElementsByName)
{
    QObject form;
    QObject frame(&form);
    QObject text(&frame); // inside a frame: still one of the form's controls
    text.setObjectName(QStringLiteral("txtName"));
    QObject box0(&form), box2(&form);
    for (QObject *box : {&box0, &box2})
        box->setObjectName(QStringLiteral("TxtInfos"));
    box0.setProperty("Index", 0);
    box2.setProperty("Index", 2);

    struct Case {
        const char *name;
        short index;
        bool found;
    };
    const Case cases[] = {
        {"txtName", -1, true},
        {"TXTNAME", -1, true},
        {"txtName", 0, false},
        {"TxtInfos", -1, true},
        {"TxtInfos", 0, true},
        {"TxtInfos", 2, true},
        {"TxtInfos", 1, false},
        {"TxtInfos", -2, false},
        {"Missing", -1, false},
        {"", -1, false},
    };
    CPublic pub;
    for (const Case &c : cases)
        EXPECT_EQ(pub.fChkControls(&form, QString::fromUtf8(c.name), c.index), c.found) << c.name << " " << c.index;
    EXPECT_FALSE(pub.fChkControls(nullptr, QStringLiteral("txtName")));
}

TEST(CXpTest, InitCommonControlsSucceeds)
{
    CXp xp;
    EXPECT_TRUE(xp.InitCommonControlsVB());
}

TEST(ClsPublicStringsTest, TextsFollowTheSystemLanguage)
{
    ScopedRecordingPlatform platform;

    platform.languageId = LangSimplifiedChinese;
    ClsPublicStrings simplified;
    EXPECT_EQ(simplified.StrTure, QStringLiteral("是"));
    EXPECT_EQ(simplified.StrNum3, QStringLiteral("叁"));
    EXPECT_EQ(simplified.StrNoData, QStringLiteral("(无数据)"));
    EXPECT_EQ(simplified.StrDonotFill, QStringLiteral("不填写"));
    EXPECT_EQ(simplified.PYCode, QStringLiteral("助记码"));

    platform.languageId = LangTraditionalChinese;
    ClsPublicStrings traditional;
    EXPECT_EQ(traditional.StrNum3, QStringLiteral("三"));
    EXPECT_EQ(traditional.StrWan, QStringLiteral("萬"));
    EXPECT_EQ(traditional.StrDonotFill, QStringLiteral("不填寫"));
    // Loading again in another language replaces every text.
    simplified.LoadStrs();
    EXPECT_EQ(simplified.StrNum3, QStringLiteral("三"));

    // Any other language gives the simplified texts.
    platform.languageId = 1033;
    ClsPublicStrings other;
    EXPECT_EQ(other.StrTure, QStringLiteral("是"));
    EXPECT_EQ(other.StrNum3, QStringLiteral("叁"));
    EXPECT_EQ(other.StrDonotFill, QStringLiteral("不填写"));
    traditional.LoadStrs();
    EXPECT_EQ(traditional.StrNum3, QStringLiteral("叁"));
}

// Every one of the 36 texts comes from the library's table of the same name.
TEST(ClsPublicStringsTest, EveryTextMatchesTheLibraryTable)
{
    ScopedRecordingPlatform platform;
    for (int lang : {LangSimplifiedChinese, LangTraditionalChinese}) {
        platform.languageId = lang;
        ClsPublicStrings s;
        const LibStringTable t = libStringsFor(lang);
        const std::pair<const QString &, const QString &> pairs[] = {
            {s.StrUnNamed, t.StrUnNamed},
            {s.StrSaveFromTit, t.StrSaveFromTit},
            {s.StrSaveFormatInfo, t.StrSaveFormatInfo},
            {s.StrSaveFormatInfo2, t.StrSaveFormatInfo2},
            {s.StrTure, t.StrTure},
            {s.StrFalse, t.StrFalse},
            {s.StrNoData, t.StrNoData},
            {s.StrEmpty, t.StrEmpty},
            {s.StrNum, t.StrNum},
            {s.StrCopyErr, t.StrCopyErr},
            {s.PYCode, t.PYCode},
            {s.StrZero, t.StrZero},
            {s.StrNum0, t.StrNum0},
            {s.StrNum1, t.StrNum1},
            {s.StrNum2, t.StrNum2},
            {s.StrNum3, t.StrNum3},
            {s.StrNum4, t.StrNum4},
            {s.StrNum5, t.StrNum5},
            {s.StrNum6, t.StrNum6},
            {s.StrNum7, t.StrNum7},
            {s.StrNum8, t.StrNum8},
            {s.StrNum9, t.StrNum9},
            {s.StrNum10, t.StrNum10},
            {s.StrHundred, t.StrHundred},
            {s.StrThousand, t.StrThousand},
            {s.StrWan, t.StrWan},
            {s.StrBillion, t.StrBillion},
            {s.StrYuan, t.StrYuan},
            {s.StrJiao, t.StrJiao},
            {s.StrFen, t.StrFen},
            {s.StrInteger, t.StrInteger},
            {s.StrNegative, t.StrNegative},
            {s.StrToday, t.StrToday},
            {s.StrYear, t.StrYear},
            {s.StrMonth, t.StrMonth},
            {s.StrDonotFill, t.StrDonotFill},
        };
        EXPECT_EQ(std::size(pairs), 36u);
        for (std::size_t i = 0; i < std::size(pairs); ++i) {
            EXPECT_FALSE(pairs[i].first.isEmpty()) << lang << " #" << i;
            EXPECT_EQ(pairs[i].first, pairs[i].second) << lang << " #" << i;
        }
    }
}
