#include "SchemaVersion.h"

#include "Engine.h"
#include "Platform.h"
#include "ShopDatabase.h"
#include "UpgradeSteps.h"
#include "shell/DailyCompaction.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kovra::shop_file {

namespace {

const QString ReadVersionSql = QStringLiteral("PRAGMA user_version");
// A pragma takes no bound value.
const QString RecordVersionSql = QStringLiteral("PRAGMA user_version = %1");
// A server has no such header: the version is the comment of the ledger's table, which every shop
// has from its first version on, which no upgrade makes anew, and which changes with the
// transaction that writes it. No query and no table list of the shop sees it.
const QString ServerReadVersionSql = QStringLiteral("select obj_description(to_regclass('流水清单'), 'pg_class')");
// A comment takes no bound value either.
const QString ServerRecordVersionSql = QStringLiteral("COMMENT ON TABLE 流水清单 IS '%1'");

const QString NewerText = QStringLiteral("信息库文件的版本比程序新,请升级程序!");
const QString OlderReadOnlyText = QStringLiteral("信息库文件的版本比程序旧,需要升级,但程序不能写入该文件!");
const QString NoCopyText = QStringLiteral("无法备份信息库文件,未进行升级!");
const QString UpgradeFailedText = QStringLiteral("信息库文件升级失败,文件保持原样!");
const QString LineBreak = QStringLiteral("\r\n");

// Shops made before the version was recorded hold 0.
constexpr int UnrecordedVersion = 0;

// A shop of version 0 has the tables of version 1: only the record of its version is missing.
int versionOf(int recorded)
{
    return std::max(recorded, 1);
}

int recordedVersion(Connection &db)
{
    auto rs = db.openRecordset(db.onServer() ? ServerReadVersionSql : ReadVersionSql);
    // No comment: a shop whose version was never recorded.
    const int version = rs->EOF() || rs->value(0).isNull() ? UnrecordedVersion : rs->value(0).toInt();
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

void refuse(const QString &message)
{
    platform().messageBox(message, MsgButtons::Ok, MsgIcon::Critical);
}

// false when a step failed: its message was shown.
bool upgradeShowingFailure(Connection &db, const UpgradeSteps &steps);

void (*const ProgramSteps[])(Connection &) = {recordVersionOne, repairPermissionsAndPriceReference, addBackupPermission,
    indexKindsAndLots, addItemBarcode, keyDocumentLines};
static_assert(std::size(ProgramSteps) == CurrentSchemaVersion);

} // namespace

const UpgradeSteps &upgradeSteps()
{
    static const UpgradeSteps steps(std::begin(ProgramSteps), std::end(ProgramSteps));
    return steps;
}

int schemaVersion(Connection &db)
{
    return versionOf(recordedVersion(db));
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
    db.execute((db.onServer() ? ServerRecordVersionSql : RecordVersionSql).arg(target));
    transaction.commit();
}

namespace {

bool upgradeShowingFailure(Connection &db, const UpgradeSteps &steps)
{
    try {
        upgradeSchema(db, steps);
    } catch (const std::exception &e) {
        refuse(UpgradeFailedText + LineBreak + describeError(e));
        return false;
    }
    return true;
}

} // namespace

SchemaCheck checkSchemaVersion(Connection &db, bool mayWrite, const UpgradeSteps &steps)
{
    const int target = static_cast<int>(steps.size());
    const int recorded = recordedVersion(db);
    const int version = versionOf(recorded);
    if (version > target) {
        refuse(NewerText);
        return SchemaCheck::Newer;
    }
    if (recorded >= target) {
        return SchemaCheck::Current;
    }
    if (!mayWrite) {
        if (version >= target) {
            return SchemaCheck::Current;
        }
        refuse(OlderReadOnlyText);
        return SchemaCheck::OlderReadOnly;
    }
    return SchemaCheck::Older;
}

bool upgradeServerShop(Connection &db, const UpgradeSteps &steps)
{
    return upgradeShowingFailure(db, steps);
}

bool upgradeShopFile(Connection &db, const QString &path, const QDate &today, const UpgradeSteps &steps)
{
    const QString copy = compactionBackupPath(path, today);
    if (!QFileInfo(copy).isFile() || !databaseFileIsSound(copy)) {
        try {
            writeCheckedCopy(db, path, copy);
        } catch (const std::exception &e) {
            refuse(NoCopyText + LineBreak + describeError(e));
            return false;
        }
    }
    return upgradeShowingFailure(db, steps);
}

} // namespace kovra::shop_file
