#include "RawSqlite.h"

#include "Engine.h"
#include "LedgerGenerator.h"
#include "SqliteConnection.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace kovra::bench {

void registerEngineFunctions(sqlite3 *db)
{
    engine::registerFunctions(db);
}

RawSqliteQuery::RawSqliteQuery(const QString &path, const QString &jetSelect, Registrar registerFunctions)
    : m_sql(translateJet(jetSelect).toUtf8())
{
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr), m_db, "open");
    if (registerFunctions)
        registerFunctions(m_db);
}

RawSqliteQuery::~RawSqliteQuery()
{
    sqlite3_close(m_db);
}

std::size_t RawSqliteQuery::run()
{
    m_texts.clear();
    m_rows = 0;
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(m_db, m_sql.constData(), int(m_sql.size()), &stmt, nullptr), m_db, "prepare");
    const int cols = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++m_rows;
        for (int c = 0; c < cols; ++c)
            m_texts.push_back(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)));
    }
    check(rc, m_db, "step");
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(m_texts.data());
    return m_texts.size();
}

void runBaseline(benchmark::State &state, RawSqliteQuery &raw)
{
    std::size_t cells = 0;
    for (auto _ : state)
        cells = raw.run();
    state.counters["cells"] = double(cells);
}

void runPaired(benchmark::State &state, const std::string &name, const std::function<void()> &measured,
    const std::function<void()> &baseline)
{
    std::vector<double> ratios;
    double measuredSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        measured();
        const auto t1 = std::chrono::steady_clock::now();
        baseline();
        const auto t2 = std::chrono::steady_clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        measuredSeconds += a;
        rawSeconds += b;
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters[name + "_ms"] = 1000 * measuredSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

} // namespace kovra::bench
