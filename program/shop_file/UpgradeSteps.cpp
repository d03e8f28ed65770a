#include "UpgradeSteps.h"

#include "Engine.h"

namespace kovra::shop_file {

namespace {

const QString OrphanedPermissionRows
    = QStringLiteral("DELETE FROM 用户权限设置表 WHERE NOT EXISTS (SELECT 用户信息表.用户编号 FROM 用户信息表 WHERE "
                     "用户信息表.用户编号=用户权限设置表.用户编号)");

} // namespace

void removeOrphanedPermissionRows(Connection &db)
{
    db.execute(OrphanedPermissionRows);
}

} // namespace kovra::shop_file
