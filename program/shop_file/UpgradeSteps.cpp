#include "UpgradeSteps.h"

#include "ShopDatabase.h"
#include "ViewSetup.h"

#include "Engine.h"

namespace kovra::shop_file {

namespace {

const QString OrphanedPermissionRows
    = QStringLiteral("DELETE FROM 用户权限设置表 WHERE NOT EXISTS (SELECT 用户信息表.用户编号 FROM 用户信息表 WHERE "
                     "用户信息表.用户编号=用户权限设置表.用户编号)");

const QString PriceReferenceQuery = QStringLiteral("往来单价查询");

const QString BackupPermissionCountSql = QStringLiteral("select count(*) from 权限名称表 where 权限编号=84");
const QString AddBackupPermissionSql = QStringLiteral("INSERT INTO 权限名称表 (权限编号, 权限名称, 作为母权限, 母权限, "
                                                      "权限顺序) VALUES (84, '备份与恢复', False, 83, 3)");

const QString KindNumberIndexSql = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS 流水清单_单据属性_单据编号 ON 流水清单 (单据属性, 单据编号, 是否上账, 是否作废)");
const QString KindLotIndexSql
    = QStringLiteral("CREATE INDEX IF NOT EXISTS 流水清单_单据属性_流水号 ON 流水清单 (单据属性, 流水号)");

} // namespace

void removeOrphanedPermissionRows(Connection &db)
{
    db.execute(OrphanedPermissionRows);
}

void recreatePriceReferenceQuery(Connection &db)
{
    const QString create = savedQueryStatement(PriceReferenceQuery);
    if (viewExists(db, PriceReferenceQuery))
        db.execute(QStringLiteral("Drop View ") + PriceReferenceQuery);
    db.execute(create);
    db.openRecordset(QStringLiteral("select * from ") + PriceReferenceQuery + QStringLiteral(" where 1=2"))->Close();
}

// An item carries the code its barcode says (条形码), one item to a code; the views list it
// beside the item's other columns. A new shop has the column from its tables' script and takes the
// index here.
void addItemBarcode(Connection &db)
{
    // An owner may have added the column as one of his own already; its codes are kept.
    auto columns = db.openRecordset(QStringLiteral("select * from 商品信息 where 1=2"));
    const bool present = columns->fieldIndex(QStringLiteral("条形码")) >= 0;
    const bool mnemonic = columns->fieldIndex(QStringLiteral("商品助记码")) >= 0;
    columns->Close();
    // A file without the views has none to refit; KovraPrep makes them.
    const bool views = viewExists(db, viewNames().front());
    if (!present && mnemonic) {
        // The editor offers the columns before the first mnemonic one: the barcode takes the
        // mnemonic's place and the mnemonic moves behind it, every row keeping its texts. A
        // renamed column is renamed in the views too, which the shop's views do not all bear:
        // they are made anew.
        dropShopViews(db);
        db.execute(QStringLiteral("ALTER TABLE 商品信息 RENAME COLUMN 商品助记码 TO 条形码"));
        db.execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 商品助记码 TEXT COLLATE NOCASE"));
        db.execute(QStringLiteral("UPDATE 商品信息 SET 商品助记码=条形码, 条形码=Null"));
        if (views)
            createSavedQueries(db);
    } else if (!present) {
        db.execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 条形码 TEXT COLLATE NOCASE"));
    }
    db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 商品信息_条形码 ON 商品信息 (条形码) WHERE 条形码 IS "
                              "NOT NULL AND 条形码 <> ''"));
    if (views)
        rebuildViews(db);
}

void keyDocumentLines(Connection &db)
{
    // A file without the views has none to refit; KovraPrep makes them.
    if (viewExists(db, viewNames().front()))
        rebuildViews(db);
}

void repairPermissionsAndPriceReference(Connection &db)
{
    removeOrphanedPermissionRows(db);
    recreatePriceReferenceQuery(db);
}

void addBackupPermission(Connection &db)
{
    auto rs = db.openRecordset(BackupPermissionCountSql);
    const bool present = !rs->EOF() && rs->value(0).toInt() > 0;
    rs->Close();
    if (!present)
        db.execute(AddBackupPermissionSql);
}

void indexKindsAndLots(Connection &db)
{
    db.execute(KindNumberIndexSql);
    db.execute(KindLotIndexSql);
}

} // namespace kovra::shop_file
