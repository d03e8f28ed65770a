#pragma once

// A shop database as it ships: the tables, the code tables, the pinyin table, the saved queries,
// the ten views and the schema version, made in one go.

#include "ViewBuilder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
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

// The saved queries the program reads but KovraPrep does not rebuild, and how to make them: those
// that read none of the ten views (rebuildViews makes the others).
QStringList savedQueryNames();
void createSavedQueries(Connection &db);
// The statement of saved_queries.sql that makes the named query; std::runtime_error when none does.
QString savedQueryStatement(const QString &name);
// Drops the ten views and the saved queries, those that exist, readers before what they read.
void dropShopViews(Connection &db);

// Replaces the ten views on this connection, fitted to the tables' columns as they now are, and the
// saved queries that read them, in one transaction.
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

// The refusal to make a shop where one is.
class ShopExists : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes a shop on a database server, in the schema the connection works in (the first of its
// search path): the same tables, code tables, WINPY, saved queries, views, indexes and schema
// version as a new file's, from the same data files, with the server's functions
// (installServerFunctions); all in one transaction, so that a failure leaves nothing behind.
// Refuses a schema that holds a shop already (ShopExists).
void createServerShop(Connection &server);
void createServerShop(Connection &server, const std::vector<std::function<void(Connection &)>> &steps);

// Opens the shop on a server (a libpq connection string) as openShopFile opens a file; the
// password, when given, travels apart from the string (openServerDatabase).
std::unique_ptr<Connection> openServerShop(const QString &connectionString, const QString &password = {});

} // namespace kovra::shop_file
