// What the document screens show after each change of what they hold: the pixels in the window
// equal the picture drawn afresh, the grids redrawn from their models and every widget painted.
#include "DealsScreenFixture.h"

#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"
#include "shell/FrmMDI.h"

#include <QComboBox>
#include <QImage>
#include <QMdiSubWindow>
#include <QScreen>

using namespace kovra;
using namespace kovra::test;

namespace {

class FreshPicture : public DealsScreen {
protected:
    // The pixels the window holds where `w` lies.
    static QImage shown(QWidget *w)
    {
        QApplication::processEvents();
        QWidget *top = w->window();
        const QImage all = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
    }
    // The same area drawn anew.
    static QImage fresh(QWidget *w)
    {
        for (KovraCell *grid : w->findChildren<KovraCell *>())
            if (grid->isVisible())
                grid->ReDrawGrid();
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The bounds of the pixels that differ, for the failure message.
    static QRect difference(const QImage &a, const QImage &b)
    {
        QRect diff;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        return diff;
    }
    void expectFresh(const char *step, QWidget *w = nullptr)
    {
        if (!w)
            w = screen;
        const QImage now = shown(w);
        const QImage redrawn = fresh(w);
        const QRect diff = difference(now, redrawn);
        EXPECT_TRUE(now == redrawn) << step << ": differs in " << diff.width() << "x" << diff.height() << " at "
                                    << diff.x() << "," << diff.y();
    }
};

TEST_F(FreshPicture, EveryChangeOfTheDocumentLeavesThePictureOfAFullRedraw)
{
    QApplication::setCursorFlashTime(0);
    open(DocSales);
    expectFresh("opened");
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    expectFresh("stock panel shown");
    // The demo's sales issues run from five lines to one and back.
    ASSERT_GT(screen->CmbDocSn->count(), 3);
    for (int i = 0; i < screen->CmbDocSn->count(); ++i) {
        screen->CmbDocSn->setCurrentIndex(i);
        expectFresh(qPrintable(QStringLiteral("picked in the list: ") + screen->CmbDocSn->itemText(i)));
    }
    QTest::mouseClick(screen->CmdPage[0], Qt::LeftButton);
    expectFresh("<");
    QTest::mouseClick(screen->CmdPage[1], Qt::LeftButton);
    expectFresh(">");
    QTest::mouseClick(screen->CmdFind[0], Qt::LeftButton);
    expectFresh("查找暂存单");
    QTest::mouseClick(screen->CmdFind[1], Qt::LeftButton);
    expectFresh("查找作废单");
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    expectFresh("新单 over a shown document");
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(5));
    typeCell(1, QStringLiteral("数量"), QStringLiteral("2"));
    expectFresh("typed");
    QTest::mouseClick(button("暂存"), Qt::LeftButton);
    expectFresh("暂存");
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("上账"), Qt::LeftButton);
    expectFresh("上账");
    QTest::mouseClick(button("解除上账"), Qt::LeftButton);
    expectFresh("解除上账");
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("作废"), Qt::LeftButton);
    expectFresh("作废");
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    expectFresh("新单 over a voided document");
}

// A screen laid out while another child window covers it (the stock panel open, a report shown
// maximized over it) is shown again at its new size, all of it drawn.
TEST_F(FreshPicture, ScreensShownOverEachOtherPaintAllOfTheirArea)
{
    QApplication::setCursorFlashTime(0);
    useDemoShop();
    FrmMDI window(shop);
    window.setParent(&host);
    const QString captions[] = {"购进入库单", "购进退出单", "销售出库单", "销售退回单"};
    std::vector<std::unique_ptr<FrmDeals>> screens;
    for (int kind = 1; kind <= 4; ++kind) {
        screens.push_back(std::make_unique<FrmDeals>(kind, shop));
        window.setDocumentScreen(captions[kind - 1], screens.back().get());
    }
    const QString ledgerCaption = QStringLiteral("经营流水");
    const QString stockCaption = QStringLiteral("库存情况");
    window.setChildScreen(ledgerCaption, [this] { return makeLedgerView(shop); });
    window.setChildScreen(stockCaption, [this] { return makeStockView(shop); });
    host.resize(1280, 800);
    window.setGeometry(0, 0, 1280, 800);
    showHost();
    window.show();

    window.openEntry(captions[DocPurchaseReturn - 1]);
    screen = screens[DocPurchaseReturn - 1].get();
    expectFresh("购进退出单");
    pickPartner(QStringLiteral("顺"));
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() > 0; }, 5000));
    pickLot(stockGrid().GetTextByCell2(1, QStringLiteral("流水号")));
    expectFresh("购进退出单 with a line");

    window.openEntry(captions[DocSales - 1]);
    screen = screens[DocSales - 1].get();
    expectFresh("销售出库单 over the return");
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(5));
    typeCell(1, QStringLiteral("数量"), QStringLiteral("2"));
    expectFresh("销售出库单 with a line");

    window.openEntry(ledgerCaption);
    expectFresh("经营流水 over the sales issue", window.childWindow(ledgerCaption)->widget());
    window.openEntry(captions[DocSales - 1]);
    expectFresh("销售出库单 over 经营流水");
    window.openEntry(stockCaption);
    expectFresh("库存情况 over the sales issue", window.childWindow(stockCaption)->widget());
    window.openEntry(captions[DocPurchaseReturn - 1]);
    screen = screens[DocPurchaseReturn - 1].get();
    expectFresh("购进退出单 over 库存情况");

    // Both documents are left unsaved.
    desktop.answers = {MsgAnswer::No, MsgAnswer::No};
    for (QMdiSubWindow *child : window.workspace()->subWindowList())
        child->close();
    for (int kind = 1; kind <= 4; ++kind)
        window.setDocumentScreen(captions[kind - 1], nullptr);
}

} // namespace
