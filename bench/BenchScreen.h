#pragma once

// What the benchmarks of screens and filter grids share: the desktop as the program sees it, but
// with no message allowed to interrupt a measured refresh; a filter grid made ready for measured
// refreshes; a main that runs offscreen.

#include <QString>

#include <functional>

namespace benchmark {
class State;
}

namespace kovra {
class FilterMC;
}

namespace kovra::bench {

// Installs the benchmark platform (simplified Chinese; a question is answered Yes, any other
// message box ends the run with its text)
// and the library's strings, once per process.
void useBenchPlatform();

// Types word into the quick-filter box of the column captioned caption and stops the refresh
// delay, so that the refreshes that follow are the measured ones only; each refresh then leaves
// the host's SELECT text in lastSelect.
void typeFilterWord(FilterMC &grid, const QString &caption, const QString &word, QString &lastSelect);

// Makes grid a list's filter grid over select (a text ending in "where 1=1 "): set up with no row,
// refreshed with the quick-filter boxes' addition and then order; shadow: in shadow mode, as the
// program's lists use it.
void setUpListGrid(FilterMC &grid, const QString &select, const QString &order, bool shadow);

// Times refresh alone; the counter "rows" is what the last one listed.
void runRefresh(benchmark::State &state, const std::function<int()> &refresh);

// A QApplication on the offscreen platform unless QT_QPA_PLATFORM names another, then every
// benchmark the command line selects.
int runWidgetBenchmarks(int argc, char **argv);

} // namespace kovra::bench
