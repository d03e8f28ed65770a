#pragma once

// A shop database as it ships: the tables, the code tables, the pinyin table, the saved queries,
// the ten views and the schema version, made in one go.

#include "ViewBuilder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// A data file shipped inside the tools (from data/): schema.sql, code_tables.sql, indexes.sql,
// saved_queries.sql, winpy.tsv. Throws std::runtime_error when it is missing.
QString shippedData(const QString &fileName);

// The statements of a script: "--" comment lines dropped, split at a ";" that ends a line.
QStringList splitStatements(const QString &script);

// Fills WINPY from the tab-separated table (header line, then Asc, id, ...). Returns the rows added.
int loadWinpy(Connection &db, const QString &tsv);

// The saved queries the program reads but KovraPrep does not rebuild, and how to make them.
QStringList savedQueryNames();
void createSavedQueries(Connection &db);

// Replaces the ten views on this connection, fitted to the tables' columns as they now are.
void rebuildViews(Connection &db);

// Makes a new database file at path: tables, code tables, WINPY, saved queries, the ten views,
// indexes and the schema version, with user 1 "管理员" and an empty password. Refuses an existing
// file (std::runtime_error); on any failure the half-made file is removed and the error rethrown.
void createShopDatabase(const QString &path);

// The same with the upgrade steps of an earlier release: a shop as that release made it.
void createShopDatabase(const QString &path, const std::vector<std::function<void(Connection &)>> &steps);
// How many of a shop's main tables a database file holds.
inline const QString ShopTablesQuery = QStringLiteral(
    "select count(*) from sqlite_master where type='table' and name in ('用户信息表', '商品信息', '流水清单')");

// Opens the shop file at `path` as the start-ups do: a file that opens but holds none of a shop's
// main tables (an empty file, another program's database) fails as an unreadable file does, with
// ErrGenericFailure.
std::unique_ptr<Connection> openShopFile(const QString &path);

} // namespace kovra::shop_file
