// The stock view on a database server at 1,000,000 ledger rows (20,000 items, 100,000 lots), through
// the engine beside the same statement through raw libpq, in the same run.
//
// The server is the one KOVRA_BENCH_SERVER (or else KOVRA_TEST_SERVER) names, a libpq connection
// string; tools/pg-setup.sh starts one. The rows are made once, in a schema of their own.
#include "BenchServer.h"
#include "Engine.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

constexpr int LedgerRows = 1000000;
const char *const Schema = "kovra_bench_ledger_1m_v1";
const char *const StockQuery
    = "SELECT 流水清单.流水号, 流水清单.商品编号, Sum(流水清单.数量) AS 库存数量 FROM 流水清单 WHERE "
      "流水清单.是否上账=True GROUP BY 流水清单.流水号, 流水清单.商品编号 HAVING Sum(流水清单.数量)<>0 ORDER BY "
      "流水清单.商品编号";
// Written by hand for the server: its own sum, no translation.
const char *const StockBaseline = "SELECT 流水号, 商品编号, sum(数量) AS 库存数量 FROM 流水清单 WHERE 是否上账=-1 "
                                  "GROUP BY 流水号, 商品编号 HAVING sum(数量)<>0 ORDER BY 商品编号";

QString schemaString()
{
    return kovra::bench::benchServerSchema(Schema);
}

// Makes the ledger once; false when no server is given.
bool ensureLedger()
{
    static const bool ready = kovra::bench::ensureBenchSchema(Schema, [](kovra::Connection &db) {
        db.execute(QStringLiteral("CREATE TABLE 流水清单 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 流水号 LONG, "
                                  "是否上账 YESNO NOT NULL DEFAULT 0, 商品编号 LONG, 数量 CURRENCY DEFAULT 0)"));
        db.execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 商品编号, 数量) SELECT (g % 100000) + 1, "
                                  "CASE WHEN g % 10 = 0 THEN 0 ELSE -1 END, (g % 20000) + 1, ((g % 7) - 3) * 1.5 "
                                  "FROM generate_series(0, %1) AS g")
                       .arg(LedgerRows - 1));
        db.execute(QStringLiteral("ANALYZE 流水清单"));
    });
    return ready;
}

void BM_ServerStockView(benchmark::State &state)
{
    if (!ensureLedger()) {
        state.SkipWithError(kovra::bench::NoBenchServer);
        return;
    }
    auto db = kovra::openServerDatabase(schemaString());
    long rows = 0;
    for (auto _ : state) {
        auto rs = db->openRecordset(QString::fromUtf8(StockQuery));
        rows = rs->RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The least work that gives the same answer: the plain GROUP BY, every value read as text.
void BM_ServerStockView_RawLibpq(benchmark::State &state)
{
    if (!ensureLedger()) {
        state.SkipWithError(kovra::bench::NoBenchServer);
        return;
    }
    std::unique_ptr<PGconn, void (*)(PGconn *)> conn(PQconnectdb(schemaString().toUtf8().constData()), PQfinish);
    const QByteArray sql(StockBaseline);
    long rows = 0;
    for (auto _ : state) {
        PGresult *result = PQexecParams(conn.get(), sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        rows = PQntuples(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < PQnfields(result); ++c)
                benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        PQclear(result);
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_ServerStockView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerStockView_RawLibpq)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
