// What the document screens show after each change of what they hold: the picture on the screen
// equals the picture drawn afresh, grids redrawn from their models and every widget painted.
#include "DealsScreenFixture.h"

#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"
#include "shell/FrmMDI.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QImage>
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
    void expectFresh(const QString &step, QWidget *w = nullptr)
    {
        if (!w)
            w = screen;
        const QImage now = shown(w);
        const QImage redrawn = fresh(w);
        now.save("/tmp/pics/" + step + "-shown.png");
        redrawn.save("/tmp/pics/" + step + "-fresh.png");
        QRect diff;
        for (int y = 0; y < std::min(now.height(), redrawn.height()); ++y)
            for (int x = 0; x < std::min(now.width(), redrawn.width()); ++x)
                if (now.pixel(x, y) != redrawn.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        EXPECT_TRUE(now == redrawn) << step.toStdString() << " " << diff.x() << "," << diff.y() << " " << diff.width()
                                    << "x" << diff.height() << " sizes " << now.width() << "x" << now.height() << " "
                                    << redrawn.width() << "x" << redrawn.height();
    }
};

TEST_F(FreshPicture, Explore)
{
    QApplication::setCursorFlashTime(0);
    open(DocSales);
    expectFresh("open");
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    expectFresh("panel");
    for (int i = 0; i < screen->CmbDocSn->count(); ++i) {
        screen->CmbDocSn->setCurrentIndex(i);
        expectFresh(QString::number(i) + "-list");
    }
    QTest::mouseClick(screen->CmdPage[0], Qt::LeftButton);
    expectFresh("prev");
    QTest::mouseClick(screen->CmdPage[1], Qt::LeftButton);
    expectFresh("next");
    QTest::mouseClick(screen->CmdFind[0], Qt::LeftButton);
    expectFresh("find0");
    QTest::mouseClick(screen->CmdFind[1], Qt::LeftButton);
    expectFresh("find1");
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    expectFresh("new");
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(5));
    typeCell(1, QStringLiteral("数量"), QStringLiteral("2"));
    expectFresh("typed");
    QTest::mouseClick(button("暂存"), Qt::LeftButton);
    expectFresh("saved");
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("上账"), Qt::LeftButton);
    expectFresh("posted");
    QTest::mouseClick(button("解除上账"), Qt::LeftButton);
    expectFresh("unposted");
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("作废"), Qt::LeftButton);
    expectFresh("void");
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    expectFresh("new2");
}

TEST_F(FreshPicture, ExploreMdi)
{
    QApplication::setCursorFlashTime(0);
    shop.db = &query;
    shop.pub = &pub;
    shop.settingsFile = &settings;
    shop.user.OperatorNo = 1;
    shop.user.OperatorName = QStringLiteral("m");
    shop.user.Powers.fill(true);
    FrmMDI window(shop);
    window.setParent(&host);
    const QString captions[] = {"购进入库单", "购进退出单", "销售出库单", "销售退回单"};
    std::vector<std::unique_ptr<FrmDeals>> screens;
    for (int kind = 1; kind <= 4; ++kind) {
        screens.push_back(std::make_unique<FrmDeals>(kind, shop));
        window.setDocumentScreen(captions[kind - 1], screens.back().get());
    }
    window.setChildScreen(QStringLiteral("经营流水"), [this] { return makeLedgerView(shop); });
    window.setChildScreen(QStringLiteral("库存情况"), [this] { return makeStockView(shop); });
    host.resize(1280, 800);
    window.setGeometry(0, 0, 1280, 800);
    showHost();
    window.show();
    window.openEntry(captions[1]);
    screen = screens[1].get();
    expectFresh("m-return");
    pickPartner(QStringLiteral("顺"));
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() > 0; }, 5000));
    pickLot(stockGrid().GetTextByCell2(1, QStringLiteral("流水号")));
    expectFresh("m-return-line");
    window.openEntry(captions[2]);
    screen = screens[2].get();
    expectFresh("m-sales");
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(5));
    typeCell(1, QStringLiteral("数量"), QStringLiteral("2"));
    expectFresh("m-sales-line");
    qDebug() << "MC before" << screen->MC->geometry() << screen->MC->image().size();
    window.openEntry(QStringLiteral("经营流水"));
    qDebug() << "MC after ledger" << screen->MC->geometry() << screen->MC->image().size() << screen->isVisible();
    QWidget *ledger = window.childWindow(QStringLiteral("经营流水"))->widget();
    QTest::qWait(1000);
    expectFresh("m-ledger", ledger);
    window.openEntry(captions[2]);
    QApplication::processEvents();
    qDebug() << "MC" << screen->MC->geometry() << screen->MC->image().size() << screen->MC->testAttribute(Qt::WA_PendingResizeEvent);
    expectFresh("m-sales-again");
    window.openEntry(QStringLiteral("库存情况"));
    QWidget *stock = window.childWindow(QStringLiteral("库存情况"))->widget();
    QTest::qWait(1000);
    expectFresh("m-stock", stock);
    window.openEntry(captions[1]);
    screen = screens[1].get();
    expectFresh("m-return-again");
    desktop.answers = {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No};
    for (QMdiSubWindow *child : window.workspace()->subWindowList())
        child->close();
    for (auto &s : screens)
        window.setDocumentScreen(captions[&s - &screens[0]], nullptr);
}

} // namespace
