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
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "FilterMC.h"
#include "LedgerGenerator.h"
#include "LibStrings.h"
#include "QtPlatform.h"
#include "SqliteConnection.h"
#include "UTextbox.h"
#include "documents/UCStockSelect.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using kovra::bench::check;
using kovra::bench::LedgerShape;
constexpr LedgerShape StockShape {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
// Items 商品1号螺丝 .. 商品20000号螺丝: the word matches the items whose number ends in 1.
const QString FilterWord = QStringLiteral("1号");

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

// The panel as a sales-issue screen shows it, with the word typed into the 商品名称 box.
class SalesPanel {
public:
    SalesPanel()
        : m_db((library(), kovra::openDatabase(kovra::bench::ledgerDatabase(StockShape))))
    {
        m_pub.setCdb(m_db.get());
        m_panel.resize(900, 600);
        m_panel.setMode(3);
        m_panel.StartToWork();
        kovra::FilterMC *fmc = m_panel.FilterMC1;
        fmc->FastFilter(fmc->MC()->GetColNumByCap(QStringLiteral("商品名称")))->setText(FilterWord);
        // Refreshes here are the measured ones only.
        fmc->TimDelay()->stop();
        QObject::connect(
            fmc, qOverload<QString &>(&kovra::FilterMC::RefreshMC), fmc,
            [this](QString &Openstr) { m_lastSelect = Openstr; }, Qt::DirectConnection);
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

// The baseline: the translated text on a connection of its own with the engine's functions.
class RawQuery {
public:
    explicit RawQuery(const QString &jetSelect)
        : m_sql((library(), kovra::translateJet(jetSelect).toUtf8()))
    {
        check(sqlite3_open_v2(QFile::encodeName(kovra::bench::ledgerDatabase(StockShape)).constData(), &m_db,
                  SQLITE_OPEN_READONLY, nullptr),
            m_db, "open");
        kovra::engine::registerFunctions(m_db);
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

void BM_StockPanelRefresh(benchmark::State &state)
{
    SalesPanel panel;
    int rows = 0;
    for (auto _ : state) {
        rows = panel.refresh();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_RawSqliteToText(benchmark::State &state)
{
    SalesPanel panel;
    RawQuery raw(panel.select());
    std::size_t cells = 0;
    for (auto _ : state)
        cells = raw.run();
    state.counters["cells"] = double(cells);
}

// Panel and baseline one after the other in every iteration, so that both meet the same machine
// load; "ratio" is the median of the per-iteration ratios.
void BM_StockPanelVsRaw(benchmark::State &state)
{
    SalesPanel panel;
    RawQuery raw(panel.select());
    std::vector<double> ratios;
    double panelSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(panel.refresh());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw.run());
        const auto t2 = std::chrono::steady_clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        panelSeconds += a;
        rawSeconds += b;
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["panel_ms"] = 1000 * panelSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

BENCHMARK(BM_StockPanelRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockPanelVsRaw)->Unit(benchmark::kMillisecond)->MinTime(5);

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
