#pragma once

// The shop file's schema version. It is kept in the file's header (PRAGMA user_version), where no
// query and no table list of the shop sees it.

#include <functional>
#include <vector>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// The version a shop made by this release records.
inline constexpr int CurrentSchemaVersion = 1;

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

} // namespace kovra::shop_file
