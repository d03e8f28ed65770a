#include "ClsDBFunction.h"
#include "CPublic.h"
#include "Engine.h"
#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

// Readable failures: QString as UTF-8.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kovra;

namespace {

template <typename Param> class ClsDBFunctionFixture : public kovra::test::BackendFixture<Param> {
protected:
    ClsDBFunctionFixture() { reloadLibStrings(); }

    void addItem(const char *name, const char *unit)
    {
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES (?, ?)"),
            {QString::fromUtf8(name), QString::fromUtf8(unit)});
    }
    QString one(const QString &sql)
    {
        QString r;
        f.GetDBByOpenstr(sql, r);
        return r;
    }
    long count(const QString &sql) { return db->openRecordset(sql)->RecordCount(); }

    ScopedRecordingPlatform platform;
    kovra::test::TestDatabase &db = this->database();
    ScopedLibraryShop library {&db.connection()};
    CPublic pub;
    ClsDBFunction f;
};

using ClsDBFunctionTest = ClsDBFunctionFixture<kovra::test::Backend>;
KOVRA_ON_BOTH_BACKENDS(ClsDBFunctionTest);

TEST_P(ClsDBFunctionTest, GetDBByOpenstrTellsNoRowOneRowAndMoreApart)
{
    addItem("螺丝", "个");
    addItem("螺母", "个");
    db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES ('垫圈')"));
    QString r = QStringLiteral("old");
    EXPECT_EQ(
        f.GetDBByOpenstr(QStringLiteral("select 商品名称 from 商品信息 where 计量单位='个' order by 商品编号"), r), 1);
    EXPECT_EQ(r, QStringLiteral("螺丝"));
    EXPECT_EQ(f.GetDBByOpenstr(QStringLiteral("select 计量单位 from 商品信息 where 商品名称='垫圈'"), r), 0);
    EXPECT_EQ(r, QString());
    r = QStringLiteral("old");
    EXPECT_EQ(f.GetDBByOpenstr(QStringLiteral("select 计量单位 from 商品信息 where 1=2"), r), -1);
    EXPECT_EQ(r, QString());
    EXPECT_EQ(f.GetDBByOpenstr(QStringLiteral("select 商品编号 from 商品信息 where 商品名称 = ?"), r, QString(),
                  {QStringLiteral("螺母")}),
        0);
    EXPECT_EQ(r, QStringLiteral("2"));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_P(ClsDBFunctionTest, GetDBByOpenstr3HandsBackEveryValueByTheTextRule)
{
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 日期, 数量, 单价) VALUES "
                               "(1, -1, 0, #2024-3-1#, 12.5, 3), (2, 0, 0, #2024-3-1 9:05:00#, -0.3, Null)"));
    ClsDBFunction::TextTable t;
    long ii = 0, jj = 0;
    ASSERT_EQ(f.GetDBByOpenstr3(
                  QStringLiteral("select 流水号, 是否上账, 是否作废, 日期, 数量, 单价 from 流水清单 order by 流水号"),
                  t, ii, jj),
        0);
    EXPECT_EQ(ii, 1);
    EXPECT_EQ(jj, 5);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0], (QStringList {"1", "True", "False", "2024-03-01", "12.5", "3"}));
    EXPECT_EQ(t[1], (QStringList {"2", "False", "False", "2024-03-01 9:05:00", "-0.3", ""}));

    EXPECT_EQ(f.GetDBByOpenstr3(QStringLiteral("select * from 流水清单 where 1=2"), t, ii, jj), -1);
    EXPECT_EQ(ii, -1);
    EXPECT_EQ(jj, -1);
}

TEST_P(ClsDBFunctionTest, GetDBByOpenstr2AndColumnTitles)
{
    addItem("螺丝", "个");
    addItem("螺母", "只");
    QStringList list;
    EXPECT_EQ(f.GetDBByOpenstr2(QStringLiteral("select 计量单位 from 商品信息 order by 商品编号"), list), 1);
    EXPECT_EQ(list, (QStringList {"个", "只"}));
    EXPECT_EQ(f.GetDBByOpenstr2(QStringLiteral("select 计量单位 from 商品信息 where 1=2"), list), -1);
    EXPECT_EQ(list, QStringList {QString()});

    QStringList titles;
    EXPECT_EQ(f.GetDBColTitByOpenstr(QStringLiteral("select * from 商品信息 where 1=2"), titles), 5);
    EXPECT_EQ(titles, (QStringList {"商品编号", "商品名称", "计量单位", "商品简称", "条形码", "商品助记码"}));
    EXPECT_EQ(f.GetDBColTitByOpenstr(QStringLiteral("SELECT Max(流水号) AS 流水号之最大值 FROM 流水清单"), titles), 0);
    EXPECT_EQ(titles, QStringList {QStringLiteral("流水号之最大值")});
}

TEST_P(ClsDBFunctionTest, SetDBByOpenstrWritesEveryRowOrAddsOne)
{
    const QString sql = QStringLiteral("select 上次压缩日期 from 压缩记录");
    EXPECT_EQ(f.SetDBByOpenstr(sql, QDate(2024, 12, 20)), -1);
    EXPECT_EQ(count(sql), 0);
    EXPECT_EQ(f.SetDBByOpenstr(sql, QDate(2024, 12, 20), true), 0);
    EXPECT_EQ(f.SetDBByOpenstr(sql, QDate(2024, 12, 21), true), 0);
    EXPECT_EQ(count(sql), 1);
    EXPECT_EQ(one(sql), QStringLiteral("2024-12-21"));

    db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 是否上账) VALUES ('A', -1), ('A', -1), ('B', -1)"));
    EXPECT_EQ(f.SetDBByOpenstr(QStringLiteral("select 是否上账 from 流水清单 where 单据编号='A'"), 0), 1);
    EXPECT_EQ(count(QStringLiteral("select * from 流水清单 where 是否上账=True")), 1);
    // a value the column cannot take is skipped without a message
    db->execute(QStringLiteral("UPDATE 流水清单 SET 流水号 = 3"));
    EXPECT_EQ(
        f.SetDBByOpenstr(QStringLiteral("select 流水号 from 流水清单 where 单据编号='B'"), QStringLiteral("abc")), 0);
    EXPECT_EQ(one(QStringLiteral("select 流水号 from 流水清单 where 单据编号='B'")), QStringLiteral("3"));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_P(ClsDBFunctionTest, SetDBByOpenstr3WritesAsManyColumnsAsItHasValuesAndSkipsRefusals)
{
    db->execute(QStringLiteral(
        "INSERT INTO 用户信息表 (用户编号, 用户姓名, 性别, 出身日期) VALUES (2, '张三', '男', #1990-5-6#)"));
    const QString sql = QStringLiteral("select 用户编号, 用户姓名, 性别, 出身日期 from 用户信息表 where 用户编号=2");
    EXPECT_EQ(f.SetDBByOpenstr3(sql, {"2", "李四", "女", "", "ignored", "ignored"}), 0);
    ClsDBFunction::TextTable t;
    long ii, jj;
    f.GetDBByOpenstr3(sql, t, ii, jj);
    EXPECT_EQ(t[0], (QStringList {"2", "李四", "女", "1990-05-06"}));
    EXPECT_EQ(f.SetDBByOpenstr3(sql, {"2", "王五"}), 0);
    f.GetDBByOpenstr3(sql, t, ii, jj);
    EXPECT_EQ(t[0], (QStringList {"2", "王五", "女", "1990-05-06"}));

    // the number the database assigns is never overwritten
    addItem("螺丝", "个");
    EXPECT_EQ(f.SetDBByOpenstr3(QStringLiteral("select * from 商品信息 where 商品编号=1"), {"99", "螺栓", "", ""}), 0);
    EXPECT_EQ(one(QStringLiteral("select 商品名称 from 商品信息 where 商品编号=1")), QStringLiteral("螺栓"));
    EXPECT_EQ(one(QStringLiteral("select 计量单位 from 商品信息 where 商品编号=1")), QString());

    // adding: one row, refused values keep their defaults
    const QString perm
        = QStringLiteral("select 用户编号,权限编号,权限值 from 用户权限设置表 where 权限编号=5 and 用户编号=2");
    EXPECT_EQ(f.SetDBByOpenstr3(perm, {"2", "5", "-1"}, true), 0);
    EXPECT_EQ(f.SetDBByOpenstr3(perm, {"2", "5", "0"}, true), 0);
    EXPECT_EQ(count(QStringLiteral("select * from 用户权限设置表")), 1);
    EXPECT_EQ(one(QStringLiteral("select 权限值 from 用户权限设置表")), QStringLiteral("False"));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_P(ClsDBFunctionTest, SetDBByOpenstr2SplitsAndFailsOnTooFewParts)
{
    db->execute(
        QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商) VALUES ('甲', '甲', 0)"));
    const QString sql = QStringLiteral("select 往来单位名称, 往来单位简称, 作为供货商 from 往来单位信息");
    EXPECT_EQ(f.SetDBByOpenstr2(sql, QStringLiteral("乙公司|乙|-1"), false, QStringLiteral("|")), 0);
    EXPECT_EQ(one(QStringLiteral("select 往来单位简称 from 往来单位信息")), QStringLiteral("乙"));
    EXPECT_TRUE(platform.messages.empty());

    EXPECT_EQ(f.SetDBByOpenstr2(sql, QStringLiteral("丙公司,丙")), -1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("SetDBByOpenstr2遇到问题,查询语句是\r\n") + sql);
    // the row being written is not stored
    EXPECT_EQ(one(QStringLiteral("select 往来单位名称 from 往来单位信息")), QStringLiteral("乙公司"));
}

TEST_P(ClsDBFunctionTest, AddDBByOpenstr2AddsOneRowPerRowAndRefusesATextWithRows)
{
    const QString sql = QStringLiteral("select * from 流水清单 where 1=2");
    ClsDBFunction::TextTable rows;
    for (int r = 0; r < 3; ++r) {
        QStringList row {"", QString::number(10 + r), "0", "0", "购进2024-03-15-0001", "2024-03-15 10:30:00", "1", "1",
            "7", "2.5", "1.1", "-1", "1", "extra", "extra"};
        rows << row;
    }
    EXPECT_EQ(f.AddDBByOpenstr2(sql, rows), 0);
    ClsDBFunction::TextTable t;
    long ii, jj;
    ASSERT_EQ(f.GetDBByOpenstr3(
                  QStringLiteral("select 编号, 流水号, 数量, 作为单价参考 from 流水清单 order by 编号"), t, ii, jj),
        0);
    EXPECT_EQ(ii, 2);
    EXPECT_EQ(t[2], (QStringList {"3", "12", "2.5", "True"}));

    EXPECT_EQ(f.AddDBByOpenstr2(QStringLiteral("select * from 流水清单"), rows), -1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("给定的查询语句应该不得到任何具体行"));
    EXPECT_EQ(platform.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(count(QStringLiteral("select * from 流水清单")), 3);
}

TEST_P(ClsDBFunctionTest, AddDBByOpenstrAddsOrOverwritesTheFirstRowAndLeavesOpenFailuresToTheCaller)
{
    const QString sql = QStringLiteral("select 单据编号, 备注 from 单据附加信息表 where 单据编号 = ?");
    EXPECT_EQ(f.AddDBByOpenstr(sql, {"D1", "it's 备注"}, QString(), {QStringLiteral("D1")}), 0);
    EXPECT_EQ(f.AddDBByOpenstr(sql, {"D1", "新备注"}, QString(), {QStringLiteral("D1")}), 0);
    EXPECT_EQ(count(QStringLiteral("select * from 单据附加信息表")), 1);
    EXPECT_EQ(one(QStringLiteral("select 备注 from 单据附加信息表")), QStringLiteral("新备注"));
    EXPECT_THROW(f.AddDBByOpenstr(QStringLiteral("select * from 没有这个表 where 1=2"), {"x"}), EngineError);
    EXPECT_TRUE(platform.messages.empty());
    // a duplicate document number fails while storing: reported
    db->execute(QStringLiteral("INSERT INTO 单据附加信息表 (单据编号) VALUES ('D2')"));
    EXPECT_EQ(f.AddDBByOpenstr(QStringLiteral("select 单据编号 from 单据附加信息表 where 1=2"), {"D2"}), -1);
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_P(ClsDBFunctionTest, DelDBByOpenstrDeletesTheSelectedRowsOnly)
{
    db->execute(QStringLiteral(
        "INSERT INTO 权限模板表 (模板名称, 权限编号, 权限值) VALUES ('O''Brien', 1, -1), ('O''Brien', 2, "
        "-1), ('其他', 1, -1)"));
    f.DelDBByOpenstr(QStringLiteral("select * from 权限模板表 where 1=2"));
    EXPECT_EQ(count(QStringLiteral("select * from 权限模板表")), 3);
    f.DelDBByOpenstr(
        QStringLiteral("select * from 权限模板表 where 模板名称 = ?"), QString(), {QStringLiteral("O'Brien")});
    EXPECT_EQ(count(QStringLiteral("select * from 权限模板表")), 1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_P(ClsDBFunctionTest, CopyDBByOpenstrCopiesTheFirstRowAndHandsBackTheAssignedNumber)
{
    addItem("螺丝", "个");
    QString number;
    EXPECT_EQ(f.CopyDBByOpenstr(QStringLiteral("select * from 商品信息 where 商品编号=1"),
                  QStringLiteral("select * from 商品信息 where 1=2"), number, QStringLiteral("商品编号")),
        0);
    EXPECT_EQ(number, QStringLiteral("2"));
    EXPECT_EQ(one(QStringLiteral("select 商品名称 from 商品信息 where 商品编号=2")), QStringLiteral("螺丝"));
}

struct FailingCall {
    const char *method;
    std::function<void(ClsDBFunction &, const QString &)> call;
};

using ClsDBFunctionFailure = ClsDBFunctionFixture<std::tuple<kovra::test::Backend, FailingCall>>;

TEST_P(ClsDBFunctionFailure, IsReportedWithTheTextOnTheClipboard)
{
    const QString bad = QStringLiteral("select * from 商品信息x where 1=1");
    testCase().call(f, bad);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
        QString::fromUtf8(testCase().method) + QStringLiteral("遇到问题,查询语句是\r\n") + bad);
    EXPECT_EQ(platform.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(platform.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(platform.clipboard, bad);
}

ClsDBFunction::TextTable g_table;
long g_i, g_j;
QString g_s;
QStringList g_list;

INSTANTIATE_TEST_SUITE_P(EveryMethod, ClsDBFunctionFailure,
    ::testing::Combine(kovra::test::BothBackends, ::testing::Values(FailingCall {"GetDBByOpenstr",
                          [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.GetDBByOpenstr(s, g_s), -1); }},
        FailingCall {
            "GetDBByOpenstr2", [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.GetDBByOpenstr2(s, g_list), -1); }},
        FailingCall {"GetDBByOpenstr3",
            [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.GetDBByOpenstr3(s, g_table, g_i, g_j), -1); }},
        FailingCall {"GetDBColTitByOpenstr",
            [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.GetDBColTitByOpenstr(s, g_list), -1); }},
        FailingCall {
            "SetDBByOpenstr", [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.SetDBByOpenstr(s, 1, true), -1); }},
        FailingCall {
            "SetDBByOpenstr2", [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.SetDBByOpenstr2(s, "1"), -1); }},
        FailingCall {
            "SetDBByOpenstr3", [](ClsDBFunction &f, const QString &s) { EXPECT_EQ(f.SetDBByOpenstr3(s, {"1"}), -1); }},
        FailingCall {"DelDBByOpenstr", [](ClsDBFunction &f, const QString &s) { f.DelDBByOpenstr(s); }},
        FailingCall {"CopyDBByOpenstr",
            [](ClsDBFunction &f, const QString &s) {
                EXPECT_EQ(
                    f.CopyDBByOpenstr(s, QStringLiteral("select * from 商品信息 where 1=2"), g_s, "商品编号"), -1);
            }})),
    [](const auto &info) {
        return std::string(std::get<1>(info.param).method)
            + (std::get<0>(info.param) == kovra::test::Backend::Server ? "_Server" : "_File");
    });

TEST_P(ClsDBFunctionTest, CopyReportsTheFirstTextWhenTheSecondFails)
{
    addItem("螺丝", "个");
    const QString first = QStringLiteral("select * from 商品信息");
    QString r;
    EXPECT_EQ(
        f.CopyDBByOpenstr(first, QStringLiteral("select * from 没有 where 1=2"), r, QStringLiteral("商品编号")), -1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("CopyDBByOpenstr遇到问题,查询语句是\r\n") + first);
}

TEST_P(ClsDBFunctionTest, TheReportFollowsTheSystemLanguageAndAMissingConnectionIsReported)
{
    platform.languageId = LangTraditionalChinese;
    reloadLibStrings();
    pub.setCdb(nullptr);
    QString r;
    EXPECT_EQ(f.GetDBByOpenstr(QStringLiteral("select 1"), r), -1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("GetDBByOpenstr遇到問題,查詢語句是\r\nselect 1"));
    platform.languageId = LangSimplifiedChinese;
    reloadLibStrings();
}

} // namespace
