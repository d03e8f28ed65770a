// The repairs a schema upgrade runs on an older shop, each on the rows it is there for; those that
// a shop on a database server may need as well on both backends.
#include "shop_file/UpgradeSteps.h"
#include "ShopFixture.h"
#include "shop_file/SchemaVersion.h"

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ShopFixture;

namespace {

class UpgradeSteps : public ShopFixture { };

class UpgradeStepsOnBoth : public test::BackendShopFixture<test::Backend> { };
KOVRA_ON_BOTH_BACKENDS(UpgradeStepsOnBoth);

TEST_P(UpgradeStepsOnBoth, PermissionRowsOfDeletedUsersGoAndTheOthersStay)
{
    db->execute("INSERT INTO 用户信息表 (用户编号, 用户姓名) VALUES (2, '王芳')");
    for (const auto &[user, power] : {std::pair {1, 72}, {2, 72}, {2, 25}, {3, 72}, {3, 26}, {7, 1}})
        db->execute("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (?, ?, -1)", {user, power});
    removeOrphanedPermissionRows(*db);
    EXPECT_EQ(rows("select 用户编号, 权限编号 from 用户权限设置表 order by 用户编号, 权限编号"),
        (std::vector<QStringList> {{"1", "72"}, {"2", "25"}, {"2", "72"}}));
    // Run again on a repaired shop it changes nothing.
    removeOrphanedPermissionRows(*db);
    EXPECT_EQ(scalar("select count(*) from 用户权限设置表"), "3");
}

// A shop of an older release holds the query without the kind of reference: the program's
// lookup, which asks for the kind, fails there until the query is made anew.
TEST_P(UpgradeStepsOnBoth, ThePriceReferenceQueryIsMadeAnewWithItsKind)
{
    db->execute("Drop View 往来单价查询");
    db->execute("Create View 往来单价查询 As SELECT 往来单位, 商品编号, 单价 FROM 流水清单");
    db->execute("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价, "
                "作为单价参考) VALUES (1, -1, 'D', '2024-03-01 10:00:00', 2, 3, 1, -1, 9, -1)");
    const QString lookup = "SELECT 单价 from 往来单价查询 where 往来单位=2 and 商品编号=1 and 单据属性=3";
    EXPECT_THROW(rows(lookup), EngineError);
    recreatePriceReferenceQuery(*db);
    EXPECT_EQ(rows(lookup), (std::vector<QStringList> {{"9"}}));
    EXPECT_EQ(columns("往来单价查询"), (QStringList {"往来单位", "商品编号", "单价", "单据属性"}));
    // The same as a new shop's.
    const auto made = viewDefinitions();
    recreatePriceReferenceQuery(*db);
    EXPECT_EQ(viewDefinitions(), made);
}

// A shop of an older release lacks the row of "备份与恢复"; one whose owner used the number keeps his.
TEST_P(UpgradeStepsOnBoth, TheBackupPermissionIsNamedOnceAndAnOwnersRowStays)
{
    const QString row = "select 权限名称, 作为母权限, 母权限, 权限顺序 from 权限名称表 where 权限编号=84";
    const std::vector<QStringList> named {{"备份与恢复", "False", "83", "3"}};
    EXPECT_EQ(rows(row), named) << "a new shop has it";
    db->execute("DELETE FROM 权限名称表 WHERE 权限编号=84");
    addBackupPermission(*db);
    EXPECT_EQ(rows(row), named);
    addBackupPermission(*db);
    EXPECT_EQ(rows(row), named);

    db->execute("UPDATE 权限名称表 SET 权限名称='盘点' WHERE 权限编号=84");
    addBackupPermission(*db);
    EXPECT_EQ(rows(row), (std::vector<QStringList> {{"盘点", "False", "83", "3"}}));
}

// The query as the release before kept it: the latest reference of any kind.
const QString OlderPriceReferenceQuery = QStringLiteral(
    "Create View 往来单价查询 As SELECT 流水清单.往来单位, 流水清单.商品编号, 流水清单.单价 FROM 流水清单 WHERE "
    "流水清单.作为单价参考=True AND 流水清单.是否上账=True AND NOT EXISTS (SELECT 较新.编号 FROM 流水清单 AS 较新 "
    "WHERE 较新.往来单位=流水清单.往来单位 AND 较新.商品编号=流水清单.商品编号 AND 较新.作为单价参考=True AND "
    "较新.是否上账=True AND (较新.日期>流水清单.日期 OR (较新.日期=流水清单.日期 AND 较新.编号>流水清单.编号)))");

// A shop of version 1 as the older release left it, with the permission rows of a deleted user,
// upgrades to what a new shop holds.
TEST_F(UpgradeSteps, AShopOfVersionOneUpgradesToWhatANewShopHolds)
{
    const QString everything = QStringLiteral("select type, name, sql from sqlite_master order by name");
    const std::vector<QStringList> newShop = rows(everything);
    const QString permissionNames = QStringLiteral("select * from 权限名称表 order by 权限编号");
    const std::vector<QStringList> newNames = rows(permissionNames);
    db->execute("PRAGMA user_version = 1");
    db->execute("DELETE FROM 权限名称表 WHERE 权限编号=84");
    db->execute("Drop View 往来单价查询");
    db->execute(OlderPriceReferenceQuery);
    for (const auto &[user, power] : {std::pair {1, 72}, {4, 72}, {4, 25}})
        db->execute("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (?, ?, -1)", {user, power});
    ASSERT_NE(rows(everything), newShop);

    upgradeSchema(*db, upgradeSteps());
    EXPECT_EQ(schemaVersion(*db), CurrentSchemaVersion);
    EXPECT_EQ(rows(everything), newShop);
    EXPECT_EQ(rows(permissionNames), newNames);
    EXPECT_EQ(rows("select 用户编号, 权限编号 from 用户权限设置表"), (std::vector<QStringList> {{"1", "72"}}));
}

} // namespace
