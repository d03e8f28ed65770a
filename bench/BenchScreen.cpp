#include "BenchScreen.h"

#include "ClsKovraCellExt.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "QtPlatform.h"
#include "UTextbox.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace kovra::bench {

namespace {

class BenchPlatform : public QtPlatform {
public:
    int systemLanguageId() override { return LangSimplifiedChinese; }
    // A question (the posting's "确认要上账吗?") is answered Yes; any other message ends the run.
    MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon, const QString &) override
    {
        if (buttons == MsgButtons::YesNo)
            return MsgAnswer::Yes;
        std::fprintf(stderr, "unexpected message: %s\n", text.toLocal8Bit().constData());
        std::abort();
    }
};

} // namespace

void useBenchPlatform()
{
    static BenchPlatform *installed = [] {
        auto *p = new BenchPlatform;
        setPlatform(p);
        reloadLibStrings();
        return p;
    }();
    (void)installed;
}

void typeFilterWord(FilterMC &grid, const QString &caption, const QString &word, QString &lastSelect)
{
    grid.FastFilter(grid.MC()->GetColNumByCap(caption))->setText(word);
    grid.TimDelay()->stop();
    QObject::connect(
        &grid, qOverload<QString &>(&FilterMC::RefreshMC), &grid,
        [&lastSelect](QString &Openstr) { lastSelect = Openstr; }, Qt::DirectConnection);
}

void setUpListGrid(FilterMC &grid, const QString &select, const QString &order, bool shadow)
{
    QObject::connect(&grid, qOverload<>(&FilterMC::Load), &grid, [&grid, shadow] { grid.MC()->SetShadowMode(shadow); });
    QObject::connect(
        &grid, &FilterMC::GetMCTitleAndTpye, &grid,
        [select](QString &Openstr, int &) { Openstr = select + QStringLiteral(" and 1=2"); }, Qt::DirectConnection);
    QObject::connect(
        &grid, qOverload<QString &>(&FilterMC::RefreshMC), &grid,
        [&grid, select, order](
            QString &Openstr) { Openstr = select + ClsKovraCellExt().MakeOpenstr(grid, grid.MC()->GetCols()) + order; },
        Qt::DirectConnection);
}

void runRefresh(benchmark::State &state, const std::function<int()> &refresh)
{
    int rows = 0;
    for (auto _ : state) {
        rows = refresh();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

int runWidgetBenchmarks(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kovra::bench
