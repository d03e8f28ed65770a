// One refresh of a filter grid (the host's SELECT, loading in shadow mode, colouring, redraw)
// beside the raw sqlite3 C API running the same SELECT and copying every value to text.
//
//   BM_FilterGridRefresh_Stock   the stock view 库存数量_商品信息 over a 1,000,000-row ledger
//   BM_RawSqliteToText_Stock     baseline: the same SELECT, stepped with sqlite3
//   BM_FilterGridRefresh_Items   商品信息 with 100,000 items
//   BM_RawSqliteToText_Items     baseline
//   BM_RefreshVsRaw_*            both in turn in every iteration; "ratio" is what the figure is
//   BM_EngineOpen_*              where the time goes: the engine opening the same SELECT alone
//
// Two databases are generated once into the temporary folder and kept for later runs (delete them
// to make them anew): the ledger one with 20,000 items, 100,000 lots and 1,000,000 ledger rows (the
// views benchmark uses it too), and the items one with 100,000 items.
#include "CPublic.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterMC.h"
#include "LedgerGenerator.h"
#include "LibStrings.h"
#include "QtPlatform.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kovra;

namespace {

using kovra::bench::LedgerShape;
constexpr LedgerShape StockShape {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
constexpr LedgerShape ItemsShape {"kovra_bench_items_100k_v1.mdb", 100000, 0, 0};

const QString StockSelect = QStringLiteral("select * from 库存数量_商品信息 where 1=1 ");
const QString StockOrder = QStringLiteral(" ORDER BY 商品编号 ");
const QString ItemsSelect = QStringLiteral("select * from 商品信息 where 1=1 ");
const QString ItemsOrder = QStringLiteral(" ORDER BY 商品编号 ");

// No message may interrupt a measured refresh: one that comes up ends the run with its text.
class BenchPlatform : public kovra::QtPlatform {
public:
    int systemLanguageId() override { return kovra::LangSimplifiedChinese; }
    kovra::MsgAnswer messageBox(const QString &text, kovra::MsgButtons, kovra::MsgIcon, const QString &) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", text.toLocal8Bit().constData());
        std::abort();
    }
};

using kovra::bench::check;

QString benchDatabase(const LedgerShape &shape)
{
    return kovra::bench::ledgerDatabase(shape);
}

struct Library {
    Library()
    {
        kovra::setPlatform(&platform);
        kovra::reloadLibStrings();
    }
    BenchPlatform platform;
};

Library &library()
{
    static Library lib;
    return lib;
}

// A list screen: the host's SELECT with the quick-filter addition, the grid in shadow mode.
class FilterGridScreen {
public:
    FilterGridScreen(const LedgerShape &shape, const QString &select, const QString &order)
        : m_db((library(), kovra::openDatabase(benchDatabase(shape))))
        , m_select(select)
        , m_order(order)
    {
        m_pub.setCdb(m_db.get());
        m_fmc.resize(900, 600);
        QObject::connect(
            &m_fmc, qOverload<>(&kovra::FilterMC::Load), &m_fmc, [this] { m_fmc.MC()->SetShadowMode(true); });
        QObject::connect(
            &m_fmc, &kovra::FilterMC::GetMCTitleAndTpye, &m_fmc,
            [this](QString &Openstr, int &) { Openstr = m_select + QStringLiteral(" and 1=2"); }, Qt::DirectConnection);
        QObject::connect(
            &m_fmc, qOverload<QString &>(&kovra::FilterMC::RefreshMC), &m_fmc,
            [this](QString &Openstr) {
                Openstr = m_select + kovra::ClsKovraCellExt().MakeOpenstr(m_fmc, m_fmc.MC()->GetCols()) + m_order;
            },
            Qt::DirectConnection);
        m_fmc.Load(false);
    }
    ~FilterGridScreen() { m_pub.setCdb(nullptr); }

    int refresh()
    {
        m_fmc.RefreshMC();
        return m_fmc.MC()->GetRows();
    }

private:
    std::unique_ptr<kovra::Connection> m_db;
    QString m_select;
    QString m_order;
    CPublic m_pub;
    kovra::FilterMC m_fmc;
};

void runFilterGrid(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    FilterGridScreen screen(shape, select, order);
    int rows = 0;
    for (auto _ : state) {
        rows = screen.refresh();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The engine's exact sum, as a plain sum of doubles: enough for the baseline to run the view.
void plainSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *sum = static_cast<double *>(sqlite3_aggregate_context(ctx, sizeof(double)));
    if (sum && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        *sum += sqlite3_value_double(argv[0]);
}

void plainSumFinal(sqlite3_context *ctx)
{
    auto *sum = static_cast<double *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_double(ctx, sum ? *sum : 0.0);
}

// The baseline: the same SELECT through the raw sqlite3 C API, every value copied to text.
class RawQuery {
public:
    RawQuery(const LedgerShape &shape, const QString &select, const QString &order)
        : m_sql((library(), kovra::translateJet(select + order).toUtf8()))
    {
        check(
            sqlite3_open_v2(QFile::encodeName(benchDatabase(shape)).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr),
            m_db, "open");
        sqlite3_create_function(m_db, "jet_sum", 1, SQLITE_UTF8, nullptr, nullptr, plainSumStep, plainSumFinal);
    }
    ~RawQuery() { sqlite3_close(m_db); }

    std::size_t run()
    {
        m_texts.clear();
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, m_sql.constData(), int(m_sql.size()), &stmt, nullptr), m_db, "prepare");
        const int cols = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c)
                m_texts.push_back(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)));
        }
        check(rc, m_db, "step");
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(m_texts.data());
        return m_texts.size();
    }

private:
    QByteArray m_sql;
    sqlite3 *m_db = nullptr;
    std::vector<QString> m_texts;
};

void runRaw(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    RawQuery raw(shape, select, order);
    std::size_t cells = 0;
    for (auto _ : state)
        cells = raw.run();
    state.counters["cells"] = double(cells);
}

// Refresh and baseline one after the other in every iteration, so that both meet the same machine
// load; "ratio" is the median of the per-iteration ratios.
void runPaired(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    FilterGridScreen screen(shape, select, order);
    RawQuery raw(shape, select, order);
    std::vector<double> ratios;
    double refreshSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(screen.refresh());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw.run());
        const auto t2 = std::chrono::steady_clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        refreshSeconds += a;
        rawSeconds += b;
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["refresh_ms"] = 1000 * refreshSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

void runEngineOpen(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    library();
    auto db = kovra::openDatabase(benchDatabase(shape));
    for (auto _ : state) {
        auto rs = db->openRecordset(select + order);
        benchmark::DoNotOptimize(rs->RecordCount());
    }
}

void BM_EngineOpen_Stock(benchmark::State &state)
{
    runEngineOpen(state, StockShape, StockSelect, StockOrder);
}
void BM_EngineOpen_Items(benchmark::State &state)
{
    runEngineOpen(state, ItemsShape, ItemsSelect, ItemsOrder);
}

void BM_FilterGridRefresh_Stock(benchmark::State &state)
{
    runFilterGrid(state, StockShape, StockSelect, StockOrder);
}
void BM_RawSqliteToText_Stock(benchmark::State &state)
{
    runRaw(state, StockShape, StockSelect, StockOrder);
}
void BM_RefreshVsRaw_Stock(benchmark::State &state)
{
    runPaired(state, StockShape, StockSelect, StockOrder);
}
void BM_RefreshVsRaw_Items(benchmark::State &state)
{
    runPaired(state, ItemsShape, ItemsSelect, ItemsOrder);
}
void BM_FilterGridRefresh_Items(benchmark::State &state)
{
    runFilterGrid(state, ItemsShape, ItemsSelect, ItemsOrder);
}
void BM_RawSqliteToText_Items(benchmark::State &state)
{
    runRaw(state, ItemsShape, ItemsSelect, ItemsOrder);
}

BENCHMARK(BM_FilterGridRefresh_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterGridRefresh_Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText_Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshVsRaw_Stock)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RefreshVsRaw_Items)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EngineOpen_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOpen_Items)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
