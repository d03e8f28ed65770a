// The stock view and the posting check on a large ledger, each beside the plain GROUP BY that the
// raw sqlite3 C API runs on the same file.
//
// The database (1,000,000 ledger rows over 20,000 items and 100,000 lots) is the one the filter
// grid's benchmark uses, generated once into the temporary folder.
#include "Engine.h"
#include "LedgerGenerator.h"

#include <QRandomGenerator>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr kovra::bench::LedgerShape Ledger {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
constexpr int CheckLines = 100;

const char *const StockQuery = "select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号";
const char *const StockBaseline = "SELECT 流水号, 商品编号, sum(数量) AS 库存数量 FROM 流水清单 WHERE 是否上账=-1 "
                                  "GROUP BY 流水号, 商品编号 HAVING sum(数量)<>0 ORDER BY 商品编号";
const char *const CheckQuery = "select * from 单据临时检查查询 where 数量之合计>库存数量";
const char *const CheckBaseline
    = "SELECT 流水号, sum(数量) FROM 流水清单 WHERE 是否上账=-1 AND 流水号 IN (SELECT 流水号 "
      "FROM 单据临时检查表) GROUP BY 流水号";

using kovra::bench::RawDatabase;

QString benchDatabase()
{
    return kovra::bench::ledgerDatabase(Ledger);
}

// The 100 lines of a sales issue: distinct random lots, 1 each.
void fillScratch(kovra::Connection &db)
{
    db.execute(QStringLiteral("DELETE FROM 单据临时检查表"));
    QRandomGenerator random(7);
    for (int i = 0; i < CheckLines; ++i) {
        db.execute(QStringLiteral("INSERT INTO 单据临时检查表 (流水号, 数量) VALUES (?, 1)"),
            {int(random.bounded(Ledger.lots)) + 1});
    }
}

void BM_StockView(benchmark::State &state)
{
    auto db = kovra::openDatabase(benchDatabase());
    long rows = 0;
    for (auto _ : state) {
        auto rs = db->openRecordset(QString::fromUtf8(StockQuery));
        rows = rs->RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_StockView_RawGroupBy(benchmark::State &state)
{
    RawDatabase raw(benchDatabase());
    long long rows = 0;
    for (auto _ : state) {
        rows = raw.runAll(StockBaseline);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_PostingCheck(benchmark::State &state)
{
    auto db = kovra::openDatabase(benchDatabase());
    fillScratch(*db);
    for (auto _ : state) {
        auto rs = db->openRecordset(QString::fromUtf8(CheckQuery));
        benchmark::DoNotOptimize(rs->RecordCount());
    }
}

void BM_PostingCheck_RawGroupBy(benchmark::State &state)
{
    {
        auto db = kovra::openDatabase(benchDatabase());
        fillScratch(*db);
    }
    RawDatabase raw(benchDatabase());
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.runAll(CheckBaseline));
    }
}

BENCHMARK(BM_StockView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockView_RawGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostingCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostingCheck_RawGroupBy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
