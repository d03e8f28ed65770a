// The repairs a schema upgrade runs on an older shop, each on the rows it is there for.
#include "shop_file/UpgradeSteps.h"
#include "ShopFixture.h"

using namespace kovra;
using namespace kovra::shop_file;
using kovra::test::ShopFixture;

namespace {

class UpgradeSteps : public ShopFixture { };

TEST_F(UpgradeSteps, PermissionRowsOfDeletedUsersGoAndTheOthersStay)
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

} // namespace
