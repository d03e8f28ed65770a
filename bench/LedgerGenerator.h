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

// The shape's database in the temporary folder, generated when missing and kept for later runs
// (delete it to make it anew). Its views are made again once per process, so that they are what
// the engine's translator now writes.
QString ledgerDatabase(const LedgerShape &shape);

} // namespace kovra::bench
