// The stock view as the manager sees it (with cost) and the posting check, at 10k to 10M ledger
// rows, each beside its anchor in the same run, the two alternating in every iteration:
//
//   BM_CostViewVsPanel    "库存情况" with cost (库存数量_商品信息_成本信息) beside the stock panel's
//                         view over the same lots (库存数量_商品信息), both through the engine, every
//                         value read as text: what the cost costs
//   BM_CostViewVsRaw      the same cost-view text through the engine beside the statement the
//                         translator makes of it, stepped on the raw sqlite3 C API, the same columns
//                         copied to text: what the engine costs
//   BM_PostingCheckVsRaw  the check of a 100-line sales issue beside the sum per lot written by hand
//
// The databases are the scaling shapes of the generator, made once into the build folder.
#include "Engine.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"

#include <QRandomGenerator>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int CheckLines = 100;

const QString CostView
    = QStringLiteral("select * from 库存数量_商品信息_成本信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 ");
const QString PanelView
    = QStringLiteral("select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 ");
const QString Check = QStringLiteral("select * from 单据临时检查查询 where 数量之合计>库存数量");
const char *const CheckByHand
    = "SELECT 单据临时检查表.流水号, sum(单据临时检查表.数量), (SELECT sum(数量) FROM 流水清单 WHERE "
      "流水清单.流水号=单据临时检查表.流水号 AND 是否上账=-1) AS 库存 FROM 单据临时检查表 GROUP BY 1";

QString database(benchmark::State &state)
{
    return kovra::bench::ledgerDatabase(kovra::bench::scalingShape(state.range(0)));
}

std::size_t readAll(kovra::Connection &db, const QString &sql)
{
    const kovra::TextResult r = db.readTexts(sql);
    benchmark::DoNotOptimize(r.rows.data());
    return std::size_t(r.rows.size());
}

void BM_CostViewVsPanel(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 0))
        return;
    auto db = kovra::openDatabase(database(state));
    std::size_t cost = 0, panel = 0;
    kovra::bench::runPaired(
        state, "cost_view", [&] { cost = readAll(*db, CostView); }, [&] { panel = readAll(*db, PanelView); });
    if (cost != panel)
        state.SkipWithError("the two views list different lots");
    state.counters["rows"] = double(cost);
}

void BM_CostViewVsRaw(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 0))
        return;
    const QString path = database(state);
    auto db = kovra::openDatabase(path);
    kovra::bench::RawSqliteQuery raw(path, CostView);
    kovra::bench::runPaired(
        state, "engine", [&] { readAll(*db, CostView); }, [&] { raw.run(); });
    state.counters["rows"] = double(raw.rows());
}

void BM_PostingCheckVsRaw(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 0))
        return;
    const QString path = database(state);
    const int lots = kovra::bench::scalingShape(state.range(0)).lots;
    auto db = kovra::openDatabase(path);
    db->execute(QStringLiteral("DELETE FROM 单据临时检查表"));
    QRandomGenerator random(7);
    for (int i = 0; i < CheckLines; ++i)
        db->execute(
            QStringLiteral("INSERT INTO 单据临时检查表 (流水号, 数量) VALUES (?, 1)"), {int(random.bounded(lots)) + 1});
    kovra::bench::RawDatabase raw(path);
    kovra::bench::runPaired(
        state, "check", [&] { readAll(*db, Check); }, [&] { benchmark::DoNotOptimize(raw.runAll(CheckByHand)); });
    db->execute(QStringLiteral("DELETE FROM 单据临时检查表"));
}

BENCHMARK(BM_CostViewVsPanel)->Apply(kovra::bench::scalingSizes)->Iterations(5);
BENCHMARK(BM_CostViewVsRaw)->Apply(kovra::bench::scalingSizes)->Iterations(5);
BENCHMARK(BM_PostingCheckVsRaw)->Apply(kovra::bench::scalingSizes)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
