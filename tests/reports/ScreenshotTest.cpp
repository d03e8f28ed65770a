// Pictures of the stock view and of the ledger view with its coloured kinds on the demo shop,
// grabbed offscreen; written to $KOVRA_SCREENSHOT_DIR when it is set.

#include "ReportsFixture.h"

#include "reports/FrmLedgerChart.h"
#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"

#include <QBarSeries>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using ReportsScreenshot = ReportsTest;

TEST_F(ReportsScreenshot, StockView)
{
    FrmStockView &v = open(new FrmStockView(operatorWithout()));
    v.resize(1100, 560);
    v.FilterMC1->RefreshMC();
    ASSERT_GT(gridOf(v.FilterMC1).GetRows(), 0);
    gridOf(v.FilterMC1).SetColsWidthAsAppropriate(true);
    saveScreenshot(v.grab().toImage().convertToFormat(QImage::Format_RGB32), "stock-view.png");
}

// Opened without stored widths, every column is at least as wide as the title and the texts of
// its first screenful: a negative stock or a date is read whole.
TEST_F(ReportsScreenshot, TheFirstOpeningCutsNoFigure)
{
    for (const bool ledger : {false, true}) {
        FilterMC *fmc = nullptr;
        if (ledger) {
            FrmLedgerView &v = open(new FrmLedgerView(operatorWithout()));
            fmc = v.FilterMC1;
        } else {
            FrmStockView &v = open(new FrmStockView(operatorWithout()));
            fmc = v.FilterMC1;
        }
        QWidget *screen = fmc->window();
        screen->resize(1100, 560);
        fmc->RefreshMC();
        KovraCell &grid = gridOf(fmc);
        ASSERT_GT(grid.GetRows(), 0);
        const QImage shot = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<int> opened;
        for (int c = 0; c <= grid.GetCols() - grid.GetHideCols(); ++c)
            opened.push_back(grid.GetColWidth(c));
        grid.SetColsWidthToFirstScreen();
        for (int c = 0; c <= grid.GetCols() - grid.GetHideCols(); ++c)
            EXPECT_GE(opened[std::size_t(c)], grid.GetColWidth(c)) << grid.GetTextByCell(0, c).toStdString();
        saveScreenshot(shot, ledger ? "ledger-first-opening.png" : "stock-view-first-opening.png");
    }
}

TEST_F(ReportsScreenshot, LedgerWithItsColouredKinds)
{
    FrmLedgerView &v = open(new FrmLedgerView(operatorWithout()));
    v.resize(1100, 560);
    v.FilterMC1->RefreshMC();
    KovraCell &grid = gridOf(v.FilterMC1);
    ASSERT_GT(grid.GetRows(), 0);
    grid.SetColsWidthAsAppropriate(true);
    const QImage shot = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::map<QString, QColor> drawn = {{u8("购进"), QColor(209, 241, 207)}, {u8("退出"), QColor(245, 245, 56)},
        {u8("销售"), QColor(169, 186, 231)}, {u8("退回"), QColor(241, 92, 223)}};
    const int col = grid.GetColNumByCap(u8("单据类型"));
    // The first row is never shadowed by the selection.
    for (int row = 2; row <= grid.GetRows() && row < 12; ++row) {
        const RECT cell = grid.GetCellRect(row, col);
        if (cell.Bottom <= cell.Top)
            continue;
        const QPoint at = grid.mapTo(&v, QPoint(cell.Right - 3, (cell.Top + cell.Bottom) / 2));
        EXPECT_EQ(shot.pixelColor(at), drawn.at(grid.GetTextByCell(row, col))) << row;
    }
    saveScreenshot(shot, "ledger.png");
}

TEST_F(ReportsScreenshot, LedgerChart)
{
    FrmLedgerView &v = open(new FrmLedgerView(operatorWithout()));
    QTest::mouseClick(v.CmdChart, Qt::LeftButton);
    FrmLedgerChart *chart = v.chart();
    ASSERT_TRUE(chart && chart->bars());
    chart->resize(960, 540);
    QCoreApplication::processEvents();
    const QImage shot = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The tallest bar, the receipts of 2024-03-01, is drawn in its kind's colour.
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            drawn += shot.pixelColor(x, y) == QColor(209, 241, 207);
    }
    EXPECT_GT(drawn, 500);
    saveScreenshot(shot, "ledger-chart.png");
}

} // namespace
} // namespace kovra::test
