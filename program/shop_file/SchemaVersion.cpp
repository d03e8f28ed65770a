#include "SchemaVersion.h"

#include "Engine.h"
#include "ShopDatabase.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kovra::shop_file {

namespace {

const QString ReadVersionSql = QStringLiteral("PRAGMA user_version");
// A pragma takes no bound value.
const QString RecordVersionSql = QStringLiteral("PRAGMA user_version = %1");

const QString NewerText = QStringLiteral("信息库文件的版本比程序新,请升级程序!");

// Shops made before the version was recorded hold 0.
constexpr int UnrecordedVersion = 0;

int recordedVersion(Connection &db)
{
    auto rs = db.openRecordset(ReadVersionSql);
    const int version = rs->EOF() ? UnrecordedVersion : rs->value(0).toInt();
    rs->Close();
    return version;
}

// 0 to 1: the version is recorded; the indexes came with the release that made version 1 and may
// be missing from a shop made before it.
void recordVersionOne(Connection &db)
{
    for (const QString &statement : splitStatements(shippedData(QStringLiteral("indexes.sql")))) {
        db.execute(statement);
    }
}

void (*const ProgramSteps[])(Connection &) = {recordVersionOne};
static_assert(std::size(ProgramSteps) == CurrentSchemaVersion);

} // namespace

const UpgradeSteps &upgradeSteps()
{
    static const UpgradeSteps steps(std::begin(ProgramSteps), std::end(ProgramSteps));
    return steps;
}

int schemaVersion(Connection &db)
{
    return std::max(recordedVersion(db), 1);
}

void upgradeSchema(Connection &db, const UpgradeSteps &steps)
{
    const int target = static_cast<int>(steps.size());
    Transaction transaction(db);
    const int from = recordedVersion(db);
    // Another program may have upgraded the file since it was checked.
    if (from > target) {
        throw std::runtime_error(NewerText.toStdString());
    }
    if (from == target) {
        return;
    }
    for (int version = from; version < target; ++version) {
        steps[version](db);
    }
    db.execute(RecordVersionSql.arg(target));
    transaction.commit();
}

} // namespace kovra::shop_file
