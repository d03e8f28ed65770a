#pragma once

// A document screen on a copy of the demo shop, and the operator's ways with it: a partner picked
// in its list, a lot picked in the stock panel, a cell typed into, the buttons by caption.

#include "../partners/DemoShopControls.h"

#include "documents/FrmDeals.h"
#include "documents/UCStockSelect.h"
#include "partners/FrmUnitSelect.h"
#include "partners/UCUnitSelect.h"
#include "shell/ShopContext.h"

#include "FilterMC.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace kovra::test {

class DealsScreen : public DemoShopControls {
protected:
    // The shop context of the demo shop, for the manager holding every permission.
    void useDemoShop()
    {
        shop.db = &query;
        shop.pub = &pub;
        shop.settingsFile = &settings;
        shop.user.OperatorNo = 1;
        shop.user.OperatorName = QStringLiteral("m");
        shop.user.Powers.fill(true);
    }
    // The shipped print templates in the program folder `folder`.
    void useShippedTemplates(const QTemporaryDir &folder)
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("PrintTemplate")));
        for (const QString &name : QDir(sourcePath(QStringLiteral("data/PrintTemplate"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(sourcePath(QStringLiteral("data/PrintTemplate/") + name),
                folder.filePath(QStringLiteral("PrintTemplate/")) + name));
        desktop.folder = folder.path();
    }
    void open(int kind)
    {
        useDemoShop();
        screen = new FrmDeals(kind, shop, &host);
        screen->setGeometry(0, 0, 1280, 720);
        host.resize(1280, 720);
        showHost();
        screen->show();
    }
    KovraCell &mc() { return *screen->MC; }
    KovraCell &stockGrid() { return *screen->StockSelect->FilterMC1->MC(); }
    QPushButton *button(const char *caption)
    {
        for (QPushButton *b : screen->CmdOperate)
            if (b->text() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    }

    // Types the first characters of a partner's name into the box and picks the first match.
    void pickPartner(const QString &start)
    {
        UCUnitSelect *box = screen->UnitSelect;
        typeInto(box->UTextbox1, start);
        QTimer::singleShot(0, box, [box] {
            ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList() && box->unitList()->isVisible(); }, 5000));
            if (!box->unitList()->isActiveWindow())
                QApplication::setActiveWindow(box->unitList());
            QTest::qWait(100);
            ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList()->nameFilter() != nullptr; }, 5000));
            QTest::keyClick(box->unitList()->nameFilter()->TB, Qt::Key_Return);
        });
        QTest::keyClick(box->UTextbox1->TB, Qt::Key_Return);
        QApplication::setActiveWindow(&host);
    }

    // Shows the stock panel and double-clicks the row of `lot`.
    void pickLot(const QString &lot)
    {
        if (!screen->StockSelect->isVisible())
            QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return gridColumn(stockGrid(), QStringLiteral("流水号")).contains(lot); }, 5000));
        const int row = int(gridColumn(stockGrid(), QStringLiteral("流水号")).indexOf(lot)) + 1;
        stockGrid().SetTopRow(row);
        stockGrid().ReDrawGrid();
        QTest::mouseDClick(&stockGrid(), Qt::LeftButton, {}, cellCentre(stockGrid(), row, 2));
    }

    void typeCell(int row, const QString &title, const QString &text)
    {
        const int col = mc().GetColNumByCap(title);
        QTest::mouseClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), row, col));
        QLineEdit *editor = mc().TxtInputBox->TB;
        ASSERT_TRUE(mc().TxtInputBox->isVisible());
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QString stockOf(const QString &lot)
    {
        return column(QStringLiteral("SELECT Sum(数量) FROM 流水清单 WHERE 是否上账=True AND 流水号=") + lot).value(0);
    }
    // A lot of the demo shop with at least `n` in stock.
    QString lotWith(int n)
    {
        return column(
            QStringLiteral("SELECT 流水号 FROM 流水清单 WHERE 是否上账=True GROUP BY 流水号 HAVING Sum(数量)>=")
            + QString::number(n) + QStringLiteral(" ORDER BY 流水号"))
            .value(0);
    }

    ShopContext shop;
    FrmDeals *screen = nullptr;
};

} // namespace kovra::test
