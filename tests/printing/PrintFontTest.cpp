// The print font: Noto Sans CJK SC without the radicals that share an ideograph's glyph, so that a
// PDF's text layer names the ideograph.

#include "printing/PrintFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

#include <optional>

namespace kovra {
namespace {

QString charactersFrom(char16_t first, char16_t last)
{
    QString text;
    for (char32_t c = first; c <= last; ++c)
        text.append(QChar(char16_t(c)));
    return text;
}

// The installed source font's file and, at 20 pixels, the face as fontconfig gives it.
struct Source {
    QByteArray bytes;
    int face = 0;
    QRawFont original;
};

std::optional<Source> loadSource()
{
    const auto source = printFontSource();
    if (!source)
        return std::nullopt;
    QFile file(source->first);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QFont sourceFont(QStringLiteral("Noto Sans CJK SC"));
    sourceFont.setPixelSize(20);
    return Source {file.readAll(), source->second, QRawFont::fromFont(sourceFont)};
}

TEST(PrintFont, TheRadicalAliasesAreGoneAndTheIdeographsKeepTheirGlyphs)
{
    const auto source = loadSource();
    if (!source)
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    const QByteArray &bytes = source->bytes;
    const QByteArray derived = fontWithoutRadicalAliases(bytes, source->face, QStringLiteral("Test Print"));
    ASSERT_FALSE(derived.isEmpty());
    // A file cut short has tables that end past its end: nothing is read beyond it.
    EXPECT_TRUE(
        fontWithoutRadicalAliases(bytes.left(bytes.size() / 2), source->face, QStringLiteral("Test Print")).isEmpty());
    const QRawFont font(derived, 20);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("Test Print"));
    const QRawFont &original = source->original;
    ASSERT_TRUE(original.isValid());
    ASSERT_TRUE(original.supportsCharacter(QChar(0x2FA6))); // the fault: ⾦ draws 金

    // ⾦ ⻚ ⼩ ⽇ ⼾ ⼀ ⼈ ⼝ ⼤ ⽩ ⻩ and their ideographs 金 页 小 日 户 一 人 口 大 白 黄.
    const char16_t radicals[]
        = {0x2FA6, 0x2EDA, 0x2F29, 0x2F47, 0x2F3E, 0x2F00, 0x2F08, 0x2F1D, 0x2F24, 0x2F69, 0x2EE9};
    const QString ideographs = QStringLiteral("金页小日户一人口大白黄");
    for (int i = 0; i < ideographs.size(); ++i) {
        SCOPED_TRACE(ideographs.mid(i, 1).toStdString());
        EXPECT_FALSE(font.supportsCharacter(QChar(radicals[i])));
        ASSERT_TRUE(font.supportsCharacter(ideographs.at(i)));
        EXPECT_EQ(
            font.glyphIndexesForString(ideographs.mid(i, 1)), original.glyphIndexesForString(ideographs.mid(i, 1)));
    }
    // Every printable ASCII character and every ideograph of the basic plane map to the glyph they
    // had: a character map rebuilt with a group shifted or cut short draws other glyphs.
    for (const QString &range : {charactersFrom(0x20, 0x7E), charactersFrom(0x3400, 0x4DBF),
             charactersFrom(0x4E00, 0x9FFF), charactersFrom(0xF900, 0xFAFF)}) {
        SCOPED_TRACE(QString::number(range.front().unicode(), 16).toStdString());
        EXPECT_EQ(font.glyphIndexesForString(range), original.glyphIndexesForString(range));
    }
    // Everything else is drawn as before: Latin, digits, punctuation, a radical with a glyph of its own.
    const QString others = QStringLiteral("Ab09.,:()-　，。：") + QChar(0x2E80);
    for (const QChar c : others) {
        SCOPED_TRACE(QString(c).toStdString());
        EXPECT_EQ(font.supportsCharacter(c), original.supportsCharacter(c));
        if (original.supportsCharacter(c)) {
            EXPECT_EQ(font.glyphIndexesForString(QString(c)), original.glyphIndexesForString(QString(c)));
        }
    }
}

// The Latin face draws the characters of Windows-1252 with the source's glyphs and nothing else, so
// that Chinese text never comes from it.
TEST(PrintFont, TheLatinFaceHoldsOnlyTheStandardLatinCharacters)
{
    const auto source = loadSource();
    if (!source)
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    const QRawFont font(standardLatinFont(source->bytes, source->face, QStringLiteral("Test Latin")), 20);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("Test Latin"));
    const QString latin = charactersFrom(0x20, 0x7E) + charactersFrom(0xA0, 0xFF) + QStringLiteral("€—“”…•™ŒŸ");
    EXPECT_EQ(font.glyphIndexesForString(latin), source->original.glyphIndexesForString(latin));
    const QString others = QStringLiteral("金额页　，。：．０") + QChar(0x2FA6) + QChar(0x0100) + QChar(0x2015);
    for (const QChar c : others) {
        SCOPED_TRACE(QString(c).toStdString());
        ASSERT_TRUE(source->original.supportsCharacter(c));
        EXPECT_FALSE(font.supportsCharacter(c));
    }
    EXPECT_TRUE(standardLatinFont(QByteArray("OTTO\0\0\0\0\0\0\0\0", 12), 0, QStringLiteral("Test Latin")).isEmpty());
}

TEST(PrintFont, BytesThatAreNoFontGiveNone)
{
    QByteArray collection("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10", 16);
    const std::pair<QByteArray, int> cases[] = {
        {QByteArray(), 0}, {QByteArray("not a font at all"), 0},
        {QByteArray("OTTO\0\1", 6), 0}, // a table directory cut short
        {QByteArray("OTTO\0\0\0\0\0\0\0\0", 12), 0}, // no tables, so no character map
        {QByteArray("OTTO\0\0\0\0\0\0\0\0", 12), 1}, // a face past the only one
        {collection, 1}, // a collection of one face, the second asked for
        {collection, 0}, // its face cut off
    };
    for (const auto &[bytes, face] : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_TRUE(fontWithoutRadicalAliases(bytes, face, QStringLiteral("Test Print")).isEmpty());
    }
}

// The families printed pages use draw the text of a template whose font is not installed: its
// Latin from the Latin face, its Chinese from the print font.
TEST(PrintFont, ATemplatesMissingFontFallsBackToThePrintFonts)
{
    if (!printFontSource())
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    const QStringList families = {QStringLiteral("Kovra Print Latin"), QStringLiteral("Kovra Print SC")};
    EXPECT_EQ(printFontFamilies(), families);
    const QFont font = printFont(QStringLiteral("宋体"), 10.5, true);
    EXPECT_EQ(font.families(), QStringList {QStringLiteral("宋体")} + families);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
    EXPECT_TRUE(font.italic());
    for (const QString &family : families)
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
}

} // namespace
} // namespace kovra
