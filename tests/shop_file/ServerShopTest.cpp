// A shop on a database server, made from the same data files as a shop file: what it holds, its
// schema version and its upgrades there.
#include "TestDatabase.h"
#include "TestSupport.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"
#include "shop_file/ViewSetup.h"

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
    EXPECT_THROW(createServerShop(*server), std::runtime_error);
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
    createServerShop(*server, UpgradeSteps(upgradeSteps().begin(), upgradeSteps().end() - 1));
    dropShopViews(*server);
    server->execute("ALTER TABLE 商品信息 DROP COLUMN 条形码");
    createSavedQueries(*server);
    rebuildViews(*server);
    server->execute("INSERT INTO 商品信息 (商品名称, 计量单位, 商品助记码) VALUES ('旧商品', '个', '旧商品||jsp|')");
    ASSERT_EQ(schemaVersion(*server), CurrentSchemaVersion - 1);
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

TEST_F(ServerShop, RebuiltViewsTakeANewColumn)
{
    createServerShop(*server);
    server->execute("ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT");
    rebuildViews(*server);
    for (const QString &view : QStringList {"库存数量", "流水查询", "指定往来单位商品库存查询"})
        EXPECT_GE(server->openRecordset(QString("select * from ") + view + " where 1=2")->fieldIndex("批号"), 0)
            << view.toStdString();
}
