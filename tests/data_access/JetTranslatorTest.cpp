#include "JetTranslator.h"
#include "Engine.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

// Readable failures: QString as UTF-8.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kovra;
using kovra::test::TestDatabase;

namespace {

struct TranslationCase {
    const char *jet;
    const char *sqlite;
};

class JetTranslation : public ::testing::TestWithParam<TranslationCase> { };

TEST_P(JetTranslation, TranslatesToSqlite)
{
    EXPECT_EQ(translateJet(QString::fromUtf8(GetParam().jet)), QString::fromUtf8(GetParam().sqlite));
}

INSTANTIATE_TEST_SUITE_P(Dialect, JetTranslation,
    ::testing::Values(
        // date literals in every form the program writes, and Jet's US form; marked as dates for the typer
        TranslationCase {"and 日期 >= #2024-3-1 0:00:00#", "and 日期 >= '2024-03-01 00:00:00'/*date*/"},
        TranslationCase {"and 日期 <= #2024-03-01 23:59:59#", "and 日期 <= '2024-03-01 23:59:59'/*date*/"},
        TranslationCase {"x = #2012-05-22#", "x = '2012-05-22 00:00:00'/*date*/"},
        TranslationCase {"x = #2012/5/22 10:30#", "x = '2012-05-22 10:30:00'/*date*/"},
        TranslationCase {"x = #12/20/2024#", "x = '2024-12-20 00:00:00'/*date*/"},
        // booleans outside literals and names only
        TranslationCase {
            "WHERE 流水清单.是否上账=True AND 是否作废=false", "WHERE 流水清单.是否上账=-1 AND 是否作废=0"},
        TranslationCase {"select 'True', [True] from t where a=True", "select 'True', [True] from t where a=-1"},
        // bracketed names with a dot
        TranslationCase {"[流水清单.数量]*[流水清单.单价] AS 金额", "[流水清单].[数量]*[流水清单].[单价] AS 金额"},
        TranslationCase {"[库存数量]*[流水号成本来源查询].[单价]", "[库存数量]*[流水号成本来源查询].[单价]"},
        // double-quoted strings become SQLite strings; quotes inside are kept
        TranslationCase {
            "DateDiff(\"d\", 日期, #2012-05-22#)=0", "jet_datediff('d', 日期, '2012-05-22 00:00:00'/*date*/)=0"},
        TranslationCase {"a = \"it's \"\"x\"\"\"", "a = 'it''s \"x\"'"},
        // functions the connection registers
        TranslationCase {"SELECT Sum(流水清单.数量) AS 库存数量", "SELECT jet_sum(流水清单.数量) AS 库存数量"},
        TranslationCase {
            "SELECT Max(流水号) AS 流水号之最大值, Abs([数量])", "SELECT Max(流水号) AS 流水号之最大值, Abs([数量])"},
        TranslationCase {
            "Left(a, 2) & Mid(b, 1) & IIf(c, 1, 0)", "jet_left(a, 2) || jet_mid(b, 1) || jet_iif(c, 1, 0)"},
        TranslationCase {"a Mod 3", "a % 3"},
        // a name that is not a call keeps its spelling
        TranslationCase {"select sum from t", "select sum from t"},
        TranslationCase {
            "SELECT TOP 5 * FROM 商品信息 ORDER BY 商品编号;", "SELECT * FROM 商品信息 ORDER BY 商品编号 LIMIT 5;"},
        // & binds looser than arithmetic, SQLite's || tighter.
        TranslationCase {"SELECT a + 1 & 'x' & -b * 2 & c, Left(a, 2) & d Mod 3 FROM t",
            "SELECT (a + 1) || 'x' || (-b * 2) || c, jet_left(a, 2) || (d % 3) FROM t"},
        TranslationCase {
            "SELECT TOP 2 a, (SELECT TOP 1 b FROM t ORDER BY b) FROM u WHERE c IN (SELECT DISTINCT TOP 3 c FROM v) "
            "ORDER BY a",
            "SELECT a, (SELECT b FROM t ORDER BY b LIMIT 1) FROM u WHERE c IN (SELECT DISTINCT c FROM v LIMIT 3) "
            "ORDER BY a LIMIT 2"},
        TranslationCase {"ALTER TABLE 商品信息 ADD COLUMN 说明 MEMO", "ALTER TABLE 商品信息 ADD COLUMN 说明 LONGTEXT"},
        // literals are single tokens: nothing inside them changes
        TranslationCase {"where a = 'True #1/1/2000# [x.y]' and b like '%五金%'",
            "where a = 'True #1/1/2000# [x.y]' and b like '%五金%'"},
        TranslationCase {
            "Create View v As SELECT a FROM t WHERE b=True", "Create View v As SELECT a FROM t WHERE b=-1"},
        // an alias shadows the column of the same name in the other items, as in Jet
        TranslationCase {"SELECT Abs([流水清单].[数量]) AS 数量, 流水清单.单价, [数量]*[单价] AS 金额 FROM 流水清单",
            "SELECT Abs([流水清单].[数量]) AS 数量, 流水清单.单价 AS [单价], (Abs([流水清单].[数量]))*[单价] AS 金额 "
            "FROM "
            "流水清单"},
        // a qualified column keeps Jet's name, also behind parenthesised joins
        TranslationCase {"SELECT 流水清单.商品编号, [商品信息].[商品名称], x FROM t",
            "SELECT 流水清单.商品编号 AS [商品编号], [商品信息].[商品名称] AS [商品名称], x FROM t"},
        TranslationCase {"SELECT 流水清单.数量 AS q, [流水清单.数量]*2 AS d, 数量 FROM 流水清单",
            "SELECT 流水清单.数量 AS q, [流水清单].[数量]*2 AS d, 数量 FROM 流水清单"}));

// Jet's "X RIGHT JOIN Y ON c" reaches SQLite as "Y LEFT JOIN X ON c"; joins are left-associative,
// so a left operand that is itself a join is parenthesised.
class RightJoinRewrite : public ::testing::TestWithParam<TranslationCase> { };

TEST_P(RightJoinRewrite, TurnsRightJoinsAround)
{
    const QString jet = QString::fromUtf8(GetParam().jet);
    EXPECT_EQ(jet::rewriteRightJoins(jet, jet::tokenize(jet)), QString::fromUtf8(GetParam().sqlite));
}

INSTANTIATE_TEST_SUITE_P(Joins, RightJoinRewrite,
    ::testing::Values(TranslationCase {"SELECT a.x, b.y FROM a RIGHT JOIN b ON a.k = b.k WHERE b.y > 1",
                          "SELECT a.x, b.y FROM b LEFT JOIN a ON a.k = b.k WHERE b.y > 1"},
        TranslationCase {"select p.x from a AS p right outer join [b b] q on p.k=q.k order by 1",
            "select p.x from [b b] q LEFT OUTER JOIN a AS p on p.k=q.k order by 1"},
        // followed by further joins: the turned join is their left operand as it was
        TranslationCase {"SELECT a.x FROM a RIGHT JOIN b ON a.k = b.k LEFT JOIN c ON c.k = b.k",
            "SELECT a.x FROM b LEFT JOIN a ON a.k = b.k LEFT JOIN c ON c.k = b.k"},
        // preceded by joins: all of them are the left operand
        TranslationCase {"SELECT a.x FROM a INNER JOIN b ON a.k = b.k RIGHT JOIN c ON c.k = b.k",
            "SELECT a.x FROM c LEFT JOIN (a INNER JOIN b ON a.k = b.k) ON c.k = b.k"},
        TranslationCase {"SELECT a.x FROM a RIGHT JOIN b ON a.k = b.k RIGHT JOIN c ON c.k = b.k",
            "SELECT a.x FROM c LEFT JOIN (b LEFT JOIN a ON a.k = b.k) ON c.k = b.k"},
        // inside parentheses, as the stock views write it
        TranslationCase {"FROM ((商品信息 RIGHT JOIN 库存数量 ON 商品信息.商品编号 = 库存数量.商品编号) LEFT JOIN "
                         "流水号成本来源查询 ON 库存数量.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 ON "
                         "流水号成本来源查询.往来单位 = 往来单位信息.往来单位编号 ",
            "FROM ((库存数量 LEFT JOIN 商品信息 ON 商品信息.商品编号 = 库存数量.商品编号) LEFT JOIN "
            "流水号成本来源查询 ON 库存数量.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 ON "
            "流水号成本来源查询.往来单位 = 往来单位信息.往来单位编号 "},
        TranslationCase {"SELECT a.x FROM (a LEFT JOIN b ON a.k = b.k) RIGHT JOIN (c INNER JOIN d ON c.k = d.k) ON "
                         "a.k = c.k",
            "SELECT a.x FROM (c INNER JOIN d ON c.k = d.k) LEFT JOIN (a LEFT JOIN b ON a.k = b.k) ON a.k = c.k"},
        TranslationCase {"Create View v As SELECT t.k FROM t RIGHT JOIN u ON t.k = u.k",
            "Create View v As SELECT t.k FROM u LEFT JOIN t ON t.k = u.k"},
        // in a subquery, and after a comma of the FROM list (which binds looser than JOIN)
        TranslationCase {"SELECT x FROM t WHERE x IN (SELECT a.k FROM a RIGHT JOIN b ON a.k = b.k) AND y = 1",
            "SELECT x FROM t WHERE x IN (SELECT a.k FROM b LEFT JOIN a ON a.k = b.k) AND y = 1"},
        TranslationCase {
            "SELECT a.x FROM a, b RIGHT JOIN c ON b.k = c.k, d", "SELECT a.x FROM a, c LEFT JOIN b ON b.k = c.k, d"},
        // Left( and Right( in the condition are calls, not joins
        TranslationCase {"SELECT a.x FROM a RIGHT JOIN b ON Left(a.k, 1) = Right(b.k, 1) LEFT JOIN c ON c.k = a.k",
            "SELECT a.x FROM b LEFT JOIN a ON Left(a.k, 1) = Right(b.k, 1) LEFT JOIN c ON c.k = a.k"},
        // Q.* keeps its order; an unqualified * would not, so such a SELECT is left as written
        TranslationCase {
            "SELECT a.*, b.* FROM a RIGHT JOIN b ON a.k = b.k", "SELECT a.*, b.* FROM b LEFT JOIN a ON a.k = b.k"},
        TranslationCase {"SELECT * FROM a RIGHT JOIN b ON a.k = b.k", "SELECT * FROM a RIGHT JOIN b ON a.k = b.k"},
        TranslationCase {"SELECT TOP 3 * FROM (a RIGHT JOIN b ON a.k = b.k) LEFT JOIN c ON c.k = b.k",
            "SELECT TOP 3 * FROM (a RIGHT JOIN b ON a.k = b.k) LEFT JOIN c ON c.k = b.k"},
        TranslationCase {"SELECT * FROM (SELECT a.x FROM a RIGHT JOIN b ON a.k = b.k) AS s",
            "SELECT * FROM (SELECT a.x FROM b LEFT JOIN a ON a.k = b.k) AS s"},
        TranslationCase {
            "SELECT a.x * 2 FROM a RIGHT JOIN b ON a.k = b.k", "SELECT a.x * 2 FROM b LEFT JOIN a ON a.k = b.k"},
        // nothing inside literals, and nothing that is not a whole join
        TranslationCase {"SELECT 'a RIGHT JOIN b ON c' FROM t", "SELECT 'a RIGHT JOIN b ON c' FROM t"},
        TranslationCase {"SELECT a.x FROM a RIGHT JOIN b", "SELECT a.x FROM a RIGHT JOIN b"}));

TEST(RightJoinRewrite, ATextNestedDeeperThanSqliteReadsIsLeftAsItIs)
{
    const QString jet = QStringLiteral("SELECT a.x FROM ") + QString(100000, u'(')
        + QStringLiteral("a RIGHT JOIN b ON a.k = b.k") + QString(100000, u')');
    EXPECT_EQ(jet::rewriteRightJoins(jet, jet::tokenize(jet)), jet);
}

// A text cut off after "(" is read to its last token and no further (a sanitizer build sees a read
// past the end); the engine then refuses it as incomplete.
TEST(RightJoinRewrite, ATextThatEndsInAnOpeningParenthesisIsReadToItsEndOnly)
{
    TestDatabase db;
    for (const char *text : {"select 1 from 流水清单 RIGHT JOIN 商品信息 ON (", "select 1 from 流水清单 RIGHT JOIN (",
             "select 1 from 流水清单 RIGHT JOIN 商品信息 ON (((", "select 1 from (流水清单 RIGHT JOIN 商品信息 ON ("}) {
        const QString jet = QString::fromUtf8(text);
        EXPECT_TRUE(jet::rewriteRightJoins(jet, jet::tokenize(jet)).endsWith(u'(')) << text;
        try {
            db->openRecordset(jet);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.code, ErrSyntax) << text;
        }
    }
}

TEST(RightJoinRewrite, TranslationTurnsThemUnlessAskedToKeep)
{
    const QString jet = QStringLiteral("SELECT a.x AS x FROM a RIGHT JOIN b ON a.k = b.k WHERE b.f = True");
    EXPECT_EQ(jet::translate(jet), QStringLiteral("SELECT a.x AS x FROM b LEFT JOIN a ON a.k = b.k WHERE b.f = -1"));
    EXPECT_EQ(jet::translate(jet, jet::RightJoins::Keep),
        QStringLiteral("SELECT a.x AS x FROM a RIGHT JOIN b ON a.k = b.k WHERE b.f = -1"));
}

// The columns bound values are written into: "table|target of each ?" ("-" none, "#n" by position).
class WriteTargets : public ::testing::TestWithParam<TranslationCase> { };

TEST_P(WriteTargets, NameTheColumnOfEachPlaceholder)
{
    const QString sql = QString::fromUtf8(GetParam().jet);
    const jet::WriteShape shape = jet::analyzeWrite(sql, jet::tokenize(sql));
    QStringList parts {shape.table};
    for (const jet::ParameterTarget &p : shape.parameters)
        parts << (!p.column.isEmpty() ? p.column
                : p.position >= 0     ? QStringLiteral("#%1").arg(p.position)
                                      : QStringLiteral("-"));
    EXPECT_EQ(shape.table.isEmpty() ? QString() : parts.join(u'|'), QString::fromUtf8(GetParam().sqlite));
}

INSTANTIATE_TEST_SUITE_P(Statements, WriteTargets,
    ::testing::Values(
        TranslationCase {"INSERT INTO 流水清单 (流水号, 单据编号, 数量) VALUES (?, 'D1', ?)", "流水清单|流水号|数量"},
        TranslationCase {"insert into [t] ([a b], c, d) values (?, ? * 2, Left(?, 1))", "t|a b|-|-"},
        TranslationCase {"INSERT INTO t VALUES (?, Null, ?), (?, ?, (?))", "t|#0|#2|#0|#1|-"},
        TranslationCase {
            "UPDATE t SET a = ?, b = b + ?, c = ? WHERE d = ? AND e IN (SELECT f FROM u WHERE g = ?)", "t|a|-|c|-|-"},
        // no column takes the values as they are
        TranslationCase {"INSERT INTO t (a) SELECT x FROM u WHERE y = ?", ""},
        TranslationCase {"DELETE FROM t WHERE a = ?", ""},
        // numbered placeholders bind out of their order
        TranslationCase {"UPDATE t SET a = ?2, b = ?1", ""}));

class JetTranslationError : public ::testing::TestWithParam<const char *> { };

TEST_P(JetTranslationError, IsASyntaxError)
{
    try {
        translateJet(QString::fromUtf8(GetParam()));
        FAIL() << "no error for " << GetParam();
    } catch (const EngineError &e) {
        EXPECT_EQ(e.code, ErrSyntax);
        EXPECT_FALSE(e.description.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Malformed, JetTranslationError,
    ::testing::Values("select * from t where d = #2024-13-01#", "select * from t where d = #yesterday#",
        "select * from t where d = #2024-1-1", "select * from t where a = 'open", "select [open from t"));

} // namespace
