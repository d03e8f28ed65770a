#include "Engine.h"
#include "KovraCellModel.h"
#include "QtPlatform.h"
#include "RecordingPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace kovra;

// The program's texts are simplified only: no locale may give the library's texts another script
// (zh_TW, zh_HK) or none at all (an English desktop, C).
TEST(PlatformTest, EveryLocaleGivesTheSimplifiedTexts)
{
    for (const char *name : {"zh_CN", "zh_TW", "zh_HK", "zh_Hant", "en_US", "de_DE", "C", "POSIX"})
        EXPECT_EQ(languageIdForLocale(QLocale(QString::fromLatin1(name))), LangSimplifiedChinese) << name;
    EXPECT_EQ(languageIdForLocale(QLocale::c()), LangSimplifiedChinese);
}

TEST(PlatformTest, SettingsLanguageOverridesTheSystemsOnlyForTheTwoChineseIds)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"2052", 2052},
        {" 1028 ", 1028},
        {"1033", std::nullopt},
        {"", std::nullopt},
        {"zh_TW", std::nullopt},
        {"2052x", std::nullopt},
    };
    for (const auto &[value, language] : cases)
        EXPECT_EQ(languageIdFromSetting(QString::fromUtf8(value)), language) << value;

    QtPlatform desktop;
    const int system = desktop.systemLanguageId();
    desktop.overrideLanguage(LangTraditionalChinese);
    EXPECT_EQ(desktop.systemLanguageId(), LangTraditionalChinese) << "the system said " << system;
    ScopedRecordingPlatform recording;
    recording.overrideLanguage(LangTraditionalChinese);
    EXPECT_EQ(recording.systemLanguageId(), LangTraditionalChinese);
}

TEST(PlatformTest, QtsOwnTextsAreChineseForBothChineseLanguages)
{
    QtPlatform desktop;
    ASSERT_TRUE(desktop.installQtTranslations(LangSimplifiedChinese)) << "qt6-translations-l10n is missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
    ASSERT_TRUE(desktop.installQtTranslations(LangTraditionalChinese));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("複製(&C)"));
    EXPECT_FALSE(desktop.installQtTranslations(0));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

struct ButtonCase {
    MsgButtons buttons;
    int language;
    QStringList texts; // sorted
    const char *press;
    MsgAnswer answer;
};

// A real message box of the desktop: the buttons it shows, the answer a press gives, and the title
// of a box that names none: the program's name, not the executable's.
TEST(PlatformTest, MessageBoxButtonsAreChineseEvenWithoutTranslations)
{
    const ButtonCase cases[] = {
        {MsgButtons::Ok, 2052, {"确定"}, "确定", MsgAnswer::Ok},
        {MsgButtons::OkCancel, 2052, {"取消", "确定"}, "取消", MsgAnswer::Cancel},
        {MsgButtons::YesNo, 2052, {"否", "是"}, "否", MsgAnswer::No},
        {MsgButtons::YesNoCancel, 2052, {"取消", "否", "是"}, "是", MsgAnswer::Yes},
        {MsgButtons::AbortRetryIgnore, 2052, {"中止", "忽略", "重试"}, "忽略", MsgAnswer::Ignore},
        {MsgButtons::RetryCancel, 2052, {"取消", "重试"}, "重试", MsgAnswer::Retry},
        {MsgButtons::OkCancel, 1028, {"取消", "確定"}, "確定", MsgAnswer::Ok},
        {MsgButtons::AbortRetryIgnore, 1028, {"中止", "忽略", "重試"}, "中止", MsgAnswer::Abort},
    };
    for (const ButtonCase &c : cases) {
        QtPlatform desktop;
        desktop.overrideLanguage(c.language);
        // Qt's own texts are English here: the box must not depend on them.
        desktop.installQtTranslations(0);
        QStringList shown;
        QString title;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            title = box->windowTitle();
            for (QAbstractButton *button : box->buttons())
                shown << button->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QString::fromUtf8(c.press))
                    return button->click();
            box->reject();
        });
        poll.start(5);
        const MsgAnswer answer
            = desktop.messageBox(QStringLiteral("确认要退出系统吗?"), c.buttons, MsgIcon::Question, QString());
        shown.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown, expected) << c.press;
        EXPECT_EQ(answer, c.answer) << c.press;
        EXPECT_EQ(title, QStringLiteral("Kovra进销存"));
    }
}

TEST(PlatformTest, RecordingDoubleAnswersFromItsScript)
{
    ScopedRecordingPlatform p;
    p.answers = {MsgAnswer::No};
    EXPECT_EQ(platform().messageBox(QStringLiteral("确认要退出系统吗?"), MsgButtons::YesNo, MsgIcon::Question),
        MsgAnswer::No);
    EXPECT_EQ(platform().messageBox(QStringLiteral("again"), MsgButtons::YesNo), MsgAnswer::Yes);
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Question);

    reportApplicationError(QStringLiteral("boom"), QStringLiteral("KovraDB.ModProjectMain.ProjectStart"), 150);
    EXPECT_EQ(p.messages.back().text, QStringLiteral("boom\r\nin KovraDB.ModProjectMain.ProjectStart at line 150"));
    EXPECT_EQ(p.messages.back().title, QStringLiteral("Application Error"));
    EXPECT_EQ(p.messages.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(twipsToPixels(4560), 304);
}

// The report shows an engine failure's description, not the code its what() leads with.
TEST(PlatformTest, StepRunnerReportsAFailureByItsStepAndGoesOn)
{
    ScopedRecordingPlatform p;
    const QString where = QStringLiteral("KovraDB.ModX.Run");
    EXPECT_FALSE(runStep(where, 110, [] { throw EngineError(ErrNoSuchTable, QStringLiteral("no table")); }));
    EXPECT_FALSE(runStep(where, 120, [] { throw std::runtime_error("bad step"); }));
    int ran = 0;
    EXPECT_TRUE(runStep(where, 130, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(p.messageTexts(),
        QStringList({QStringLiteral("no table\r\nin KovraDB.ModX.Run at line 110"),
            QStringLiteral("bad step\r\nin KovraDB.ModX.Run at line 120")}));
}

// libKovraFrame binds its calls to its own functions (-Bsymbolic-functions): a test double
// installed by the binary must still be the one that a refusal inside the library meets, which
// holds only while the binary carries no second copy of the platform seam.
TEST(PlatformTest, ARefusalInsideTheLibraryReachesTheInstalledDouble)
{
    ScopedRecordingPlatform p;
    KovraCellModel grid;
    grid.SetShadowMode(true);
    grid.AddRow(0);
    EXPECT_EQ(p.messageTexts(), QStringList {QStringLiteral("error: Can't AddRow in ShadowMode!")});
}
