#pragma once

// The shop's schema version. A file keeps it in its header (PRAGMA user_version), a server in the
// comment of the ledger's table; no query and no table list of the shop sees it.

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// The version a shop made by this release records.
inline constexpr int CurrentSchemaVersion = 6;

// steps[i] brings a shop of version i to version i + 1; a list of n steps makes version n.
using UpgradeStep = std::function<void(Connection &)>;
using UpgradeSteps = std::vector<UpgradeStep>;
// This release's steps, CurrentSchemaVersion of them.
const UpgradeSteps &upgradeSteps();

// The file's version. A shop made before the version was recorded (0) has the tables of version 1
// and reads as 1; its first upgrade records the version.
int schemaVersion(Connection &db);

// Runs the steps from the recorded version on and records the version they make, in one
// transaction: all of it or nothing. Throws what a failing step threw.
void upgradeSchema(Connection &db, const UpgradeSteps &steps);

// What opening a shop file finds; a refusal has shown its message through the platform seam.
enum class SchemaCheck {
    Current, // the file opens as it is
    Older, // the file opens once upgradeShopFile has brought it up to date
    Newer, // refused: this program does not know the file's tables
    OlderReadOnly, // refused: the file needs an upgrade that this process may not write
};

// The check of every program that opens a shop file, before anything is written to it; the
// version to open is that of `steps`. Reading nothing but the version, it never writes the file.
SchemaCheck checkSchemaVersion(Connection &db, bool mayWrite, const UpgradeSteps &steps);

// Upgrades a shop file that checkSchemaVersion found older, only once the day's dated copy
// (compactionBackupPath(path, today)) holds the file as it was: a missing or unsound copy is made
// first. False when there is no copy or a step failed: the message was shown and the file's tables
// are as they were.
bool upgradeShopFile(Connection &db, const QString &path, const QDate &today, const UpgradeSteps &steps);

// Upgrades a shop on a database server that checkSchemaVersion found older. The server keeps no
// dated copy of a shop (its own backups do that), and the steps run in one transaction: false
// when a step failed, after its message was shown; the shop's tables are then as they were.
bool upgradeServerShop(Connection &db, const UpgradeSteps &steps);

} // namespace kovra::shop_file
