// A shop on a database server, made from the same data files as a shop file: what it holds, its
// schema version and its upgrades there.
#include "ChildProcess.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "shop_file/KovraPrepRun.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"
#include "shop_file/ViewSetup.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ServerSchema;

namespace {

using Rows = std::vector<QStringList>;

// The rows of a query, each value by the value-to-text rule.
Rows rows(Connection &db, const QString &sql)
{
    Rows out;
    for (const QStringList &row : db.readTexts(sql).rows)
        out.push_back(row);
    return out;
}

QString scalar(Connection &db, const QString &sql)
{
    const Rows r = rows(db, sql);
    return r.empty() || r[0].isEmpty() ? QString() : r[0][0];
}

// The indexes beyond the keys, by name. (A server folds the ASCII letters of names, as Jet's names
// are compared without regard to case.)
QStringList indexNames(Connection &db)
{
    const QString sql = db.onServer()
        ? "select indexname from pg_indexes where schemaname=current_schema() and indexname not like '%_pkey' "
          "order by indexname"
        : "select name from sqlite_master where type='index' and name not like 'sqlite_%' order by name";
    QStringList names;
    for (const QStringList &row : rows(db, sql))
        names << row[0].toLower();
    names.sort();
    return names;
}

// What a shop holds as the program sees it: for every table and view of a new shop file its
// columns with their types and, for a table, its rows in a fixed order; the indexes; the version.
Rows describe(Connection &db, const Rows &sources)
{
    Rows out;
    for (const QStringList &source : sources) {
        auto rs = db.openRecordset("select * from " + source[1] + " where 1=2");
        QStringList columns {source[0], source[1]};
        for (int c = 0; c < rs->fieldCount(); ++c)
            columns << rs->fieldName(c).toLower() + " " + QString::number(rs->fieldType(c));
        rs->Close();
        out.push_back(columns);
        if (source[0] == "table") {
            const TextResult content = db.readTexts("select * from " + source[1]);
            QStringList lines;
            for (const QStringList &row : content.rows)
                lines << row.join(u'|');
            lines.sort();
            out.push_back(lines);
        }
    }
    out.push_back(indexNames(db));
    out.push_back({QString::number(schemaVersion(db))});
    return out;
}

class ServerShop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
        schema.emplace();
        server = schema->open();
    }

    // The tables and views of a new shop file.
    static const Rows &fileShop(Rows *description = nullptr)
    {
        static QTemporaryDir dir;
        static Rows sources;
        static Rows described;
        if (sources.empty()) {
            const QString path = dir.filePath("shop.mdb");
            createShopDatabase(path);
            auto file = openDatabase(path);
            sources = rows(*file,
                "select type, name from sqlite_master where type in ('table', 'view') and name not like 'sqlite_%' "
                "order by type, name");
            described = describe(*file, sources);
        }
        if (description)
            *description = described;
        return sources;
    }

    std::optional<ServerSchema> schema;
    std::unique_ptr<Connection> server;
};

} // namespace

TEST_F(ServerShop, HoldsWhatANewShopFileHolds)
{
    Rows fileDescription;
    const Rows &sources = fileShop(&fileDescription);
    createServerShop(*server);
    const Rows serverDescription = describe(*server, sources);
    ASSERT_EQ(serverDescription.size(), fileDescription.size());
    for (size_t i = 0; i < fileDescription.size(); ++i)
        EXPECT_EQ(serverDescription[i], fileDescription[i]) << i;
    EXPECT_EQ(schemaVersion(*server), CurrentSchemaVersion);
    // The version is nowhere a query or a table list sees it.
    EXPECT_EQ(scalar(*server, "select count(*) from information_schema.tables where table_schema=current_schema()"),
        QString::number(sources.size()));

    server->close();
    auto opened = openServerShop(schema->connectionString());
    EXPECT_EQ(checkSchemaVersion(*opened, true, upgradeSteps()), SchemaCheck::Current);
}

TEST_F(ServerShop, RefusesASchemaThatHoldsAShop)
{
    createServerShop(*server);
    server->execute("INSERT INTO 商品信息 (商品名称) VALUES ('可乐')");
    EXPECT_THROW(createServerShop(*server), ShopExists);
    EXPECT_EQ(scalar(*server, "select 商品名称 from 商品信息"), "可乐");
}

TEST_F(ServerShop, OpeningASchemaWithoutAShopFailsAsAnUnreadableFile)
{
    server->execute("CREATE TABLE 别的表 (编号 LONG)");
    try {
        openServerShop(schema->connectionString());
        FAIL() << "opened";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.code, ErrGenericFailure);
    }
}

TEST_F(ServerShop, AFailureLeavesNothingBehind)
{
    UpgradeSteps steps = upgradeSteps();
    steps.push_back([](Connection &db) { db.execute("select * from 没有的表"); });
    EXPECT_THROW(createServerShop(*server, steps), EngineError);
    EXPECT_EQ(
        scalar(*server, "select count(*) from information_schema.tables where table_schema=current_schema()"), "0");
    // And the schema takes a shop afterwards.
    createServerShop(*server);
    EXPECT_EQ(schemaVersion(*server), CurrentSchemaVersion);
}

// A shop of the release before barcodes, on the server: every table, view and index ends as a new
// shop's, its item keeping its texts.
TEST_F(ServerShop, AShopWithoutBarcodesUpgradesToWhatANewShopHas)
{
    createServerShop(*server, UpgradeSteps(upgradeSteps().begin(), upgradeSteps().end() - 2));
    dropShopViews(*server);
    server->execute("ALTER TABLE 商品信息 DROP COLUMN 条形码");
    createSavedQueries(*server);
    rebuildViews(*server);
    server->execute("INSERT INTO 商品信息 (商品名称, 计量单位, 商品助记码) VALUES ('旧商品', '个', '旧商品||jsp|')");
    ASSERT_EQ(schemaVersion(*server), CurrentSchemaVersion - 2);
    ASSERT_EQ(checkSchemaVersion(*server, true, upgradeSteps()), SchemaCheck::Older);

    upgradeSchema(*server, upgradeSteps());
    EXPECT_EQ(rows(*server, "select 商品名称, 条形码, 商品助记码 from 库存数量_商品信息"),
        (Rows {{"旧商品", "", "旧商品||jsp|"}}));
    server->execute("DELETE FROM 商品信息");
    ServerSchema fresh;
    auto made = fresh.open();
    createServerShop(*made);
    EXPECT_EQ(describe(*server, fileShop()), describe(*made, fileShop()));
}

// A shop of the release whose document view had no key to order a document's lines by.
TEST_F(ServerShop, AShopWithoutTheLinesKeyUpgradesToWhatANewShopHas)
{
    createServerShop(*server, UpgradeSteps(upgradeSteps().begin(), upgradeSteps().end() - 1));
    test::replaceWithViewWithoutLinesKey(*server);
    ASSERT_EQ(server->openRecordset("select * from 交易单据查询 where 1=2")->fieldIndex("编号"), -1);
    ASSERT_EQ(checkSchemaVersion(*server, true, upgradeSteps()), SchemaCheck::Older);

    upgradeSchema(*server, upgradeSteps());
    ServerSchema fresh;
    auto made = fresh.open();
    createServerShop(*made);
    EXPECT_EQ(describe(*server, fileShop()), describe(*made, fileShop()));
}

TEST_F(ServerShop, RebuiltViewsTakeANewColumn)
{
    createServerShop(*server);
    server->execute("ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT");
    rebuildViews(*server);
    for (const QString &view : QStringList {"库存数量", "流水查询", "指定往来单位商品库存查询"})
        EXPECT_GE(server->openRecordset(QString("select * from ") + view + " where 1=2")->fieldIndex("批号"), 0)
            << view.toStdString();
}

TEST_F(ServerShop, KovraPrepRefusesWhatItCannotOpenOrUpgrade)
{
    ScopedRecordingPlatform desktop;
    EXPECT_EQ(runKovraPrepOnServer(schema->connectionString()), PrepOutcome::OpenFailed);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("Not a shop database")) << desktop.messages[0].text.toStdString();

    createServerShop(*server);
    server->execute(QStringLiteral("COMMENT ON TABLE 流水清单 IS '%1'").arg(CurrentSchemaVersion + 1));
    desktop.messages.clear();
    EXPECT_EQ(runKovraPrepOnServer(schema->connectionString()), PrepOutcome::VersionRefused);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "信息库文件的版本比程序新,请升级程序!");
}

TEST_F(ServerShop, KovraPrepUpgradesAnOlderShopFirst)
{
    createServerShop(*server);
    server->execute("DROP INDEX 流水清单_单据属性_流水号");
    server->execute("COMMENT ON TABLE 流水清单 IS '3'");
    ScopedRecordingPlatform desktop;
    EXPECT_EQ(runKovraPrepOnServer(schema->connectionString()), PrepOutcome::ViewsReplaced);
    EXPECT_EQ(schemaVersion(*server), CurrentSchemaVersion);
    EXPECT_TRUE(indexNames(*server).contains("流水清单_单据属性_流水号"));
}

namespace {

using test::ToolRun;

// KovraNewDB on a database of the test server of its own, dropped at the end.
class NewServerShopTool : public ServerShop {
protected:
    void TearDown() override
    {
        if (!admin)
            return;
        admin->execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        if (!role.isEmpty())
            admin->execute("DROP ROLE IF EXISTS " + role);
    }
    void SetUp() override
    {
        ServerShop::SetUp();
        if (IsSkipped())
            return;
        admin = openServerDatabase(test::testServerConnectionString());
        database = QStringLiteral("kovra_newdb_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    }

    // The test server's string with this database (a later keyword takes the place of an earlier).
    QString connectionString(const QString &extra = {}) const
    {
        return test::testServerConnectionString() + " dbname=" + database + " " + extra;
    }

    static ToolRun run(const QStringList &args) { return test::runTool(QStringLiteral(KOVRA_NEWDB_PATH), args); }

    std::unique_ptr<Connection> admin;
    QString database;
    QString role;
};

} // namespace

// The server does not ask the test's role for a password; the tool must not show it all the same.
TEST_F(NewServerShopTool, MakesTheDatabaseAndADemoShopAndPrintsThePasswordsOnly)
{
    const QString secret = "Geheim-8fk2";
    const ToolRun r = run({"--server", connectionString("password=" + secret), "--demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE((r.out + r.err).contains(secret));
    EXPECT_TRUE(r.out.contains("made the database: ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("demo shop database: ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("dbname=" + database)) << r.out.toStdString();
    EXPECT_EQ(r.out.count(" password: "), 3) << r.out.toStdString();

    auto shop = openServerShop(connectionString());
    EXPECT_EQ(schemaVersion(*shop), CurrentSchemaVersion);
    EXPECT_EQ(scalar(*shop, "select count(*) from 用户信息表"), "3");
    EXPECT_NE(scalar(*shop, "select count(*) from 库存数量_商品信息_成本信息 where 库存数量>0"), "0");
}

TEST_F(NewServerShopTool, RefusesADatabaseThatHoldsAShop)
{
    ASSERT_EQ(run({"--server", connectionString()}).exitCode, 0);
    openServerShop(connectionString())->execute("INSERT INTO 商品信息 (商品名称) VALUES ('可乐')");

    const ToolRun again = run({"--server", connectionString(), "--demo"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("already holds a shop")) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains("password")) << again.out.toStdString();
    EXPECT_EQ(scalar(*openServerShop(connectionString()), "select 商品名称 from 商品信息"), "可乐");
}

TEST_F(NewServerShopTool, ARoleThatMayNotMakeTheDatabaseIsRefusedWithTheServersReason)
{
    role = QStringLiteral("kovra_nocreate_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    admin->execute("CREATE ROLE " + role + " LOGIN NOCREATEDB");
    const ToolRun r = run({"--server", connectionString("user=" + role)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Cannot make the database \"" + database + "\": permission denied to create database"))
        << r.err.toStdString();
    EXPECT_EQ(scalar(*admin, "select count(*) from pg_database where datname='" + database + "'"), "0");
}
