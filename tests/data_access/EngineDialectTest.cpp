// Jet's constructs as both backends answer them: the same text, the same value text and type.

#include "Engine.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace kovra;

namespace {

struct Construct {
    const char *expression; // as a column of a one-row SELECT
    const char *text; // by the value-to-text rule
    FieldType type;
};

void PrintTo(const Construct &c, std::ostream *os)
{
    *os << c.expression;
}

class EngineDialect : public kovra::test::BackendCaseTest<Construct> { };

TEST_P(EngineDialect, AnswersAsJetDoes)
{
    kovra::test::TestDatabase &db = database();
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('五金Shop')"));
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 单据编号, 日期, 数量, 单价) VALUES "
                               "(3, 'D1', #2024-3-1#, 0.1, 2), (4, 'D2', #2024-3-2 8:00:00#, 0.2, 3)"));
    const QString sql = QStringLiteral("select ") + QString::fromUtf8(testCase().expression)
        + QStringLiteral(" AS v from 参数设置表");
    const TextResult result = db->readTexts(sql);
    // The recordset types and reads alike.
    auto rs = db->openRecordset(sql);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->text(0).toStdString(), testCase().text);
    EXPECT_EQ(rs->fieldType(0), testCase().type);
    ASSERT_EQ(result.rows.size(), 1) << sql.toStdString();
    EXPECT_EQ(result.rows[0][0].toStdString(), testCase().text) << sql.toStdString();
    EXPECT_EQ(result.types[0], testCase().type) << sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jet, EngineDialect,
    ::testing::Combine(kovra::test::BothBackends,
        ::testing::Values(Construct {"#2024-3-1 10:05:00#", "2024-03-01 10:05:00", adDate},
            Construct {"#3/1/2024#", "2024-03-01", adDate}, Construct {"True", "-1", adInteger},
            Construct {"False", "0", adInteger}, Construct {"[参数设置表.公司名称]", "五金Shop", adVarWChar},
            Construct {"[参数设置表].[公司名称] & '甲' & 1", "五金Shop甲1", adVarWChar},
            Construct {"\"双\"\"引号\"", "双\"引号", adVarWChar}, Construct {"IIf(1=1, 'y', 'n')", "y", adVarWChar},
            Construct {"IIf(公司名称 = '五金shop', 2, 3)", "2", adInteger},
            Construct {"DateDiff(\"d\", #2024-2-28#, #2024-3-1 23:00:00#)", "2", adInteger},
            Construct {"DateDiff('m', #2024-1-31#, #2024-2-1#)", "1", adInteger},
            Construct {"DateDiff(\"yyyy\", #2023-12-31#, #2024-1-1#)", "1", adInteger},
            Construct {"Year(#2024-3-1#)", "2024", adInteger}, Construct {"Month(#2024-3-1#)", "3", adInteger},
            Construct {"7 Mod 3", "1", adInteger}, Construct {"Abs(-2.5)", "2.5", adDouble},
            Construct {"Nz(Null, 0)", "0", adInteger}, Construct {"Len('甲乙')", "2", adInteger},
            Construct {"UCase('abc')", "ABC", adVarWChar}, Construct {"Mid('abcdef', 2, 3)", "bcd", adVarWChar},
            Construct {"InStr('abc', 'c')", "3", adInteger}, Construct {"CLng(2.5)", "2", adInteger},
            Construct {"CLng(3.5)", "4", adInteger}, Construct {"CCur(1.23456)", "1.2346", adCurrency},
            Construct {"(select Count(*) from 商品信息)", "0", adInteger},
            Construct {"(select Max(数量) from 流水清单 where 1=2)", "", adCurrency},
            // The aggregates type their results as Jet does.
            Construct {"(select Sum(数量) from 流水清单)", "0.3", adCurrency},
            Construct {"(select Sum(流水号) from 流水清单)", "7", adDouble},
            Construct {"(select Max(日期) from 流水清单)", "2024-03-02 8:00:00", adDate},
            Construct {"(select Min(单据编号) from 流水清单)", "D1", adVarWChar},
            Construct {"(select Count(数量) from 流水清单)", "2", adInteger},
            Construct {"(select Avg(单价) from 流水清单)", "2.5", adCurrency},
            Construct {"(select Avg(流水号) from 流水清单)", "3.5", adDouble},
            Construct {"(select Count(*) from 参数设置表 where 公司名称 like '五金%')", "1", adInteger},
            // No escape character unless one is named.
            Construct {"(select Count(*) from 参数设置表 where 'a\\b' like 'a\\b' and 'x' like 'X')", "1", adInteger},
            Construct {"(select Count(*) from 参数设置表 where '5%' like '5!%' escape '!')", "1", adInteger},
            // A subquery in FROM needs no name.
            Construct {"(select Count(*) from (select 流水号 from 流水清单))", "2", adInteger},
            // TOP of a subquery.
            Construct {"(select top 1 单据编号 from 流水清单 order by 流水号 desc)", "D2", adVarWChar},
            Construct {"(select Sum(数量) from (select top 1 数量 from 流水清单 order by 流水号))", "0.1", adCurrency},
            Construct {
                "(select Count(*) from 流水清单 where 流水号 in (select top 1 流水号 from 流水清单 order by 单据编号 "
                "desc))",
                "1", adInteger},
            // A currency as text: its digits without the zeros of its four decimals.
            Construct {"(select CStr(数量) from 流水清单 where 流水号=3)", "0.1", adVarWChar},
            Construct {"(select CStr(单价) & '元' from 流水清单 where 流水号=3)", "2元", adVarWChar},
            Construct {"(select 数量 & '' from 流水清单 where 流水号=3)", "0.1", adVarWChar},
            Construct {"CStr(1.5) & '|' & CStr(2)", "1.5|2", adVarWChar},
            Construct {"(select '单价' & 单价 & 数量 from 流水清单 where 流水号=4)", "单价30.2", adVarWChar},
            Construct {"(select 数量 & 单价 from 流水清单 where 流水号=4)", "0.23", adVarWChar},
            Construct {"(select 数量 + 1 & '|' & -数量 * 2 & Abs(数量) from 流水清单 where 流水号=4)", "1.2|-0.40.2",
                adVarWChar},
            Construct {"'a' & 'b' & 1", "ab1", adVarWChar},
            // Format with the patterns of dates and of numbers.
            Construct {"Format(#2024-3-1 9:05:07#, 'yyyy-mm-dd hh:nn:ss')", "2024-03-01 09:05:07", adVarWChar},
            Construct {"Format(#2024-3-1 9:05:07#, 'yyyy年m月d日 h:mm:s')", "2024年3月1日 9:05:7", adVarWChar},
            Construct {"Format(#2024-12-31#, \"yy/mm/dd\")", "24/12/31", adVarWChar},
            Construct {"(select Format(日期, 'yyyy-mm-dd') from 流水清单 where 流水号=4)", "2024-03-02", adVarWChar},
            Construct {"Format(1234.5, '#,##0.00')", "1,234.50", adVarWChar},
            Construct {"Format(1234567, '#,##0')", "1,234,567", adVarWChar},
            Construct {"Format(2.5, '0')", "3", adVarWChar}, Construct {"Format(-2.5, '0')", "-3", adVarWChar},
            Construct {"Format(0.125, '0.00')", "0.13", adVarWChar},
            Construct {"Format(1.005, '0.00')", "1.01", adVarWChar},
            Construct {"Format(-0.001, '0.00')", "0.00", adVarWChar},
            Construct {"Format(0.5, '#.##')", ".5", adVarWChar}, Construct {"Format(5, '0.##')", "5.", adVarWChar},
            Construct {"Format(7, '000')", "007", adVarWChar},
            Construct {"Format(0.00001, '0.00000')", "0.00001", adVarWChar},
            Construct {"Format(123456789012.25, '#,##0.0')", "123,456,789,012.3", adVarWChar},
            Construct {"(select Format(Sum(数量), '0.000') from 流水清单)", "0.300", adVarWChar},
            Construct {"(select Format(Sum(单价*数量), '0.00') from 流水清单)", "0.80", adVarWChar},
            Construct {"Format(12)", "12", adVarWChar},
            Construct {"IIf(Format(Null, '0.00') Is Null, 'Null', 'text')", "Null", adVarWChar},
            Construct {"(select Sum(数量) from (select 数量 from 流水清单), (select 1 AS 一 from 参数设置表))", "0.3",
                adCurrency})));

class BoundConcatenation : public kovra::test::BackendTest { };
KOVRA_ON_BOTH_BACKENDS(BoundConcatenation);

TEST_P(BoundConcatenation, JoinsTheBoundValuesAsTexts)
{
    database()->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('店')"));
    const TextResult result = database()->readTexts(
        QStringLiteral("select ? & '|' & ? & 公司名称, ? + 1 & '' from 参数设置表"), {5, QStringLiteral("甲"), 2});
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0], (QStringList {"5|甲店", "3"}));
}

// A pattern of neither kind is refused on both backends rather than guessed at.
class FormatPattern : public kovra::test::BackendCaseTest<const char *> { };

TEST_P(FormatPattern, OfNeitherKindIsRefused)
{
    database()->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('yyyy')"));
    const QString sql = QStringLiteral("select Format(1, %1) from 参数设置表").arg(QString::fromUtf8(testCase()));
    EXPECT_THROW(database()->readTexts(sql), EngineError) << sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jet, FormatPattern,
    ::testing::Combine(kovra::test::BothBackends,
        ::testing::Values("'Currency'", "'@@@'", "'yyy'", "'0.0#0'", "'\"x\"0'", "公司名称")));

} // namespace
