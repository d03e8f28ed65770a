#include "TextRules.h"
#include "CodePage936.h"
#include "Currency.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"

#include <gtest/gtest.h>

using namespace kovra;

struct NumericCase {
    const char *text;
    bool numeric;
    const char *plain; // Currency::toString when numeric
};

void PrintTo(const NumericCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class NumericTextTest : public ::testing::TestWithParam<NumericCase> { };

TEST_P(NumericTextTest, ParsesAsTheSystemDoes)
{
    const auto &c = GetParam();
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(IsStringNumeric(text), c.numeric) << c.text;
    if (c.numeric) {
        EXPECT_EQ(Currency::parse(text)->toString(), QString::fromUtf8(c.plain)) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NumericTextTest,
    ::testing::Values(NumericCase {"12.5", true, "12.5"}, NumericCase {" 3 ", true, "3"},
        NumericCase {"-0.30", true, "-0.3"}, NumericCase {"+7", true, "7"}, NumericCase {"1,234.5", true, "1234.5"},
        NumericCase {".5", true, "0.5"}, NumericCase {"5.", true, "5"}, NumericCase {"1e3", true, "1000"},
        NumericCase {"0.00005", true, "0"}, NumericCase {"0.00015", true, "0.0002"},
        NumericCase {"922337203685477.5807", true, "922337203685477.5807"},
        NumericCase {"-922337203685477.5808", true, "-922337203685477.5808"},
        NumericCase {"922337203685477.5808", false, ""}, NumericCase {"1e20", false, ""}, NumericCase {"", false, ""},
        NumericCase {"   ", false, ""}, NumericCase {"abc", false, ""}, NumericCase {"12a", false, ""},
        NumericCase {"-", false, ""}, NumericCase {",5", false, ""}, NumericCase {"1..2", false, ""},
        NumericCase {"1e", false, ""},
        // plain amounts at and beyond the limits of the quick path
        NumericCase {"-12.3456", true, "-12.3456"}, NumericCase {"-0", true, "0"},
        NumericCase {"12.34565", true, "12.3456"}, NumericCase {"+.5", true, "0.5"},
        NumericCase {"99999999999999.9999", true, "99999999999999.9999"},
        NumericCase {"123456789012345", true, "123456789012345"}, NumericCase {"0012.50", true, "12.5"},
        NumericCase {"-.", false, ""}, NumericCase {"1.2.3", false, ""}, NumericCase {"12-", false, ""},
        // twenty digits and more, as typed into a number box (the digit limit comes before any overflow)
        NumericCase {"12345678901234567890", false, ""}, NumericCase {"-99999999999999999999999999", false, ""},
        NumericCase {"000000000000000000000012.5", true, "12.5"}));

TEST(CurrencyTest, ArithmeticIsExactToFourDecimals)
{
    auto a = *Currency::parse(u"0.1");
    auto b = *Currency::parse(u"0.2");
    auto c = *Currency::parse(u"-0.3");
    EXPECT_TRUE((a + b + c).isZero());
    EXPECT_EQ((*Currency::parse(u"1.25") * *Currency::parse(u"0.3")).toString(), QStringLiteral("0.375"));
    EXPECT_EQ((*Currency::parse(u"0.0001") * *Currency::parse(u"0.5")).units(), 0); // half to even
    EXPECT_EQ((*Currency::parse(u"0.0003") * *Currency::parse(u"0.5")).units(), 2);
    EXPECT_EQ(Currency::fromInt(12).toFixed4(), QStringLiteral("12.0000"));
    EXPECT_EQ(Currency::fromUnits(-5).toFixed4(), QStringLiteral("-0.0005"));
    EXPECT_EQ(Currency::fromUnits(-5).toString(), QStringLiteral("-0.0005"));
    EXPECT_EQ(Currency::fromUnits(Currency::MinUnits).toFixed4(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Currency::fromUnits(Currency::MaxUnits).toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(Currency::fromUnits(10).toString(), QStringLiteral("0.001"));
    EXPECT_EQ(Currency().toFixed4(), QStringLiteral("0.0000"));
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2)->toString(), QStringLiteral("0.3"));
    EXPECT_FALSE(Currency::fromDouble(1e300).has_value());
}

TEST(TextRulesTest, ValueToTextRule)
{
    EXPECT_EQ(valueToText(QVariant()), QString());
    EXPECT_EQ(valueToText(QVariant::fromValue(*Currency::parse(u"12.5000"))), QStringLiteral("12.5"));
    EXPECT_EQ(valueToText(true), QStringLiteral("True"));
    EXPECT_EQ(valueToText(false), QStringLiteral("False"));
    EXPECT_EQ(valueToText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QStringLiteral("2024-03-01"));
    EXPECT_EQ(valueToText(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7))), QStringLiteral("2024-03-01 9:05:07"));
    EXPECT_EQ(valueToText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(valueToText(1e16), QStringLiteral("10000000000000000"));
    EXPECT_EQ(valueToText(qint64(42)), QStringLiteral("42"));
    EXPECT_EQ(valueToText(QStringLiteral("文本")), QStringLiteral("文本"));
}

TEST(TextRulesTest, DateTexts)
{
    EXPECT_EQ(parseDateText(u"2024-3-1"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(parseDateText(u"2024/03/01 23:59:59"), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    EXPECT_EQ(parseDateText(u" 2024-12-20 0:00:00 "), QDateTime(QDate(2024, 12, 20), QTime(0, 0)));
    // the long form of a Chinese system, with or without a time
    EXPECT_EQ(parseDateText(u"2024年3月5日"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(parseDateText(u"2024年03月05日 8:05:09"), QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9)));
    EXPECT_EQ(parseDateText(u"2024年3月5日12:30"), QDateTime(QDate(2024, 3, 5), QTime(12, 30)));
    for (const char16_t *bad : {u"", u"2024-02-30", u"2024-13-01", u"abc", u"2024-3", u"2024-03-01 25:00:00",
             u"2024年2月30日", u"2024年3月", u"2024年3月5日 25:00", u"2024-3-5日", u"3月5日"})
        EXPECT_FALSE(isDateText(bad)) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(storedDateText(QDateTime(QDate(2024, 3, 1), QTime(5, 6, 7))), QStringLiteral("2024-03-01 05:06:07"));
    EXPECT_EQ(parseStoredDateText(u"2024-03-01 05:06:07"), QDateTime(QDate(2024, 3, 1), QTime(5, 6, 7)));
}

TEST(CodePage936Test, RoundTripsAndReplacesWhatItCannotHold)
{
    QString text = QStringLiteral("D:\\商店\\kovraDB.mdb");
    QByteArray bytes = toCp936(text);
    EXPECT_EQ(bytes.size(), 19); // two characters of two bytes each
    EXPECT_EQ(fromCp936(bytes), text);
    EXPECT_EQ(toCp936(QStringLiteral("a\u0E01b")), QByteArray("a?b")); // Thai is not in the code page
    EXPECT_EQ(toCp936(QString::fromUcs4(U"x\U0001F600y")), QByteArray("x?y"));
    EXPECT_EQ(fromCp936(QByteArray("a\xff"
                                   "b")),
        QStringLiteral("a?b"));
    EXPECT_EQ(fromCp936(QByteArray("ab\xc9")), QStringLiteral("ab?")); // cut in the middle of a pair
    EXPECT_TRUE(toCp936(QString()).isEmpty());
}

TEST(LibStringsTest, ChosenByTheSystemLanguage)
{
    EXPECT_EQ(libStringsFor(2052).StrTure, QStringLiteral("是"));
    EXPECT_EQ(libStringsFor(2052).StrQueryErr, QStringLiteral("遇到问题,查询语句是"));
    EXPECT_EQ(libStringsFor(1028).StrNum3, QStringLiteral("三"));
    EXPECT_EQ(libStringsFor(1028).StrQueryErr, QStringLiteral("遇到問題,查詢語句是"));
    // Any other language falls back to the simplified texts, none of them empty.
    LibStringTable other = libStringsFor(1033);
    EXPECT_EQ(other.StrRowCount, QStringLiteral("当前显示: 条目数="));
    EXPECT_EQ(other.StrNum3, QStringLiteral("叁"));
    EXPECT_EQ(libStringsFor(0).StrSortAsc, QStringLiteral("升序排列"));

    ScopedRecordingPlatform p;
    p.languageId = 1028;
    reloadLibStrings();
    EXPECT_EQ(LibStrings().StrWan, QStringLiteral("萬"));
    p.languageId = 2052;
    reloadLibStrings();
    EXPECT_EQ(LibStrings().StrWan, QStringLiteral("万"));
}
