#include "UpgradeSteps.h"

#include "ShopDatabase.h"
#include "ViewSetup.h"

#include "Engine.h"

#include <stdexcept>

namespace kovra::shop_file {

namespace {

const QString OrphanedPermissionRows
    = QStringLiteral("DELETE FROM 用户权限设置表 WHERE NOT EXISTS (SELECT 用户信息表.用户编号 FROM 用户信息表 WHERE "
                     "用户信息表.用户编号=用户权限设置表.用户编号)");

const QString PriceReferenceQuery = QStringLiteral("往来单价查询");

// The statement of saved_queries.sql that creates the query.
QString shippedCreateStatement(const QString &name)
{
    const QString head = QStringLiteral("Create View ") + name + QStringLiteral(" As ");
    for (const QString &statement : splitStatements(shippedData(QStringLiteral("saved_queries.sql")))) {
        if (statement.startsWith(head, Qt::CaseInsensitive))
            return statement;
    }
    throw std::runtime_error(("saved_queries.sql makes no " + name).toStdString());
}

} // namespace

void removeOrphanedPermissionRows(Connection &db)
{
    db.execute(OrphanedPermissionRows);
}

void recreatePriceReferenceQuery(Connection &db)
{
    const QString create = shippedCreateStatement(PriceReferenceQuery);
    if (viewExists(db, PriceReferenceQuery))
        db.execute(QStringLiteral("Drop View ") + PriceReferenceQuery);
    db.execute(create);
    db.openRecordset(QStringLiteral("select * from ") + PriceReferenceQuery + QStringLiteral(" where 1=2"))->Close();
}

void repairPermissionsAndPriceReference(Connection &db)
{
    removeOrphanedPermissionRows(db);
    recreatePriceReferenceQuery(db);
}

} // namespace kovra::shop_file
