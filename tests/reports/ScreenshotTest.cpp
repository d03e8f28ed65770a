// Pictures of the stock view and of the ledger view with its coloured kinds on the demo shop,
// grabbed offscreen; written to $KOVRA_SCREENSHOT_DIR when it is set.

#include "ReportsFixture.h"

#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class ReportsScreenshot : public ReportsTest {
protected:
    void save(const QImage &shot, const char *name)
    {
        const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        ASSERT_TRUE(shot.save(QDir(folder).filePath(QString::fromLatin1(name))));
    }
};

TEST_F(ReportsScreenshot, StockView)
{
    FrmStockView &v = open(new FrmStockView(operatorWithout()));
    v.resize(1100, 560);
    v.FilterMC1->RefreshMC();
    ASSERT_GT(gridOf(v.FilterMC1).GetRows(), 0);
    gridOf(v.FilterMC1).SetColsWidthAsAppropriate(true);
    save(v.grab().toImage().convertToFormat(QImage::Format_RGB32), "stock-view.png");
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
    save(shot, "ledger.png");
}

} // namespace
} // namespace kovra::test
