#pragma once

// Repairs that bring a shop made or used by an older release to what this one keeps. Each is a
// plain function on the connection, run inside the schema upgrade's transaction; none commits.

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// Deletes the permission rows of user numbers that 用户信息表 no longer holds. Older releases
// left them behind when a user was deleted, and the next user given that number inherited them.
void removeOrphanedPermissionRows(Connection &db);

// Replaces the saved query 往来单价查询 by the one a new shop gets from saved_queries.sql: the
// reference prices apart per kind (purchases, sales), so that a sale is not preset with a
// purchase price. Throws EngineError when the new query cannot be read.
void recreatePriceReferenceQuery(Connection &db);

// The schema upgrade that runs both repairs above, each of which leaves a repaired shop as it is.
void repairPermissionsAndPriceReference(Connection &db);

// The schema upgrade that names permission 84, "备份与恢复" in the group "系统", as a new shop has
// it from code_tables.sql. A row the owner already put under that number stays as it is.
void addBackupPermission(Connection &db);

// The schema upgrade that adds the indexes by which the number list and the lots' cost source
// read only what they need: the number list groups a kind's rows by number and flags; the cost
// source (流水号成本来源查询) looks for a later receipt of the same lot, a seek instead of a walk
// over every row of the lot, twice for each lot listed.
void indexKindsAndLots(Connection &db);

// The schema upgrade that gives items a barcode (条形码, unique where one is given) before their
// combined mnemonic, keeping every row's texts, and refits the shop's views to it.
void addItemBarcode(Connection &db);

// The schema upgrade that gives the document view (交易单据查询) the ledger's autonumber as its
// last column, by which a document's lines are read back in the order they were saved: a server
// keeps no order of its own once the rows were rewritten.
void keyDocumentLines(Connection &db);

} // namespace kovra::shop_file
