#pragma once

// The one generator of large shop databases for the benchmarks: a new shop as KovraNewDB makes
// it, filled with items, two partners and a ledger of lots.

#include <QString>

namespace kovra::bench {

struct LedgerShape {
    const char *file; // its name in the temporary folder; a new shape or generator needs a new name
    int items;
    int lots;       // every lot opens with a posted receipt of 1,000
    int ledgerRows; // the rows after the receipts are sales, returns and purchase returns of random lots
};

// Makes the database at path (which must not exist yet).
void generateLedger(const QString &path, const LedgerShape &shape);

// The shape's database in the temporary folder, generated when missing and kept for later runs
// (delete it to make it anew). Its views are made again once per process, so that they are what
// the engine's translator now writes.
QString ledgerDatabase(const LedgerShape &shape);

} // namespace kovra::bench
