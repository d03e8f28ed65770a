#pragma once

// The chart window of the ledger view: one bar per kind and day (or month) over the rows the
// ledger grid lists, in the kinds' colours, each kind's total in the legend, the caption naming the
// period and what the bars measure.

#include "LedgerChartLogic.h"

#include <QWidget>

class QBarSeries;
class QChart;
class QChartView;

namespace kovra {

class FrmLedgerChart : public QWidget {
    Q_OBJECT
public:
    explicit FrmLedgerChart(const ShopContext &shop, QWidget *parent = nullptr);
    FrmLedgerChart(ShopContext &&shop, QWidget *parent = nullptr) = delete; // the context must outlive it

    // Draws the chart of the rows `grid` lists now.
    void showRows(const KovraCellModel &grid);

    const LedgerChartData &data() const { return m_data; }
    QChart *chart() const;
    // The bars, or null when no row is listed.
    QBarSeries *bars() const { return m_bars; }

    QChartView *ChartView = nullptr;

private:
    LedgerChartLogic m_logic;
    LedgerChartData m_data;
    QBarSeries *m_bars = nullptr;
};

} // namespace kovra
