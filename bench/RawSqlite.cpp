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
    std::vector<int> columns = m_columns;
    if (columns.empty())
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            columns.push_back(c);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++m_rows;
        for (int c : columns)
            m_texts.push_back(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)));
    }
    check(rc, m_db, "step");
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(m_texts.data());
    return m_texts.size();
}

void RawSqliteQuery::onlyColumns(const QStringList &names)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(m_db, m_sql.constData(), int(m_sql.size()), &stmt, nullptr), m_db, "prepare");
    m_columns.clear();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        if (names.contains(QString::fromUtf8(sqlite3_column_name(stmt, c))))
            m_columns.push_back(c);
    sqlite3_finalize(stmt);
}

void scalingSizes(benchmark::internal::Benchmark *b)
{
    for (long long rows : {10000LL, 100000LL, 1000000LL, 10000000LL})
        b->Arg(rows);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

bool skipWhenDiskShort(benchmark::State &state, int copies)
{
    const QString note = diskShortNote(scalingShape(state.range(0)), copies);
    if (note.isEmpty())
        return false;
    state.SkipWithError(note.toStdString().c_str());
    return true;
}

void runBaseline(benchmark::State &state, RawSqliteQuery &raw)
{
    std::size_t cells = 0;
    for (auto _ : state)
        cells = raw.run();
    state.counters["cells"] = double(cells);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runPaired(benchmark::State &state, const std::string &name, const std::function<void()> &measured,
    const std::function<void()> &baseline, const std::function<void()> &tidy, const std::function<void()> &prepare)
{
    std::vector<double> program, raw, ratios;
    auto timed = [&](const std::function<void()> &f) {
        if (prepare && &f == &measured) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        if (tidy) {
            state.PauseTiming();
            tidy();
            state.ResumeTiming();
        }
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    bool measuredFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (measuredFirst) {
            a = timed(measured);
            b = timed(baseline);
        } else {
            b = timed(baseline);
            a = timed(measured);
        }
        measuredFirst = !measuredFirst;
        program.push_back(a);
        raw.push_back(b);
        ratios.push_back(a / b);
    }
    if (program.empty())
        return;
    state.counters["first_" + name + "_ms"] = program.front();
    state.counters["first_raw_ms"] = raw.front();
    state.counters["first_ratio"] = ratios.front();
    const auto steady
        = [](const std::vector<double> &v) { return v.size() > 1 ? std::vector<double>(v.begin() + 1, v.end()) : v; };
    state.counters[name + "_ms"] = median(steady(program));
    state.counters["raw_ms"] = median(steady(raw));
    state.counters["ratio"] = median(steady(ratios));
}

} // namespace kovra::bench
