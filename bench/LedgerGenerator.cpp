#include "LedgerGenerator.h"

#include "Engine.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>

namespace kovra::bench {

namespace {

// About what a ledger row takes in the file, its indexes included.
constexpr qint64 BytesPerLedgerRow = 160;

QByteArray twoDigits(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

} // namespace

QString dataFolder()
{
    const QString folder = QStringLiteral(KOVRA_BENCH_DATA_DIR);
    QDir().mkpath(folder);
    return folder;
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

RawDatabase::RawDatabase(const QString &path)
{
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(db);
}

void RawDatabase::exec(const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

sqlite3_stmt *RawDatabase::prepare(const char *sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    return s;
}

long long RawDatabase::runAll(const char *sql)
{
    sqlite3_stmt *s = prepare(sql);
    long long n = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++n;
    }
    check(rc, db, sql);
    sqlite3_finalize(s);
    return n;
}

void generateLedger(const QString &path, const LedgerShape &shape)
{
    if (shape.ledgerRows > shape.lots && shape.lots <= 0) {
        throw std::invalid_argument("ledger rows after the receipts need lots to refer to");
    }
    shop_file::createShopDatabase(path);
    RawDatabase raw(path);
    // A cache that holds the indexes keeps the random inserts of a 10M ledger from thrashing.
    raw.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-1000000; BEGIN");
    sqlite3_stmt *item
        = raw.prepare("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES (?, '件', ?, ?)");
    for (int i = 1; i <= shape.items; ++i) {
        const QByteArray name = QStringLiteral("商品%1号螺丝").arg(i).toUtf8();
        const QByteArray shortName = QStringLiteral("螺丝%1").arg(i % 977).toUtf8();
        const QByteArray code = QByteArray("nsd") + QByteArray::number(i);
        sqlite3_bind_text(item, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, shortName.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, code.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(item), raw.db, "item");
        sqlite3_reset(item);
    }
    sqlite3_finalize(item);
    raw.exec("INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) VALUES "
             "('供货商', '供货商', -1, 0), ('客户', '客户', 0, -1)");
    sqlite3_stmt *row
        = raw.prepare("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, "
                      "商品编号, 数量, 单价, 作为单价参考, 制单人) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QRandomGenerator random(20240301);
    for (int r = 0; r < shape.ledgerRows; ++r) {
        const bool receipt = r < shape.lots;
        const int lot = receipt ? r + 1 : int(random.bounded(shape.lots)) + 1;
        const int kind = receipt ? 1 : int(random.bounded(2, 5));
        const double quantity = receipt ? 1000 : (kind == 4 ? 1 : -double(random.bounded(1, 6)));
        const bool posted = receipt || random.bounded(10) != 0;
        const QByteArray doc = QByteArray("D") + QByteArray::number(r / 10);
        // Dates and prices vary, so that reading them as text costs what a real ledger costs.
        const QByteArray date
            = "2024-" + twoDigits(r % 12 + 1) + "-" + twoDigits(r % 28 + 1) + " " + twoDigits(r % 24) + ":15:00";
        sqlite3_bind_int(row, 1, lot);
        sqlite3_bind_int(row, 2, posted ? -1 : 0);
        sqlite3_bind_text(row, 3, doc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 4, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 5, kind == 1 || kind == 2 ? 1 : 2);
        sqlite3_bind_int(row, 6, kind);
        sqlite3_bind_int(row, 7, (lot - 1) % shape.items + 1);
        sqlite3_bind_double(row, 8, quantity);
        sqlite3_bind_double(row, 9, (r % 997) / 10.0 + 0.0125);
        sqlite3_bind_int(row, 10, r % 2 ? -1 : 0);
        sqlite3_bind_int(row, 11, r % 3 + 1);
        check(sqlite3_step(row), raw.db, "ledger");
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    raw.exec("COMMIT; ANALYZE");
}

QString ledgerDatabase(const LedgerShape &shape)
{
    static std::set<QString> ready;
    const QString path = QDir(dataFolder()).filePath(QString::fromUtf8(shape.file));
    if (ready.count(path)) {
        return path;
    }
    if (!QFile::exists(path)) {
        generateLedger(path, shape);
    }
    auto db = openDatabase(path);
    shop_file::upgradeSchema(*db, shop_file::upgradeSteps());
    shop_file::rebuildViews(*db);
    db->close();
    ready.insert(path);
    return path;
}

const LedgerShape &scalingShape(long long ledgerRows)
{
    static const LedgerShape shapes[] = {
        {"kovra_bench_ledger_10k_v1.mdb", 200, 1000, 10000},
        {"kovra_bench_ledger_100k_scale_v1.mdb", 2000, 10000, 100000},
        {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000},
        {"kovra_bench_ledger_10m_v1.mdb", 200000, 1000000, 10000000},
    };
    for (const LedgerShape &s : shapes)
        if (s.ledgerRows == ledgerRows)
            return s;
    throw std::invalid_argument("no scaling shape of that size");
}

QString diskShortNote(const LedgerShape &shape, int copies)
{
    const QString path = QDir(dataFolder()).filePath(QString::fromUtf8(shape.file));
    const qint64 size = QFile::exists(path) ? 0 : BytesPerLedgerRow * shape.ledgerRows;
    const qint64 needed = size + BytesPerLedgerRow * shape.ledgerRows * copies;
    const qint64 free = QStorageInfo(dataFolder()).bytesAvailable();
    if (free >= needed)
        return QString();
    return QStringLiteral("skipped: %1 needs %2 MB on the disk, %3 MB free")
        .arg(QString::fromUtf8(shape.file))
        .arg(needed >> 20)
        .arg(free >> 20);
}

} // namespace kovra::bench
