// What a new database holds, and the schema version it records.
#include "ShopFixture.h"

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
    EXPECT_EQ(schemaVersion(*db), CurrentSchemaVersion);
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
    EXPECT_EQ(children, expected); // in the order of the permission table, each once
    EXPECT_EQ(scalar("select count(*) from 权限名称表 where 权限编号<1 or 权限编号>100"), "0");
}

TEST_F(NewDatabase, RefusesToOverwriteAFile)
{
    db->close();
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_THROW(createShopDatabase(path), std::runtime_error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    db.reset();
}

TEST_F(NewDatabase, UpgradeBringsAnOlderDatabaseToTheCurrentVersion)
{
    db->execute("DROP TABLE 数据库版本");
    db->execute("DROP INDEX 流水清单_流水号");
    ASSERT_EQ(schemaVersion(*db), 0);

    upgradeSchema(*db);
    EXPECT_EQ(schemaVersion(*db), CurrentSchemaVersion);
    EXPECT_EQ(scalar("select count(*) from 数据库版本"), "1");
    EXPECT_EQ(scalar("select count(*) from sqlite_master where type='index' and name='流水清单_流水号'"), "1");
}

TEST_F(NewDatabase, ANewerDatabaseIsLeftAlone)
{
    db->execute("UPDATE 数据库版本 SET 版本号 = 99");
    EXPECT_THROW(upgradeSchema(*db), std::runtime_error);
    EXPECT_EQ(schemaVersion(*db), 99);
}
