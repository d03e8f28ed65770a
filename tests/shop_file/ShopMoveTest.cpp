// A shop file moved to a database server: every table's rows, the views' rows, the autonumbers
// and the schema version as in the file; a target with tables and a file that needs an upgrade are
// refused and left as they were.
#include "shop_file/ShopMove.h"
#include "ChildProcess.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"
#include "shop_file/DemoShop.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ServerSchema;

namespace {

// Every row of a query as text, sorted, so that two backends' orders of ties compare alike.
QStringList sortedRows(Connection &db, const QString &sql)
{
    QStringList lines;
    for (const QStringList &row : db.readTexts(sql).rows)
        lines << row.join(u'|');
    lines.sort();
    return lines;
}

class ShopMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("kovraDB.mdb"));
        createShopDatabase(path);
        schema.emplace();
        server = schema->open();
    }
    // The demo shop with a column of the owner's own on the items and the ledger.
    void makeDemoShop()
    {
        auto file = openDatabase(path);
        addDemoShop(*file, generateDemoPasswords(), QDate(2024, 3, 15));
        file->execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT"));
        file->execute(QStringLiteral("ALTER TABLE 流水清单 ADD COLUMN 批次 TEXT"));
        file->execute(QStringLiteral("UPDATE 商品信息 SET 产地='上海' WHERE 商品编号=1"));
        file->execute(QStringLiteral("UPDATE 流水清单 SET 批次='A1' WHERE 编号=2"));
        rebuildViews(*file);
    }

    QTemporaryDir dir;
    QString path;
    std::optional<ServerSchema> schema;
    std::unique_ptr<Connection> server;
};

TEST_F(ShopMove, TheDemoShopMovesWithEveryRowAndEveryViewGivesTheSameRows)
{
    makeDemoShop();
    moveShopToServer(path, *server);
    auto file = openDatabase(path);
    const auto sources = file->readTexts(QStringLiteral(
        "select type, name from sqlite_master where type in ('table', 'view') and name not like 'sqlite_%'"));
    ASSERT_GT(sources.rows.size(), 20);
    for (const QStringList &source : sources.rows) {
        const QString sql = QStringLiteral("select * from [%1]").arg(source[1]);
        EXPECT_EQ(sortedRows(*server, sql), sortedRows(*file, sql)) << source[1].toStdString();
    }
    EXPECT_EQ(schemaVersion(*server), CurrentSchemaVersion);
    // The autonumbers go on after the file's last.
    const qint64 last = file->readTexts(QStringLiteral("select Max(编号) from 流水清单")).rows[0][0].toLongLong();
    server->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 数量) VALUES (999, 1)"));
    EXPECT_EQ(server->readTexts(QStringLiteral("select 编号 from 流水清单 where 流水号=999")).rows[0][0].toLongLong(),
        last + 1);
    const qint64 lastItem
        = file->readTexts(QStringLiteral("select Max(商品编号) from 商品信息")).rows[0][0].toLongLong();
    server->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES ('新')"));
    EXPECT_EQ(
        server->readTexts(QStringLiteral("select 商品编号 from 商品信息 where 商品名称='新'")).rows[0][0].toLongLong(),
        lastItem + 1);
}

TEST_F(ShopMove, ATargetWithTablesOrAFileThatNeedsAnUpgradeIsRefusedAndLeftAsItWas)
{
    server->execute(QStringLiteral("CREATE TABLE 别的 (x LONG)"));
    server->execute(QStringLiteral("INSERT INTO 别的 (x) VALUES (7)"));
    EXPECT_THROW(moveShopToServer(path, *server), MoveRefused);
    EXPECT_EQ(sortedRows(*server,
                  QStringLiteral("select count(*) from information_schema.tables where "
                                 "table_schema=current_schema()")),
        QStringList {"1"});

    ServerSchema empty;
    auto target = empty.open();
    openDatabase(path)->execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentSchemaVersion - 1));
    EXPECT_THROW(moveShopToServer(path, *target), MoveRefused);
    EXPECT_EQ(sortedRows(*target,
                  QStringLiteral("select count(*) from information_schema.tables where "
                                 "table_schema=current_schema()")),
        QStringList {"0"});
}

// The tool makes the database when it is missing, and moves a shop into it once only.
TEST_F(ShopMove, KovraNewDBMovesAFileIntoANewDatabaseOnceOnly)
{
    makeDemoShop();
    auto admin = openServerDatabase(test::testServerConnectionString());
    const QString database = QStringLiteral("kovra_move_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    const QString target = test::testServerConnectionString() + QStringLiteral(" dbname=") + database;
    const auto run = [&] {
        return test::runTool(QStringLiteral(KOVRA_NEWDB_PATH), {"--server", target, "--from", path});
    };
    const test::ToolRun first = run();
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("made the database: ")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("moved the shop file ")) << first.out.toStdString();
    {
        auto shop = openServerShop(target);
        auto file = openDatabase(path);
        const QString sql = QStringLiteral("select * from 流水清单");
        EXPECT_EQ(sortedRows(*shop, sql), sortedRows(*file, sql));
        shop->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称) VALUES ('可乐')"));
    }
    const test::ToolRun again = run();
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("holds tables already")) << again.err.toStdString();
    EXPECT_EQ(
        sortedRows(*openServerShop(target), QStringLiteral("select count(*) from 商品信息 where 商品名称='可乐'")),
        QStringList {"1"});
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + database + QStringLiteral(" WITH (FORCE)"));
}

} // namespace
