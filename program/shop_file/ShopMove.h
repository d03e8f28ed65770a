#pragma once

// Moving a shop from its file to a database server, for several counters: every table with its
// rows, the autonumbers going on above the copied ones, the schema version; checked by the row
// count and the sums of every table before it is kept.

#include <QString>

#include <functional>
#include <stdexcept>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// Why a move was refused or undone; nothing of it is left on the server.
struct MoveRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Told each table as its rows are copied: the name, the rows copied so far of the whole.
using MoveProgress = std::function<void(const QString &table, qint64 done, qint64 total)>;

// Copies the shop file at `file` into the server database (the schema) `server` works in, which
// must hold no table yet: a new shop is made there (createServerShop), its code tables' rows are
// replaced by the file's, every table of the file is copied (a table or a column the file has
// beyond a new shop's is made on the server), each autonumber goes on above its highest copied
// value, and the views are fitted to the columns. All in one transaction, kept only when every
// table has as many rows and the same sums of its numeric columns on both. A file that needs an
// upgrade, a target with tables, or a difference throws MoveRefused.
void moveShopToServer(const QString &file, Connection &server, const MoveProgress &progress = {});

} // namespace kovra::shop_file
