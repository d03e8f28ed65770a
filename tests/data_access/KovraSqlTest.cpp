// The database owner's command-line tool, run as a separate process on a small database.
#include "ChildProcess.h"
#include "Engine.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

using kovra::test::ToolRun;

// On a file, or on the test server with "--server".
class KovraSqlTest : public kovra::test::BackendTest {
protected:
    void SetUp() override
    {
        kovra::test::BackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir.isValid());
        const QString table = QStringLiteral("CREATE TABLE 商品信息 (商品编号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "商品名称 TEXT, 单价 CURRENCY, 有效 YESNO, 日期 DATETIME, 备注 LONGTEXT)");
        if (onServer()) {
            server = std::make_unique<kovra::test::TestDatabase>(kovra::test::Backend::Server);
            // The tool's own small table in place of the shop's.
            (*server)->execute(QStringLiteral("DROP TABLE 商品信息"));
            (*server)->execute(table);
            target = QStringList {QStringLiteral("--server"), server->serverConnectionString()};
        } else {
            path = dir.filePath(QStringLiteral("kovraDB.mdb"));
            createDatabase(path, table + u';');
            target = QStringList {path};
        }
        auto db = open();
        db->execute(QStringLiteral("insert into 商品信息 (商品名称, 单价, 有效, 日期, 备注) values "
                                   "('苹果', 12.5, True, #2024-3-1#, 'a\tb'), "
                                   "('梨', 0.3, False, #2024-3-1 10:05:00#, Null)"));
        db->close();
    }

    std::unique_ptr<Connection> open() const { return server ? server->openAnother() : openDatabase(path); }
    // The tool's arguments: the database, then these.
    QStringList on(const QStringList &rest) const { return target + rest; }

    ToolRun run(const QStringList &args) { return kovra::test::runTool(QStringLiteral(KOVRA_SQL_PATH), args); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<kovra::test::TestDatabase> server;
    QStringList target;
};

KOVRA_ON_BOTH_BACKENDS(KovraSqlTest);

} // namespace

TEST_P(KovraSqlTest, SelectPrintsTypedHeaderAndRowsByTheValueToTextRule)
{
    ToolRun r = run(on({QStringLiteral("select * from 商品信息 order by 商品编号")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
        QStringLiteral("商品编号:3\t商品名称:202\t单价:6\t有效:11\t日期:7\t备注:203\n"
                       "1\t苹果\t12.5\tTrue\t2024-03-01\ta\\tb\n"
                       "2\t梨\t0.3\tFalse\t2024-03-01 10:05:00\t\n"));
    EXPECT_TRUE(r.err.isEmpty());

    // Values go to the placeholders in order; an empty result still names and types its columns.
    r = run(on({QStringLiteral("select 商品名称, 单价 * 2 AS 金额 from 商品信息 where 单价 > ? and 商品名称 <> ?"),
        QStringLiteral("0.1"), QStringLiteral("苹果")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("商品名称:202\t金额:6\n梨\t0.6\n"));
    r = run(on({QStringLiteral("  SELECT 商品名称 from 商品信息 where 1=2")}));
    EXPECT_EQ(r.out, QStringLiteral("商品名称:202\n"));
}

TEST_P(KovraSqlTest, OtherStatementsPrintTheChangedRows)
{
    ToolRun r = run(on({QStringLiteral("update 商品信息 set 有效 = True where 商品名称 = ? or 商品名称 = ?"),
        QStringLiteral("梨"), QStringLiteral("苹果")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));

    // The owner's use: an extra column, then data in it.
    r = run(on({QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0\n"));
    r = run(on({QStringLiteral("update 商品信息 set 产地 = ? where 商品编号 = ?"), QStringLiteral("山东"),
        QStringLiteral("2")}));
    EXPECT_EQ(r.out, QStringLiteral("1\n"));

    auto db = open();
    auto rs = db->openRecordset(QStringLiteral("select 产地, 有效 from 商品信息 where 商品编号 = 2"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->text(0), QStringLiteral("山东"));
    EXPECT_EQ(rs->text(1), QStringLiteral("True"));
}

TEST_P(KovraSqlTest, FailuresPrintCodeAndDescriptionAndExitWithOne)
{
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    struct Case {
        QStringList args;
        const char *code;
    };
    const Case cases[] = {
        {onServer() ? QStringList {QStringLiteral("--server"), QStringLiteral("host=") + missing + " port=1",
             QStringLiteral("select 1")}
                    : QStringList {missing, QStringLiteral("select 1")},
            "0x80004005 "},
        {on({QStringLiteral("select * from 没有的表")}), "0x80040E37 "},
        {on({QStringLiteral("selec 1")}), "0x80040E14 "},
        {on({QStringLiteral("delete from 商品信息 where 商品编号 = ?")}), "0x80040E10 "},
    };
    for (const Case &c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.code;
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.code))) << r.err.toStdString();
        EXPECT_GT(r.err.trimmed().size(), qsizetype(strlen(c.code))) << "no description: " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // The engine never creates a database, and the failed delete removed nothing.
    EXPECT_FALSE(QFile::exists(missing));
    auto db = open();
    EXPECT_EQ(db->openRecordset(QStringLiteral("select * from 商品信息"))->RecordCount(), 2);
}

TEST_P(KovraSqlTest, TooFewArgumentsShowTheUsage)
{
    ToolRun r = run(target);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("usage: kovra-sql DATABASE SQL [VALUE...]")));
}
