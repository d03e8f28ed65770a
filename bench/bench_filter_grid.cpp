// One refresh of a filter grid (the host's SELECT, loading in shadow mode, colouring, redraw)
// beside the raw sqlite3 C API running the same SELECT and copying every value to text.
//
//   BM_FilterGridRefresh_Stock   the stock view 库存数量_商品信息 over a 1,000,000-row ledger
//   BM_RawSqliteToText_Stock     baseline: the same SELECT, stepped with sqlite3
//   BM_FilterGridRefresh_Items   商品信息 with 100,000 items
//   BM_RawSqliteToText_Items     baseline
//   BM_RefreshVsRaw_*            both in turn in every iteration; "ratio" is what the figure is
//   BM_EngineOpen_*              where the time goes: the engine opening the same SELECT alone
//   BM_BesideVsAtOnce_*          the whole refresh (to DoCountAndSum) as the list reads it now, the
//                                first rows shown and the rest read on a thread of its own, beside
//                                the same refresh read in one go (as inside an open transaction)
//   BM_RefreshVsRawLibpq_ServerItems  the 100,000 items on a database server (KOVRA_BENCH_SERVER or
//                                KOVRA_TEST_SERVER, a libpq connection string), beside the same
//                                SELECT through raw libpq, every value copied to text
//
// Two databases are generated once into the temporary folder and kept for later runs (delete them
// to make them anew): the ledger one with 20,000 items, 100,000 lots and 1,000,000 ledger rows (the
// views benchmark uses it too), and the items one with 100,000 items.
#include "BenchScreen.h"
#include "BenchServer.h"
#include "CPublic.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterMC.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace kovra;

namespace {

using kovra::bench::LedgerShape;
constexpr LedgerShape StockShape {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
constexpr LedgerShape ItemsShape {"kovra_bench_items_100k_v1.mdb", 100000, 0, 0};

const QString StockSelect = QStringLiteral("select * from 库存数量_商品信息 where 1=1 ");
const QString StockOrder = QStringLiteral(" ORDER BY 商品编号 ");
const QString ItemsSelect = QStringLiteral("select * from 商品信息 where 1=1 ");
const QString ItemsOrder = QStringLiteral(" ORDER BY 商品编号 ");

QString benchDatabase(const LedgerShape &shape)
{
    return kovra::bench::ledgerDatabase(shape);
}

// A list screen: the host's SELECT with the quick-filter addition, the grid in shadow mode.
class FilterGridScreen {
public:
    // atOnce: every refresh reads its rows in one go, as a refresh in an open transaction does.
    FilterGridScreen(const LedgerShape &shape, const QString &select, const QString &order, bool atOnce = false)
        : FilterGridScreen(
            (kovra::bench::useBenchPlatform(), kovra::openDatabase(benchDatabase(shape))), select, order, atOnce)
    {
    }
    FilterGridScreen(
        std::unique_ptr<kovra::Connection> db, const QString &select, const QString &order, bool atOnce = false)
        : m_db(std::move(db))
        , m_select(select)
        , m_order(order)
        , m_atOnce(atOnce)
    {
        m_pub.setCdb(m_db.get());
        m_fmc.resize(900, 600);
        kovra::bench::setUpListGrid(m_fmc, m_select, m_order, true);
        QObject::connect(&m_fmc, &kovra::FilterMC::DoCountAndSum, &m_fmc, [this] { m_counted = true; });
        m_fmc.Load(false);
    }
    ~FilterGridScreen() { m_pub.setCdb(nullptr); }

    // The whole refresh: to the host's DoCountAndSum after the last row.
    int refresh()
    {
        m_pub.setCdb(m_db.get());
        m_counted = false;
        if (m_atOnce)
            m_db->beginTransaction();
        m_fmc.RefreshMC();
        if (m_atOnce)
            m_db->rollbackTransaction();
        while (!m_counted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return m_fmc.MC()->GetRows();
    }

private:
    std::unique_ptr<kovra::Connection> m_db;
    QString m_select;
    QString m_order;
    bool m_atOnce;
    bool m_counted = false;
    CPublic m_pub;
    kovra::FilterMC m_fmc;
};

void runFilterGrid(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    FilterGridScreen screen(shape, select, order);
    kovra::bench::runRefresh(state, [&] { return screen.refresh(); });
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

void registerPlainSum(sqlite3 *db)
{
    sqlite3_create_function(db, "jet_sum", 1, SQLITE_UTF8, nullptr, nullptr, plainSumStep, plainSumFinal);
}

void runRaw(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    kovra::bench::useBenchPlatform();
    kovra::bench::RawSqliteQuery raw(benchDatabase(shape), select + order, registerPlainSum);
    kovra::bench::runBaseline(state, raw);
}

void runPaired(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    FilterGridScreen screen(shape, select, order);
    kovra::bench::RawSqliteQuery raw(benchDatabase(shape), select + order, registerPlainSum);
    kovra::bench::runPaired(
        state, "refresh", [&] { benchmark::DoNotOptimize(screen.refresh()); },
        [&] { benchmark::DoNotOptimize(raw.run()); });
}

void runBesideVsAtOnce(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    FilterGridScreen beside(shape, select, order);
    FilterGridScreen atOnce(shape, select, order, true);
    kovra::bench::runPaired(
        state, "beside", [&] { benchmark::DoNotOptimize(beside.refresh()); },
        [&] { benchmark::DoNotOptimize(atOnce.refresh()); });
}

void BM_BesideVsAtOnce_Items(benchmark::State &state)
{
    runBesideVsAtOnce(state, ItemsShape, ItemsSelect, ItemsOrder);
}
void BM_BesideVsAtOnce_Stock(benchmark::State &state)
{
    runBesideVsAtOnce(state, StockShape, StockSelect, StockOrder);
}

void runEngineOpen(benchmark::State &state, const LedgerShape &shape, const QString &select, const QString &order)
{
    kovra::bench::useBenchPlatform();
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

const char *const ServerItemsSchema = "kovra_bench_items_100k_v1";

QString serverItems()
{
    return kovra::bench::benchServerSchema(ServerItemsSchema);
}

// The items table on the server, made once; false when no server is given.
bool ensureServerItems()
{
    static const bool ready = kovra::bench::ensureBenchSchema(ServerItemsSchema, [](kovra::Connection &db) {
        db.execute(QStringLiteral("CREATE TABLE 商品信息 (商品编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 TEXT "
                                  "COLLATE NOCASE, 计量单位 TEXT COLLATE NOCASE, 商品简称 TEXT COLLATE NOCASE, "
                                  "商品助记码 TEXT COLLATE NOCASE)"));
        db.execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) SELECT '商品' & g, "
                                  "'个', '品' & g, 'sp' & g FROM generate_series(1, %1) AS g")
                       .arg(ItemsShape.items));
        db.execute(QStringLiteral("ANALYZE 商品信息"));
    });
    return ready;
}

void BM_RefreshVsRawLibpq_ServerItems(benchmark::State &state)
{
    kovra::bench::useBenchPlatform();
    if (!ensureServerItems()) {
        state.SkipWithError(kovra::bench::NoBenchServer);
        return;
    }
    FilterGridScreen screen(kovra::openServerDatabase(serverItems()), ItemsSelect, ItemsOrder);
    state.counters["rows"] = double(screen.refresh());
    std::unique_ptr<PGconn, void (*)(PGconn *)> raw(PQconnectdb(serverItems().toUtf8().constData()), PQfinish);
    const QByteArray sql = QStringLiteral("select * from 商品信息 where 1=1 ORDER BY 商品编号").toUtf8();
    kovra::bench::runPaired(
        state, "refresh", [&] { benchmark::DoNotOptimize(screen.refresh()); },
        [&] {
            PGresult *result = PQexec(raw.get(), sql.constData());
            QStringList texts;
            texts.reserve(PQntuples(result) * PQnfields(result));
            for (int r = 0; r < PQntuples(result); ++r)
                for (int f = 0; f < PQnfields(result); ++f)
                    texts.append(QString::fromUtf8(PQgetvalue(result, r, f), PQgetlength(result, r, f)));
            benchmark::DoNotOptimize(texts);
            PQclear(result);
        });
}

BENCHMARK(BM_FilterGridRefresh_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterGridRefresh_Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText_Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshVsRaw_Stock)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_RefreshVsRaw_Items)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BesideVsAtOnce_Items)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BesideVsAtOnce_Stock)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_EngineOpen_Stock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOpen_Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshVsRawLibpq_ServerItems)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
