// What a new database holds, and the schema version it records.
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "TestSupport.h"
#include "shop_file/SchemaVersion.h"

#include <QDir>

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ShopFixture;

using Rows = std::vector<QStringList>;

namespace {
class NewDatabase : public ShopFixture { };
} // namespace

TEST_F(NewDatabase, NewDatabaseHoldsTheCodeTablesAndTheManager)
{
    EXPECT_EQ(rows("select 属性编号, 单据类型 from 流水清单_流水属性 order by 属性编号"),
        (Rows {{"1", "购进"}, {"2", "退出"}, {"3", "销售"}, {"4", "退回"}}));
    EXPECT_EQ(rows("select 用户编号, 用户姓名, 密码 from 用户信息表"), (Rows {{"1", "管理员", ""}}));
    EXPECT_EQ(scalar("select count(*) from 用户权限设置表"), "0");
    EXPECT_EQ(scalar("select count(*) from WINPY"), "65470");
}

TEST_F(NewDatabase, RecordsItsVersionWhereNoQuerySeesIt)
{
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(CurrentSchemaVersion));
    EXPECT_EQ(schemaVersion(*db), CurrentSchemaVersion);
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='数据库版本'"), "0");
}

TEST_F(NewDatabase, PermissionNamesGroupEveryTestedNumberOnce)
{
    // The editor's own queries: parents in order, then each parent's children in order.
    const Rows parents = rows("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=True ORDER BY 权限顺序");
    QStringList parentNames;
    std::vector<int> children;
    for (const QStringList &parent : parents) {
        parentNames << parent[0];
        const Rows group = rows("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=False and 母权限="
            + parent[1] + " ORDER BY 权限顺序");
        EXPECT_FALSE(group.empty()) << parent[0].toStdString();
        for (const QStringList &child : group) {
            EXPECT_FALSE(child[0].isEmpty());
            children.push_back(child[1].toInt());
        }
    }
    EXPECT_EQ(parentNames,
        (QStringList {"购进入库单", "购进退出单", "销售出库单", "销售退回单", "库存情况", "经营流水", "商品信息",
            "往来单位信息", "用户信息", "系统"}));
    std::vector<int> expected(73);
    for (int i = 0; i < 73; ++i) {
        expected[i] = i + 1;
    }
    expected.push_back(84); // "备份与恢复", after the two of "系统"
    EXPECT_EQ(children, expected); // in the order of the permission table, each once
    EXPECT_EQ(scalar("select count(*) from 权限名称表 where 权限编号<1 or 权限编号>100"), "0");
}

TEST_F(NewDatabase, RefusesToOverwriteAFile)
{
    db->close();
    const QByteArray before = test::fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_THROW(createShopDatabase(path), std::runtime_error);
    EXPECT_EQ(test::fileBytes(path), before);
    db.reset();
}

namespace {

// The indexes of indexes.sql, which a shop made before the version was recorded may lack.
const QStringList ShippedIndexes
    = {"流水清单_上账_流水号", "流水清单_流水号", "流水清单_往来单位_商品编号", "流水清单_单据编号", "流水清单_日期"};

class SchemaUpgrade : public NewDatabase {
protected:
    // Every table, index and view as stored.
    std::vector<QStringList> schema() { return rows("select type, name, sql from sqlite_master order by name"); }
    QString indexCount()
    {
        return scalar(
            "select count(*) from sqlite_master where type='index' and name in ('" + ShippedIndexes.join("','") + "')");
    }
};

} // namespace

TEST_F(SchemaUpgrade, TheFirstStepMakesTheShippedIndexes)
{
    for (const QString &index : ShippedIndexes) {
        db->execute("DROP INDEX " + index);
    }
    ASSERT_EQ(indexCount(), "0");
    upgradeSteps()[0](*db);
    EXPECT_EQ(indexCount(), QString::number(ShippedIndexes.size()));
}

// As the release before the version was recorded made a shop: version 0 and a table of its own.
TEST_F(SchemaUpgrade, AShopOfVersionZeroReadsAsOneAndKeepsItsTable)
{
    db->execute("PRAGMA user_version = 0");
    db->execute("CREATE TABLE 数据库版本 (版本号 LONG NOT NULL)");
    db->execute("INSERT INTO 数据库版本 (版本号) VALUES (1)");
    db->execute("DROP INDEX 流水清单_流水号");
    EXPECT_EQ(schemaVersion(*db), 1);

    upgradeSchema(*db, upgradeSteps());
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(CurrentSchemaVersion));
    EXPECT_EQ(indexCount(), QString::number(ShippedIndexes.size()));
    EXPECT_EQ(rows("select 版本号 from 数据库版本"), (Rows {{"1"}}));
}

// A shop of version 3 as that release made it: without the indexes of the kinds' numbers and of
// the receipts' lots, which version 4 adds.
TEST_F(SchemaUpgrade, AVersionThreeShopUpgradesToWhatANewShopHas)
{
    const auto fresh = schema();
    db->execute("DROP INDEX 流水清单_单据属性_单据编号");
    db->execute("DROP INDEX 流水清单_单据属性_流水号");
    db->execute("PRAGMA user_version = 3");
    ASSERT_NE(schema(), fresh);
    upgradeSchema(*db, upgradeSteps());
    EXPECT_EQ(schema(), fresh);
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(CurrentSchemaVersion));
}

TEST_F(SchemaUpgrade, RunsTheStepsFromTheRecordedVersionOn)
{
    db->execute("PRAGMA user_version = 1");
    std::vector<int> ran;
    auto step = [&ran](int i) { return [&ran, i](Connection &) { ran.push_back(i); }; };
    upgradeSchema(*db, {step(0), step(1), step(2)});
    EXPECT_EQ(ran, (std::vector<int> {1, 2}));
    EXPECT_EQ(schemaVersion(*db), 3);

    ran.clear();
    const auto before = schema();
    upgradeSchema(*db, {step(0), step(1), step(2)});
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(schema(), before);
}

TEST_F(SchemaUpgrade, AFailingStepRollsTheWholeUpgradeBack)
{
    db->execute("PRAGMA user_version = 1");
    db->execute("DROP TABLE 单据附加信息表");
    const auto before = schema();
    const UpgradeSteps steps {upgradeSteps()[0], [](Connection &c) { c.execute("CREATE TABLE 新表 (编号 LONG)"); },
        [](Connection &c) { c.execute("ALTER TABLE 单据附加信息表 ADD COLUMN 新列 TEXT"); }};
    EXPECT_THROW(upgradeSchema(*db, steps), EngineError);
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(scalar("PRAGMA user_version"), "1");
}

TEST_F(SchemaUpgrade, ANewerShopIsLeftAlone)
{
    db->execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentSchemaVersion + 1));
    EXPECT_THROW(upgradeSchema(*db, upgradeSteps()), std::runtime_error);
    EXPECT_EQ(schemaVersion(*db), CurrentSchemaVersion + 1);
}

// A shop of the release before barcodes: every table, index and view ends as a new shop's.
TEST_F(SchemaUpgrade, AShopWithoutBarcodesUpgradesToWhatANewShopHas)
{
    const QString oldPath = m_dir.filePath("old.mdb");
    // The steps of that release: all but the last two.
    createShopDatabase(oldPath, UpgradeSteps(upgradeSteps().begin(), upgradeSteps().end() - 2));
    std::unique_ptr<Connection> old = openDatabase(oldPath);
    // That release's tables had no barcode column.
    for (const QStringList &view : rows("select name from sqlite_master where type='view'"))
        old->execute("DROP VIEW " + view[0]);
    old->execute("ALTER TABLE 商品信息 DROP COLUMN 条形码");
    createSavedQueries(*old);
    rebuildViews(*old);
    old->execute("INSERT INTO 商品信息 (商品名称, 计量单位, 商品助记码) VALUES ('旧商品', '个', '旧商品||jsp|')");
    ASSERT_EQ(schemaVersion(*old), CurrentSchemaVersion - 2);
    ASSERT_EQ(old->openRecordset("select * from 商品信息 where 1=2")->fieldIndex("条形码"), -1);

    upgradeSchema(*old, upgradeSteps());
    // A table's stored text keeps the layout it was made with; its columns are what counts.
    auto all = [](Connection &c) {
        std::vector<QStringList> out;
        auto rs
            = c.openRecordset("select type, name, sql from sqlite_master where name not like 'sqlite_%' order by name");
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList entry {rs->text(0), rs->text(1)};
            if (rs->text(0) != "table") {
                entry << rs->text(2);
            } else {
                auto cols = c.openRecordset("PRAGMA table_info(" + rs->text(1) + ")");
                for (; !cols->EOF(); cols->MoveNext())
                    entry << cols->text(1) + " " + cols->text(2) + " " + cols->text(3) + " " + cols->text(4);
            }
            out.push_back(entry);
        }
        return out;
    };
    EXPECT_EQ(all(*old), all(*db));
    EXPECT_EQ(schemaVersion(*old), CurrentSchemaVersion);
    auto rs = old->openRecordset("select 商品名称, 条形码, 商品助记码 from 库存数量_商品信息");
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->text(0), "旧商品");
    EXPECT_TRUE(rs->text(1).isEmpty());
    EXPECT_EQ(rs->text(2), "旧商品||jsp|");
}

// A shop of the release whose document view had no key to order a document's lines by.
TEST_F(SchemaUpgrade, AShopWithoutTheLinesKeyUpgradesToWhatANewShopHas)
{
    const QString oldPath = m_dir.filePath("old.mdb");
    createShopDatabase(oldPath, UpgradeSteps(upgradeSteps().begin(), upgradeSteps().end() - 1));
    std::unique_ptr<Connection> old = openDatabase(oldPath);
    test::replaceWithViewWithoutLinesKey(*old);
    ASSERT_EQ(old->openRecordset("select * from 交易单据查询 where 1=2")->fieldIndex("编号"), -1);
    ASSERT_EQ(schemaVersion(*old), CurrentSchemaVersion - 1);

    upgradeSchema(*old, upgradeSteps());
    EXPECT_EQ(schemaVersion(*old), CurrentSchemaVersion);
    const auto views = [](Connection &c) {
        return c.readTexts("select name, sql from sqlite_master where type='view' order by name").rows;
    };
    EXPECT_EQ(views(*old), views(*db));
}

TEST_F(SchemaUpgrade, ABarcodeNamesOneItemButManyMayHaveNone)
{
    const QString add = "INSERT INTO 商品信息 (商品名称, 条形码) VALUES (?, ?)";
    db->execute(add, {"甲", ""});
    db->execute(add, {"乙", ""});
    db->execute(add, {"丙", QVariant()});
    db->execute(add, {"丁", "6901234567892"});
    EXPECT_THROW(db->execute(add, {"戊", "6901234567892"}), EngineError);
    EXPECT_EQ(scalar("select 商品名称 from 商品信息 where 条形码=?", {"6901234567892"}), "丁");
}

namespace {

struct VersionCase {
    const char *name;
    int recorded;
    bool mayWrite;
    int stepCount; // the version the program opens
    SchemaCheck expected;
    const char *message; // null: none
};

const VersionCase VersionCases[] = {
    {"CurrentOpens", 1, true, 1, SchemaCheck::Current, nullptr},
    {"CurrentOpensReadOnly", 1, false, 1, SchemaCheck::Current, nullptr},
    {"VersionZeroIsUpgradedToRecordItsVersion", 0, true, 1, SchemaCheck::Older, nullptr},
    {"VersionZeroOpensReadOnlyAsOne", 0, false, 1, SchemaCheck::Current, nullptr},
    {"OlderIsUpgraded", 1, true, 2, SchemaCheck::Older, nullptr},
    {"OlderReadOnlyIsRefused", 1, false, 2, SchemaCheck::OlderReadOnly,
        "信息库文件的版本比程序旧,需要升级,但程序不能写入该文件!"},
    {"VersionZeroReadOnlyBelowTwoIsRefused", 0, false, 2, SchemaCheck::OlderReadOnly,
        "信息库文件的版本比程序旧,需要升级,但程序不能写入该文件!"},
    {"NewerIsRefused", 2, true, 1, SchemaCheck::Newer, "信息库文件的版本比程序新,请升级程序!"},
    {"NewerReadOnlyIsRefused", 2, false, 1, SchemaCheck::Newer, "信息库文件的版本比程序新,请升级程序!"},
};

void PrintTo(const VersionCase &c, std::ostream *os)
{
    *os << c.name;
}

class VersionCheck : public NewDatabase, public ::testing::WithParamInterface<VersionCase> {
protected:
    ScopedRecordingPlatform desktop;
};

} // namespace

TEST_P(VersionCheck, DecidesBeforeAnythingIsWritten)
{
    const VersionCase &c = GetParam();
    db->execute(QStringLiteral("PRAGMA user_version = %1").arg(c.recorded));
    const QByteArray before = test::fileBytes(path);
    const UpgradeSteps steps(c.stepCount, [](Connection &) { ADD_FAILURE() << "no step may run"; });

    EXPECT_EQ(checkSchemaVersion(*db, c.mayWrite, steps), c.expected);
    EXPECT_EQ(test::fileBytes(path), before);
    if (c.message) {
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    } else {
        EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionCheck, ::testing::ValuesIn(VersionCases),
    [](const auto &info) { return std::string(info.param.name); });
