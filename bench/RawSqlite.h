#pragma once

// The baseline of the refresh benchmarks: the SQLite statement the translator makes of a Jet SELECT,
// run through the raw sqlite3 C API on a connection of its own, every value of every row copied to
// text; and the loop that times a refresh and that baseline in turn.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace benchmark {
class State;
namespace internal {
class Benchmark;
}
} // namespace benchmark

namespace kovra::bench {

// The engine's own functions, so that the baseline runs the views as the engine does.
void registerEngineFunctions(sqlite3 *db);

class RawSqliteQuery {
public:
    using Registrar = void (*)(sqlite3 *);
    // Opens path read-only and lets registerFunctions add what the statement calls.
    RawSqliteQuery(
        const QString &path, const QString &jetSelect, Registrar registerFunctions = registerEngineFunctions);
    ~RawSqliteQuery();
    RawSqliteQuery(const RawSqliteQuery &) = delete;
    RawSqliteQuery &operator=(const RawSqliteQuery &) = delete;

    // Prepares, steps and copies; returns the number of values copied.
    std::size_t run();
    // From now on copies only the columns of these names, as a grid that shows only them reads them.
    void onlyColumns(const QStringList &names);
    // How many rows the last run stepped through.
    std::size_t rows() const { return m_rows; }
    const QByteArray &sql() const { return m_sql; }

private:
    QByteArray m_sql;
    sqlite3 *m_db = nullptr;
    std::vector<QString> m_texts;
    std::vector<int> m_columns; // empty: every column
    std::size_t m_rows = 0;
};

// The sizes of the scaling runs (10k, 100k, 1M and 10M ledger rows) as the benchmark's argument,
// in milliseconds of real time: Apply(scalingSizes)->Iterations(n).
void scalingSizes(benchmark::internal::Benchmark *b);

// Skips the run with a note when the disk has no room for the scaling shape of state.range(0)
// ledger rows and `copies` copies of it; true when skipped.
bool skipWhenDiskShort(benchmark::State &state, int copies);

// Times the baseline alone; the counter "cells" is how many values it copied.
void runBaseline(benchmark::State &state, RawSqliteQuery &raw);

// The middle of the figures (the upper one of an even count); 0 for none.
double median(std::vector<double> v);

// Calls measured and baseline one after the other in every iteration, the one first in one
// iteration second in the next, so that both meet the same machine load and the same caches; tidy,
// when given, runs untimed after each of them. The first iteration (cold caches, statements not
// yet prepared) is reported beside the steady ones: "first_<name>_ms", "first_raw_ms" and
// "first_ratio"; "<name>_ms" and "raw_ms" are the medians of the later iterations and "ratio" the
// median of their per-iteration ratios, the figure to report.
// `prepare`, when given, runs untimed before each run of measured.
void runPaired(benchmark::State &state, const std::string &name, const std::function<void()> &measured,
    const std::function<void()> &baseline, const std::function<void()> &tidy = {},
    const std::function<void()> &prepare = {});

} // namespace kovra::bench
