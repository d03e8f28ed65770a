#pragma once

// The one generator of large shop databases for the benchmarks: a new shop as KovraNewDB makes
// it, filled with items, two partners and a ledger of lots.

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace kovra::bench {

struct LedgerShape {
    const char *file; // its name in the temporary folder; a new shape or generator needs a new name
    int items;
    int lots; // every lot opens with a posted receipt of 1,000
    int ledgerRows; // the rows after the receipts are sales, returns and purchase returns of random lots
};

// Throws std::runtime_error with what and SQLite's message unless rc is OK, DONE or ROW.
void check(int rc, sqlite3 *db, const char *what);

// The file opened with the raw sqlite3 C API, as the baselines and the generator use it.
struct RawDatabase {
    explicit RawDatabase(const QString &path);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    void exec(const char *sql);
    sqlite3_stmt *prepare(const char *sql);
    // Steps through every row; returns the row count.
    long long runAll(const char *sql);

    sqlite3 *db = nullptr;
};

// Makes the database at path (which must not exist yet).
void generateLedger(const QString &path, const LedgerShape &shape);

// The shape's database in the build folder's bench-data, generated when missing and kept for later
// runs (delete it to make it anew). Its views are made again and the file brought to this
// release's schema once per process, so that they are what the engine's translator now writes.
QString ledgerDatabase(const LedgerShape &shape);

// The build folder's bench-data, made when missing: the generated files and the runs' copies.
QString dataFolder();

// The shapes of the scaling runs, one a size: 10k, 100k, 1M and 10M ledger rows, a lot per ten
// rows and an item per fifty. The 1M shape is the one the other benchmarks use.
const LedgerShape &scalingShape(long long ledgerRows);

// Empty when the shape's file is there or the disk has room for it and `copies` copies of it;
// otherwise the note to skip the run with.
QString diskShortNote(const LedgerShape &shape, int copies);

} // namespace kovra::bench
