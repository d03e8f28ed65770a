// A refresh of the sales-issue stock panel ("仅显示有库存的品种" ticked, one quick-filter word in
// 商品名称) over a 1,000,000-row ledger with 100,000 lots of 20,000 items, beside the SQLite statement
// the translator makes of the same text run through the raw sqlite3 C API on a connection with the
// engine's functions registered, every value copied to text.
//
//   BM_StockPanelRefresh        the panel: from RefreshStock to the grid model filled
//   BM_RawSqliteToText          baseline: the translated statement, stepped with sqlite3
//   BM_StockPanelVsRaw          both in turn in every iteration; "ratio" is the figure to report
//
// The database is the one the filter-grid and views benchmarks use (generated once into the
// temporary folder and kept).
#include "BenchScreen.h"
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"
#include "documents/UCStockSelect.h"

#include <benchmark/benchmark.h>

namespace {

using kovra::bench::LedgerShape;
constexpr LedgerShape StockShape {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
// Items 商品1号螺丝 .. 商品20000号螺丝: the word matches the items whose number ends in 1.
const QString FilterWord = QStringLiteral("1号");

// The panel as a sales-issue screen shows it, with the word typed into the 商品名称 box.
class SalesPanel {
public:
    SalesPanel()
        : m_db((kovra::bench::useBenchPlatform(), kovra::openDatabase(kovra::bench::ledgerDatabase(StockShape))))
    {
        m_pub.setCdb(m_db.get());
        m_panel.resize(900, 600);
        m_panel.setMode(3);
        m_panel.StartToWork();
        kovra::bench::typeFilterWord(*m_panel.FilterMC1, QStringLiteral("商品名称"), FilterWord, m_lastSelect);
        refresh();
    }
    ~SalesPanel() { m_pub.setCdb(nullptr); }

    int refresh()
    {
        m_panel.RefreshStock();
        return m_panel.FilterMC1->MC()->GetRows();
    }
    // The panel's own text, as it handed it to the grid.
    const QString &select() const { return m_lastSelect; }

private:
    std::unique_ptr<kovra::Connection> m_db;
    kovra::CPublic m_pub;
    kovra::ClsDBFunction m_query;
    kovra::UCStockSelect m_panel {m_query};
    QString m_lastSelect;
};

void BM_StockPanelRefresh(benchmark::State &state)
{
    SalesPanel panel;
    kovra::bench::runRefresh(state, [&] { return panel.refresh(); });
}

void BM_RawSqliteToText(benchmark::State &state)
{
    SalesPanel panel;
    kovra::bench::RawSqliteQuery raw(kovra::bench::ledgerDatabase(StockShape), panel.select());
    kovra::bench::runBaseline(state, raw);
}

void BM_StockPanelVsRaw(benchmark::State &state)
{
    SalesPanel panel;
    kovra::bench::RawSqliteQuery raw(kovra::bench::ledgerDatabase(StockShape), panel.select());
    kovra::bench::runPaired(
        state, "panel", [&] { benchmark::DoNotOptimize(panel.refresh()); },
        [&] { benchmark::DoNotOptimize(raw.run()); });
}

BENCHMARK(BM_StockPanelRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockPanelVsRaw)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
