// The print font: Noto Sans CJK SC without the radicals that share an ideograph's glyph, so that a
// PDF's text layer names the ideograph.

#include "printing/PrintFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

namespace kovra {
namespace {

TEST(PrintFont, TheRadicalAliasesAreGoneAndTheIdeographsKeepTheirGlyphs)
{
    const auto source = printFontSource();
    if (!source)
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    QFile file(source->first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray derived = fontWithoutRadicalAliases(bytes, source->second, QStringLiteral("Test Print"));
    ASSERT_FALSE(derived.isEmpty());
    // A file cut short has tables that end past its end: nothing is read beyond it.
    EXPECT_TRUE(fontWithoutRadicalAliases(bytes.left(bytes.size() / 2), source->second, QStringLiteral("Test Print"))
                    .isEmpty());
    const QRawFont font(derived, 20);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("Test Print"));
    QFont sourceFont(QStringLiteral("Noto Sans CJK SC"));
    sourceFont.setPixelSize(20);
    const QRawFont original = QRawFont::fromFont(sourceFont);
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

// The family printed pages use draws the Chinese of a template whose font is not installed.
TEST(PrintFont, ATemplatesMissingFontFallsBackToThePrintFont)
{
    if (!printFontSource())
        GTEST_SKIP() << "Noto Sans CJK SC is not installed";
    EXPECT_EQ(printFontFamily(), QStringLiteral("Kovra Print SC"));
    const QFont font = printFont(QStringLiteral("宋体"), 10.5, true);
    EXPECT_EQ(font.families(), QStringList({QStringLiteral("宋体"), QStringLiteral("Kovra Print SC")}));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Kovra Print SC")));
}

} // namespace
} // namespace kovra
