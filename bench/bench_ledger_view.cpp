// A refresh of the ledger view "经营流水" as the manager (prices and costs: 流水查询_价格_成本) over
// the whole of 2024 in a 1,000,000-row ledger of all four kinds, every kind ticked and one
// quick-filter word in 商品名称, beside the SQLite statement the translator makes of the same text
// run through the raw sqlite3 C API with the engine's functions registered, every value copied to
// text.
//
//   BM_LedgerViewRefresh     the screen: its refresh text, the filter grid's loading in shadow
//                            mode, the colouring of the kinds, the row count
//   BM_RawSqliteToText       baseline
//   BM_LedgerViewVsRaw       both in turn in every iteration; "ratio" is the figure to report
//   BM_LedgerViewFirstRows   the refresh until its first rows are shown (the rest, read beside,
//                            is waited for untimed); the window is free from the moment it returns
//                            ("returned_ms")
//
// The database is the one the filter-grid, stock-panel and views benchmarks use (generated once
// into the temporary folder and kept).
#include "BenchScreen.h"
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "LedgerGenerator.h"
#include "MyDatePickerS.h"
#include "RawSqlite.h"
#include "reports/FrmLedgerView.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

using kovra::bench::LedgerShape;
constexpr LedgerShape LedgerShape1m {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
// Items 商品1号螺丝 .. 商品20000号螺丝 with the mnemonics nsd1 .. nsd20000. The name box searches
// the combined mnemonic: the word matches the items whose number begins with 1, over half of them.
const QString FilterWord = QStringLiteral("d1");
const QString YearStart = QStringLiteral("2024-1-1");
const QString YearEnd = QStringLiteral("2024-12-31");

kovra::ShopContext managerShop(kovra::ClsDBFunction *query, kovra::CPublic *pub)
{
    kovra::ShopContext shop;
    shop.db = query;
    shop.pub = pub;
    shop.user.OperatorNo = kovra::ManagerUserNo;
    shop.user.OperatorName = QStringLiteral("管理员");
    shop.user.Powers.fill(true);
    shop.user.Powers[0] = false;
    return shop;
}

// The screen as the manager opens it, the period set to the year and the word typed.
class LedgerScreen {
public:
    LedgerScreen()
        : m_db((kovra::bench::useBenchPlatform(), kovra::openDatabase(kovra::bench::ledgerDatabase(LedgerShape1m))))
    {
        // The screen reads its columns as it is made.
        m_pub.setCdb(m_db.get());
        m_shop = managerShop(&m_query, &m_pub);
        m_view = std::make_unique<kovra::FrmLedgerView>(m_shop);
        if (m_view->logic().viewName() != QStringLiteral("流水查询_价格_成本"))
            throw std::logic_error("the manager should see the view with prices and costs");
        m_view->resize(1200, 800);
        m_view->MyDatePickerS1->setSelDate(0, YearStart);
        m_view->MyDatePickerS1->setSelDate(1, YearEnd);
        m_view->MyDatePickerS1->setDateEnable(0, true);
        m_view->MyDatePickerS1->setDateEnable(1, true);
        kovra::bench::typeFilterWord(*m_view->FilterMC1, QStringLiteral("商品名称"), FilterWord, m_lastSelect);
        refresh();
    }
    ~LedgerScreen()
    {
        m_view.reset();
        m_pub.setCdb(nullptr);
    }

    // The whole refresh, to its last row.
    int refresh()
    {
        m_view->FilterMC1->RefreshMC();
        m_view->FilterMC1->completeRows();
        return m_view->FilterMC1->MC()->GetRows();
    }
    kovra::FilterMC &list() { return *m_view->FilterMC1; }
    // The screen's own text, as it handed it to the grid.
    const QString &select() const { return m_lastSelect; }
    const kovra::KovraCell *grid() const { return m_view->FilterMC1->MC(); }

private:
    std::unique_ptr<kovra::Connection> m_db;
    kovra::CPublic m_pub;
    kovra::ClsDBFunction m_query;
    kovra::ShopContext m_shop;
    std::unique_ptr<kovra::FrmLedgerView> m_view;
    QString m_lastSelect;
};

void BM_LedgerViewRefresh(benchmark::State &state)
{
    LedgerScreen screen;
    kovra::bench::runRefresh(state, [&] { return screen.refresh(); });
}

void BM_RawSqliteToText(benchmark::State &state)
{
    LedgerScreen screen;
    kovra::bench::RawSqliteQuery raw(kovra::bench::ledgerDatabase(LedgerShape1m), screen.select());
    kovra::bench::runBaseline(state, raw);
}

void BM_LedgerViewVsRaw(benchmark::State &state)
{
    LedgerScreen screen;
    kovra::bench::RawSqliteQuery raw(kovra::bench::ledgerDatabase(LedgerShape1m), screen.select());
    // Both must list the same rows and read the same columns, or the ratio compares different work:
    // the grid leaves out the view's mnemonic and flag columns, and so does the baseline.
    QStringList shown;
    const kovra::KovraCell &grid = *screen.grid();
    for (int c = 0; c <= grid.GetCols(); ++c)
        shown << grid.GetTextByCell(0, c);
    raw.onlyColumns(shown);
    raw.run();
    const int rows = screen.refresh();
    if (raw.rows() != std::size_t(rows) || rows == 0) {
        std::fprintf(stderr, "%zu rows against %d from\n%s\n", raw.rows(), rows, screen.select().toUtf8().constData());
        state.SkipWithError("the screen and the baseline list different rows");
        return;
    }
    kovra::bench::runPaired(
        state, "refresh", [&] { benchmark::DoNotOptimize(screen.refresh()); },
        [&] { benchmark::DoNotOptimize(raw.run()); });
    state.counters["rows"] = double(rows);
}

void BM_LedgerViewFirstRows(benchmark::State &state)
{
    LedgerScreen screen;
    kovra::FilterMC &list = screen.list();
    double returned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // No rows of the last refresh, so that the first of this one show.
        list.MC()->SetRows(0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        list.RefreshMC();
        returned += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        while (list.isReading() && list.MC()->GetRows() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.PauseTiming();
        list.completeRows();
        state.ResumeTiming();
    }
    state.counters["returned_ms"] = returned / double(state.iterations());
    state.counters["rows"] = double(list.MC()->GetRows());
}

BENCHMARK(BM_LedgerViewRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerViewFirstRows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RawSqliteToText)->Unit(benchmark::kMillisecond);
// A refresh takes seconds: a fixed count, so that the steady figure is a median of several.
BENCHMARK(BM_LedgerViewVsRaw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
