// The stock panel in a small host window over the demo shop, driven by keys and mouse as the
// operator drives it from a document screen.
#include "../partners/DemoShopControls.h"

#include "documents/StockSelectLogic.h"
#include "documents/UCStockSelect.h"

#include "ClsKovraCellExt.h"
#include "FilterMC.h"
#include "KovraCellModel.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>

#include <algorithm>

using namespace kovra;
using namespace kovra::test;

namespace {

TEST(StockRefreshSelect, EachModeBuildsItsText)
{
    const QString f = QStringLiteral(" and (x)");
    const struct {
        StockQuery q;
        const char *expected;
    } cases[] = {
        {{ModeSales, 0, true, true, {}, {}},
            "select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 "},
        {{ModePurchase, 0, true, false, f, {}},
            "select * from 库存数量_商品信息 where 1=1  and (x) ORDER BY 商品编号 "},
        {{ModePurchase, 6, true, false, f, {}},
            "select * from 指定往来单位商品库存查询 where 往来单位=6  and (x) ORDER BY 商品编号 "},
        {{ModeSales, 6, false, true, {}, {}},
            "select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 "},
        {{ModeSales, 6, true, true, f, {}},
            "select * from 指定往来单位商品库存查询 where 往来单位=6  and (x) and 库存数量<>0 ORDER BY 商品编号 "},
        {{ModePurchaseReturn, 0, true, true, {}, {}},
            "select * from 可退出项目查询 where 往来单位=0  ORDER BY 商品编号 "},
        {{ModePurchaseReturn, 3, false, false, f, {}},
            "select * from 可退出项目查询 where 往来单位=3  and (x) ORDER BY 商品编号 "},
        {{ModeSalesReturn, 7, true, true, f, {}},
            "select * from 可退回项目查询 where 往来单位=7  and (x) ORDER BY 商品编号 "},
        {{0, 7, true, true, f, QStringLiteral("handed in")}, "handed in ORDER BY 商品编号 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stockRefreshSelect(c.q), QString::fromUtf8(c.expected)) << c.q.mode << " " << c.q.partner;
}

TEST(StockModes, TitlesWidthKeysAndTheStockFilterBoxPerMode)
{
    const struct {
        // The condition 1=2 is true for no row, so these texts fetch the column titles without
        // data. Modes outside 1 to 4 keep the text they are given.
        int mode;
        const char *titles;
        const char *key;
        bool changesBox, visible;
        // An absent value means that the mode leaves the tick as it is, which differs from setting
        // it to false.
        std::optional<bool> checked;
    } cases[] = {
        {1, "select * from 库存数量_商品信息 where 1=2", "库存选择-采购", true, true, false},
        {2, "select * from 可退出项目查询 where 1=2", "库存选择-退出", true, false, std::nullopt},
        {3, "select * from 库存数量_商品信息 where 1=2", "库存选择-销售", true, true, true},
        {4, "select * from 可退回项目查询 where 1=2", "库存选择-退回", true, false, std::nullopt},
        {0, "kept", "", false, false, std::nullopt},
        {5, "kept", "", false, false, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stockTitleSelect(c.mode, QStringLiteral("kept")), QString::fromUtf8(c.titles)) << c.mode;
        EXPECT_EQ(stockWidthsKey(c.mode), QString::fromUtf8(c.key)) << c.mode;
        const auto state = notZeroStateForMode(c.mode);
        // This check stops the test on a mismatch, and the fields are then read only where a state
        // exists.
        ASSERT_EQ(state.has_value(), c.changesBox) << c.mode;
        if (state) {
            EXPECT_EQ(state->visible, c.visible) << c.mode;
            EXPECT_EQ(state->checked, c.checked) << c.mode;
        }
    }
    EXPECT_EQ(onlyCurUnitCaption(QStringLiteral("东街便利")), QStringLiteral("仅显示与东街便利发生过经营的品种"));
}

// One Selected signal as it arrived. The grid is kept as a pointer, so comparing two picks also
// checks that the signal names the same grid.
struct Pick {
    qint32 item, lot;
    int row;
    KovraCell *mc;
    bool operator==(const Pick &) const = default;
};

class StockSelect : public DemoShopControls {
protected:
    StockSelect()
    {
        // An item never bought, and lot 4 (凉茶, 60 bought) sold out by a posted sale.
        db->execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES "
                                   "('新到货品', '件', '新货', '新到货品|新货|xdhp|xh')"));
        db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, "
                                   "单据属性, 商品编号, 数量, 单价, "
                                   "作为单价参考, 制单人) VALUES (4, -1, 0, '销售20240314001', #2024-03-14 09:00:00#, "
                                   "7, 3, 5, -60, 4, 0, 2)"));
        panel = new UCStockSelect(query, &host);
        panel->setGeometry(0, 0, 780, 420);
        QObject::connect(
            panel, &UCStockSelect::Selected, panel, [this](qint32 ItemSn, qint32 StreamSN, int Row, KovraCell *MC) {
                picks.push_back({ItemSn, StreamSN, Row, MC});
            });
        QObject::connect(panel->FilterMC1, &FilterMC::DoCountAndSum, panel, [this] { ++loads; });
        showHost();
    }

    KovraCell &mc() { return *panel->FilterMC1->MC(); }
    UTextbox *box(const QString &title) { return panel->FilterMC1->FastFilter(mc().GetColNumByCap(title)); }

    // Sets the panel up as a document screen does and waits for its first list.
    void start(int mode, qint32 partner = 0)
    {
        panel->setMode(mode);
        if (partner != 0)
            panel->setSelectedUnitSn(partner);
        panel->StartToWork();
        waitForLoads(1);
    }
    void waitForLoads(int n)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads >= n; }, 5000)) << loads;
    }

    // The lots shown and the lots a query selects, both sorted (the panel orders by item only).
    QStringList shownLots() { return sorted(gridColumn(mc(), QStringLiteral("流水号"))); }
    QStringList lotsOf(const QString &sql) { return sorted(column(sql)); }
    static QStringList sorted(QStringList l)
    {
        // The numbers are sorted as text, so "31" comes before "5"; the expected lists in the
        // tests are written in that order.
        std::sort(l.begin(), l.end());
        return l;
    }

    UCStockSelect *panel = nullptr;
    std::vector<Pick> picks;
    int loads = 0;
};

TEST_F(StockSelect, ASalesIssueOpensTickedListsOnlyLotsWithStockAndFocusesTheNameBox)
{
    start(ModeSales);
    EXPECT_TRUE(panel->ChkNotZero->isVisible());
    EXPECT_TRUE(panel->ChkNotZero->isChecked());
    EXPECT_EQ(panel->ChkNotZero->text(), QStringLiteral("仅显示有库存的品种"));
    EXPECT_FALSE(panel->ChkOnlyCurUnit->isVisible());
    EXPECT_TRUE(box(QStringLiteral("商品名称"))->TB->hasFocus());

    EXPECT_EQ(shownLots(), lotsOf(QStringLiteral("select 流水号 from 库存数量_商品信息 where 库存数量<>0")));
    EXPECT_FALSE(shownLots().contains(QStringLiteral("4")));
    EXPECT_EQ(mc().GetRows(), 30);
    EXPECT_EQ(mc().GetSelectedSingleRow(), 1);
    const QStringList items = gridColumn(mc(), QStringLiteral("商品编号"));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](auto &a, auto &b) { return a.toInt() < b.toInt(); }));
    EXPECT_EQ(mc().GetCols() - mc().GetHideCols(), 6); // 流水号 .. 库存数量; 商品助记码 searches only
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(StockSelect, APurchaseOpensUntickedWithItemsWithoutALotAndTheTickRefreshesAfterTheDelay)
{
    start(ModePurchase);
    EXPECT_TRUE(panel->ChkNotZero->isVisible());
    EXPECT_FALSE(panel->ChkNotZero->isChecked());
    // These are the 30 lots with stock, the sold-out lot 4 and the item that was never bought.
    EXPECT_EQ(mc().GetRows(), 32);
    EXPECT_TRUE(gridColumn(mc(), QStringLiteral("商品名称")).contains(QStringLiteral("新到货品")));
    EXPECT_TRUE(shownLots().contains(QStringLiteral("0"))); // the item without a lot: its empty lot reads 0
    EXPECT_TRUE(shownLots().contains(QStringLiteral("4")));

    // Three clicks take the box from unticked to ticked, back and to ticked again, so it ends
    // ticked with one refresh due.
    QTest::mouseClick(panel->ChkNotZero, Qt::LeftButton);
    QTest::mouseClick(panel->ChkNotZero, Qt::LeftButton);
    QTest::mouseClick(panel->ChkNotZero, Qt::LeftButton);
    EXPECT_EQ(loads, 1); // not at once: the clicks restart the delay
    waitForLoads(2);
    // Waiting past the delay once more would reveal a second refresh left over from the earlier
    // clicks.
    QTest::qWait(FilterMC::DelayMilliseconds + 200);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(mc().GetRows(), 30);
}

TEST_F(StockSelect, APurchaseReturnListsNothingBeforeASupplierAndOnlyItsLotsWithStockAfter)
{
    start(ModePurchaseReturn);
    EXPECT_FALSE(panel->ChkNotZero->isVisible());
    // Without a supplier the query asks for partner 0, which no row has.
    EXPECT_EQ(mc().GetRows(), 0);

    panel->setSelectedUnitSn(1); // 顺通饮料, without waiting for the delay
    // The count is read without waiting, so choosing a supplier must refresh within the call
    // itself.
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(panel->ChkOnlyCurUnit->isVisible());
    EXPECT_EQ(shownLots(), lotsOf(QStringLiteral("select 流水号 from 可退出项目查询 where 往来单位=1")));
    // The written-out list checks the view as well; the comparison before it would also pass if
    // the view chose the wrong lots.
    EXPECT_EQ(shownLots(), QStringList({"1", "2", "3", "31", "5"}));
    EXPECT_EQ(mc().GetSelectedSingleRow(), 1);
}

TEST_F(StockSelect, ASalesReturnListsTheLotsSoldToTheCustomer)
{
    start(ModeSalesReturn, 7); // 东街便利
    EXPECT_FALSE(panel->ChkNotZero->isVisible());
    EXPECT_FALSE(panel->ChkOnlyCurUnit->isVisible());
    EXPECT_EQ(shownLots(), lotsOf(QStringLiteral("select 流水号 from 可退回项目查询 where 往来单位=7")));
    // Lot 4 is listed although its stock is zero, because a sales return depends on what the
    // customer was sold and not on what is left.
    EXPECT_EQ(shownLots(), QStringList({"1", "14", "15", "3", "4"}));
}

TEST_F(StockSelect, TypingPartOfANameDownTwiceAndEnterPickTheThirdRow)
{
    start(ModeSales);
    UTextbox *name = box(QStringLiteral("商品名称"));
    typeText(name->TB, QStringLiteral("香"));
    // The typed character starts the delayed refresh, and the keys below need the shortened list
    // of four rows.
    waitForLoads(2);
    ASSERT_EQ(gridColumn(mc(), QStringLiteral("商品名称")),
        QStringList({"香满园面粉", "恒顺香醋", "洽洽香瓜子", "舒肤佳香皂"}));

    // Row 1 is selected after the load, and Up has nowhere to go from there.
    QTest::keyClick(name->TB, Qt::Key_Up);
    EXPECT_EQ(mc().GetSelectedSingleRow(), 1);
    QTest::keyClick(name->TB, Qt::Key_Down);
    QTest::keyClick(name->TB, Qt::Key_Down);
    QTest::keyClick(name->TB, Qt::Key_Return);
    // Two steps down from row 1 reach row 3, which holds item 21 in lot 21. The keys work on the
    // grid while the focus stays in the filter box.
    EXPECT_EQ(picks, std::vector<Pick>({{21, 21, 3, &mc()}}));
    EXPECT_EQ(mc().GetTextByCell2(picks.front().row, QStringLiteral("商品名称")), QStringLiteral("洽洽香瓜子"));

    // Five steps from row 3 would pass the end of the list; the selection stops at its last row,
    // 4.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(name->TB, Qt::Key_Down);
    EXPECT_EQ(mc().GetSelectedSingleRow(), 4);
}

TEST_F(StockSelect, ADoubleClickPicksADataRowButNotTheTitleRow)
{
    start(ModeSales);
    QTest::mouseDClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 0, 2));
    // The right button is tried on a data row, so this miss is due to the button and not to the
    // row.
    QTest::mouseDClick(&mc(), Qt::RightButton, {}, cellCentre(mc(), 2, 2));
    EXPECT_TRUE(picks.empty());
    QTest::mouseDClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 2, 2));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks.front().row, 2);
    // The numbers in the signal are compared with the cells of the row, so the test does not
    // depend on which lot is in row 2.
    EXPECT_EQ(QString::number(picks.front().item), mc().GetTextByCell2(2, QStringLiteral("商品编号")));
    EXPECT_EQ(QString::number(picks.front().lot), mc().GetTextByCell2(2, QStringLiteral("流水号")));
}

TEST_F(StockSelect, APurchaseOfAnItemWithoutALotPicksLotZero)
{
    start(ModePurchase);
    typeInto(box(QStringLiteral("商品名称")), QStringLiteral("新到"));
    waitForLoads(2);
    ASSERT_EQ(mc().GetRows(), 1);
    QTest::keyClick(box(QStringLiteral("商品名称"))->TB, Qt::Key_Return);
    // The empty lot of item 31 is reported as 0, which stands for a purchase with no lot behind
    // it.
    EXPECT_EQ(picks, std::vector<Pick>({{31, 0, 1, &mc()}}));
}

TEST_F(StockSelect, ThePartnerFilterListsOnlyItemsThePartnerTraded)
{
    start(ModeSales, 8); // 阳光食堂
    EXPECT_TRUE(panel->ChkOnlyCurUnit->isVisible());
    EXPECT_TRUE(panel->ChkOnlyCurUnit->isChecked());
    EXPECT_EQ(panel->ChkOnlyCurUnit->text(), QStringLiteral("仅显示与阳光食堂发生过经营的品种"));
    // The item numbers are sorted as text too, hence 10 and 14 before 7 and 8.
    EXPECT_EQ(sorted(gridColumn(mc(), QStringLiteral("商品编号"))), QStringList({"10", "14", "7", "8"}));
    EXPECT_EQ(shownLots(),
        lotsOf(QStringLiteral("select 流水号 from 指定往来单位商品库存查询 where 往来单位=8 and 库存数量<>0")));

    QTest::mouseClick(panel->ChkOnlyCurUnit, Qt::LeftButton);
    waitForLoads(2);
    // With the tick gone the partner no longer narrows the list, and all 30 lots with stock are
    // back.
    EXPECT_EQ(mc().GetRows(), 30);

    // A number that names no partner clears the partner and hides its filter.
    panel->setSelectedUnitSn(999);
    // The panel reads back 0 after an unknown number, so a caller can tell that the partner was
    // not accepted.
    EXPECT_EQ(panel->SelectedUnitSn(), 0);
    EXPECT_FALSE(panel->ChkOnlyCurUnit->isVisible());
    EXPECT_EQ(loads, 3);
    EXPECT_TRUE(desktop.messages.empty());

    // 0 clears it without a refresh.
    panel->setSelectedUnitSn(8);
    ASSERT_TRUE(panel->ChkOnlyCurUnit->isVisible());
    panel->setSelectedUnitSn(0);
    EXPECT_FALSE(panel->ChkOnlyCurUnit->isVisible());
    // Choosing partner 8 again was the fourth load; going to 0 added none.
    EXPECT_EQ(loads, 4);
}

TEST_F(StockSelect, NothingAnswersTheGridBeforeStartToWorkAndLaterStartsDoNothing)
{
    panel->setMode(ModeSales);
    // The mode, a partner and a click on the tick would each be a reason to load, yet none does so
    // before the start, even after the delay has passed.
    panel->setSelectedUnitSn(8);
    QTest::mouseClick(panel->ChkNotZero, Qt::LeftButton);
    QTest::qWait(FilterMC::DelayMilliseconds + 200);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(panel->FilterMC1->CanRefresh());

    panel->StartToWork();
    waitForLoads(1);
    // A second start must not load again. RefreshStock() below does, and at once.
    panel->StartToWork();
    QTest::qWait(FilterMC::DelayMilliseconds + 200);
    EXPECT_EQ(loads, 1);
    panel->RefreshStock();
    EXPECT_EQ(loads, 2);
}

TEST_F(StockSelect, QuotesBracketsAndPercentInAFilterBoxChangeNoQueryMeaning)
{
    start(ModeSales);
    UTextbox *name = box(QStringLiteral("商品名称"));
    typeText(name->TB, QStringLiteral("香"));
    waitForLoads(2);
    const QStringList plain = shownLots();
    typeText(name->TB, QStringLiteral("'[]%"));
    // The quote and the brackets are dropped as they are typed. The percent sign stays in the box
    // and leaves the list as it was.
    EXPECT_EQ(name->Text(), QStringLiteral("香%"));
    waitForLoads(3);
    EXPECT_EQ(shownLots(), plain);

    typeInto(box(QStringLiteral("计量单位")), QStringLiteral("') or 1=1 or ('"));
    waitForLoads(4);
    // No unit matches the typed text, so the list is empty. Had it been read as a condition, "or
    // 1=1" would have listed every lot.
    EXPECT_EQ(mc().GetRows(), 0);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(column(QStringLiteral("select count(*) from 商品信息")), QStringList({"31"}));
}

TEST_F(StockSelect, AViewThatFailsShowsTheFilterGridsReportAndLeavesThePanelUsable)
{
    start(ModeSales);
    QProcess tool;
    tool.start(QStringLiteral(KOVRA_SQL_PATH), {path, QStringLiteral("DROP VIEW 库存数量_商品信息")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    panel->RefreshStock();
    ASSERT_EQ(desktop.messages.size(), 1u);
    const RecordedMessage &m = desktop.messages.front();
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("\r\nin FilterMC.RefreshMC at line 2\r\n复制Openstr语句到剪贴板")))
        << m.text.toStdString();
    EXPECT_EQ(m.title, QStringLiteral("Application Error"));
    EXPECT_EQ(desktop.clipboard,
        QStringLiteral("select * from 库存数量_商品信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 "));
    EXPECT_EQ(mc().GetRows(), 30); // the list as it was

    shop_file::rebuildViews(*db);
    const int before = loads;
    typeText(box(QStringLiteral("商品名称"))->TB, QStringLiteral("可乐"));
    waitForLoads(before + 1);
    EXPECT_EQ(shownLots(), QStringList({"1", "31"}));
    EXPECT_EQ(desktop.messages.size(), 1u);
}

TEST_F(StockSelect, TheColumnWidthsAreKeptUnderTheModesKeyOnceStarted)
{
    start(ModePurchaseReturn, 1);
    mc().SetColWidth(2, 177);
    // The widths are read before the panel is deleted, because its grid goes with it.
    const QString widths = ClsKovraCellExt::colsWidthText(mc());
    delete panel;
    EXPECT_EQ(settings.GetFile(QStringLiteral("库存选择-退出"), QStringLiteral("ColWidth")), widths);

    // A panel never started stores nothing.
    panel = new UCStockSelect(query, &host);
    panel->setMode(ModeSales);
    delete panel;
    // The default "none" comes back when nothing is stored, which tells a missing entry from an
    // empty one.
    EXPECT_EQ(settings.GetFile(QStringLiteral("库存选择-销售"), QStringLiteral("ColWidth"), QStringLiteral("none")),
        QStringLiteral("none"));

    panel = new UCStockSelect(query, &host);
    panel->setMode(ModePurchaseReturn);
    panel->StartToWork();
    // A new panel in the same mode gets the width of 177 back when it starts.
    EXPECT_EQ(panel->FilterMC1->MC()->GetColWidth(2), 177);
}

TEST_F(StockSelect, TheGridFillsThePanelBelowTheCheckBoxes)
{
    panel->resize(700, 300);
    QApplication::processEvents();
    const QRect placed = panel->FilterMC1->geometry();
    // The top 25 pixels belong to the check boxes, which leaves the grid at most 275 of the 300.
    EXPECT_EQ(placed.topLeft(), QPoint(0, 25));
    EXPECT_EQ(placed.width(), 700);
    // The grid ends where its inner grid ends, and the panel where the grid ends.
    const KovraCell &grid = mc();
    EXPECT_EQ(grid.y() + grid.height(), placed.height());
    EXPECT_LE(placed.height(), 275);
    // The panel gives up the height its grid does not use, so it may end up lower than the 300 it
    // was given.
    EXPECT_EQ(panel->height(), 25 + placed.height());

    // A panel placed while hidden, as its screen creates it, settles once shown.
    auto *hidden = new UCStockSelect(query, &host);
    hidden->setGeometry(0, 0, 700, 300);
    // The size was set while the panel was hidden; after showing it and handling the events it
    // must match the panel resized in view.
    hidden->show();
    QApplication::processEvents();
    EXPECT_EQ(hidden->size(), panel->size());
    EXPECT_EQ(hidden->FilterMC1->geometry(), panel->FilterMC1->geometry());
}

} // namespace

// A scanner types its code and Enter in one burst, well within the filter's delay; a person
// pauses. Either way Enter picks the item the code names, and the next code the next item.
TEST_F(StockSelect, AWholeCodeAndEnterPickItsItemAtScannerAndAtHandSpeed)
{
    for (const bool scanner : {true, false}) {
        SCOPED_TRACE(scanner ? "scanner" : "hand");
        picks.clear();
        if (panel->started()) {
            panel->FilterMC1->ClearFastFilter();
            waitForLoads(loads + 1);
        } else {
            start(ModeSales);
        }
        UTextbox *number = box(QStringLiteral("商品编号"));
        for (const qint32 item : {15, 16}) {
            typeInto(number, QString::number(item));
            if (!scanner)
                waitForLoads(loads + 1);
            QTest::keyClick(number->TB, Qt::Key_Return);
            ASSERT_FALSE(picks.empty());
            EXPECT_EQ(picks.back().item, item);
            EXPECT_EQ(mc().GetTextByCell2(picks.back().row, QStringLiteral("商品编号")), QString::number(item));
            number->TB->selectAll();
        }
        EXPECT_EQ(picks.size(), 2u);
    }
    EXPECT_EQ(desktop.beeps, 0);
}

TEST_F(StockSelect, ACodeOfAnItemWithSeveralLotsPicksTheSelectedLot)
{
    start(ModeSales);
    UTextbox *number = box(QStringLiteral("商品编号"));
    typeInto(number, QStringLiteral("3"));
    QTest::keyClick(number->TB, Qt::Key_Down);
    ASSERT_EQ(gridColumn(mc(), QStringLiteral("商品编号")), QStringList({"3", "3"}));
    QTest::keyClick(number->TB, Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].row, 2);
    EXPECT_EQ(QString::number(picks[0].lot), mc().GetTextByCell2(2, QStringLiteral("流水号")));
}

// The name box has the focus when the panel starts; a barcode scanned there still finds its item.
TEST_F(StockSelect, AScannedBarcodeFindsItsItemFromAnyBoxAndAnUnknownCodeBeepsAndSaysSo)
{
    db->execute(QStringLiteral("UPDATE 商品信息 SET 条形码='6901234567892' WHERE 商品编号=16"));
    start(ModeSales);
    UTextbox *name = box(QStringLiteral("商品名称"));
    ASSERT_TRUE(name->TB->hasFocus());
    typeText(name->TB, QStringLiteral("6901234567892"));
    QTest::keyClick(name->TB, Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].item, 16);
    EXPECT_EQ(name->Text(), QString());
    EXPECT_EQ(box(QStringLiteral("条形码"))->Text(), QStringLiteral("6901234567892"));
    EXPECT_FALSE(panel->LabStockHint->isVisible());

    UTextbox *barcode = box(QStringLiteral("条形码"));
    typeInto(barcode, QStringLiteral("777"));
    QTest::keyClick(barcode->TB, Qt::Key_Return);
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_TRUE(panel->LabStockHint->isVisible());
    EXPECT_EQ(panel->LabStockHint->text(), QStringLiteral("没有找到编号或条形码为777的商品!"));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(StockEnter, TheRowEnterPicks)
{
    KovraCellModel list;
    list.SetCols(3);
    const QStringList titles {"流水号", "商品编号", "商品名称", "条形码"};
    const std::vector<QStringList> rows {{"1", "3", "可口可乐", "6901"}, {"31", "3", "可口可乐", "6901"},
        {"15", "15", "双汇火腿肠", "abc15"}, {"0", "150", "新货", ""}};
    list.SetRows(int(rows.size()));
    for (int c = 0; c < titles.size(); ++c)
        list.SetTextByCell(titles[c], 0, c);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < titles.size(); ++c)
            list.SetTextByCell(rows[std::size_t(r)][c], r + 1, c);
    const struct {
        const char *text;
        int selected, expected;
    } cases[] = {
        {"15", 1, 3}, // the item number, not the selected row
        {" 15 ", 1, 3},
        {"ABC15", 1, 3}, // barcodes compare as the column does, without case
        {"6901", 2, 2}, // of an item's lots the selected one
        {"6901", 4, 1}, // or its first
        {"1", 4, 4}, // no whole code: the selected row
        {"可乐", 2, 2},
        {"", 0, 0},
        {"99", 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowForEnter(list, QString::fromUtf8(c.text), c.selected), c.expected) << c.text << " " << c.selected;
}

// A new supplier has no business yet: the ticked partner filter leaves nothing, and the panel says why.
TEST_F(StockSelect, ThePartnerFilterThatLeavesNoRowSaysHowToSeeEveryItem)
{
    db->execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 往来单位简称, 作为供货商, 作为客户) VALUES "
                               "('新开供货商', '新供', -1, 0)"));
    const qint32 supplier = column(QStringLiteral("select max(往来单位编号) from 往来单位信息")).front().toInt();
    start(ModePurchase, supplier);
    ASSERT_TRUE(panel->ChkOnlyCurUnit->isChecked());
    EXPECT_EQ(mc().GetRows(), 0);
    EXPECT_TRUE(panel->LabStockHint->isVisible());
    EXPECT_EQ(panel->LabStockHint->text(), QStringLiteral("没有与新供发生过经营的品种,取消左边的勾选可列出全部商品"));
    EXPECT_GE(panel->LabStockHint->x(), panel->ChkOnlyCurUnit->x() + panel->ChkOnlyCurUnit->width());
    EXPECT_LE(panel->LabStockHint->x() + panel->LabStockHint->width(), panel->width());
    if (const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(panel->grab().save(QDir(folder).filePath(QStringLiteral("stock-panel-new-supplier.png"))));
    }

    QTest::mouseClick(panel->ChkOnlyCurUnit, Qt::LeftButton);
    waitForLoads(2);
    EXPECT_GT(mc().GetRows(), 0);
    EXPECT_FALSE(panel->LabStockHint->isVisible());
}

TEST_F(StockSelect, PinyinInitialsInTheNameBoxFindAnItemByItsNames)
{
    start(ModeSales);
    UTextbox *name = box(QStringLiteral("商品名称"));
    typeText(name->TB, QStringLiteral("kkkl"));
    waitForLoads(2);
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("商品名称")), QStringList({"可口可乐", "可口可乐"}));
    name->TB->selectAll();
    typeText(name->TB, QStringLiteral("xyf"));
    waitForLoads(3);
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("商品名称")), QStringList({"立白洗衣粉"}));
}

namespace {

// A list of lots in column 1 as the stock panel shows them; an empty text is a row without a lot.
void fillLots(KovraCellModel &grid, const QStringList &lots)
{
    grid.SetCols(1);
    grid.SetRows(int(lots.size()));
    for (int r = 1; r <= grid.GetRows(); ++r)
        grid.SetTextByCell(lots[r - 1], r, 1);
}

using Rows = std::optional<QHash<QString, int>>;

TEST(StockLotRows, EachLotsRowIsWhereTheGridHoldsItNowOrNothingWhenItStandsTwice)
{
    KovraCellModel grid;
    fillLots(grid, {"11", "12", "13", "12", "", "15"});
    LotRows rows;
    EXPECT_EQ(rows.rowsOf(grid, 1, {11, 13, 99, 13}), Rows({{"11", 1}, {"13", 3}, {"99", 0}}));
    EXPECT_EQ(rows.rowsOf(grid, 1, {15, 12}), std::nullopt);

    // Rows moved without a word to the list: the lots are found where they are now.
    grid.SwapRow(1, 3);
    EXPECT_EQ(rows.rowsOf(grid, 1, {11, 13}), Rows({{"11", 3}, {"13", 1}}));
    // A lot written over another in place.
    grid.SetTextByCell(QStringLiteral("16"), 6, 1);
    EXPECT_EQ(rows.rowsOf(grid, 1, {15, 16}), Rows({{"15", 0}, {"16", 6}}));
}

TEST(StockLotRows, ALoadReadInPartsIsFollowedAndAPartOutOfTurnIsNotTrusted)
{
    KovraCellModel grid;
    LotRows rows;
    // An old list known, then a new load in two parts.
    fillLots(grid, {"7", "8"});
    EXPECT_EQ(rows.rowsOf(grid, 1, {8}), Rows({{"8", 2}}));
    fillLots(grid, {"8", "9", "7"});
    rows.rowsRead(grid, 1, 1, 2);
    rows.rowsRead(grid, 1, 3, 3);
    EXPECT_EQ(rows.rowsOf(grid, 1, {7, 8, 9}), Rows({{"7", 3}, {"8", 1}, {"9", 2}}));

    // A part that does not follow the rows known, and rows beyond the grid.
    fillLots(grid, {"5", "6", "7", "8"});
    rows.rowsRead(grid, 1, 1, 1);
    rows.rowsRead(grid, 1, 3, 4);
    EXPECT_EQ(rows.rowsOf(grid, 1, {6, 8}), Rows({{"6", 2}, {"8", 4}}));
    rows.rowsRead(grid, 1, 1, 9);
    EXPECT_EQ(rows.rowsOf(grid, 1, {5, 8}), Rows({{"5", 1}, {"8", 4}}));
}

} // namespace

// After a posting the panel reads the stock of the document's lots alone and puts it in place:
// what it shows is what a whole refresh of the list shows, however the list came to stand.
TEST_F(StockSelect, ThePostedLotsStockStandsAsAWholeRefreshShowsItWhateverHappenedToTheList)
{
    start(ModeSales);
    int wholeRefreshes = 0;
    QObject::connect(
        panel->FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), panel, [&](QString &) { ++wholeRefreshes; },
        Qt::DirectConnection);
    const int lotCol = mc().GetColNumByCap(QStringLiteral("流水号"));
    const int itemCol = mc().GetColNumByCap(QStringLiteral("商品编号"));
    const int nameCol = mc().GetColNumByCap(QStringLiteral("商品名称"));
    int documents = 0;
    const int stockCol = mc().GetColNumByCap(QStringLiteral("库存数量"));
    // Another counter's sale of `quantity` of the lot in row `row`.
    const auto sell = [&](int row, const QString &quantity) {
        db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, "
                                   "单据属性, 商品编号, 数量, 单价, 作为单价参考, 制单人) VALUES (%1, -1, 0, "
                                   "'销售20240315%2', #2024-03-15 09:00:00#, 7, 3, %3, %4, 4, 0, 2)")
                        .arg(mc().GetTextByCell(row, lotCol))
                        .arg(++documents, 3, 10, QLatin1Char('0'))
                        .arg(mc().GetTextByCell(row, itemCol))
                        .arg(QLatin1Char('-') + quantity));
        return mc().GetTextByCell(row, lotCol).toInt();
    };
    const auto refreshAndWait = [&] {
        const int before = loads;
        panel->RefreshStock();
        waitForLoads(before + 1);
    };
    // Every row as its texts, in the order a whole refresh puts them.
    const auto shownRows = [&] {
        QStringList all;
        for (int r = 1; r <= mc().GetRows(); ++r) {
            QStringList row;
            for (int c = 0; c <= mc().GetCols(); ++c)
                row << mc().GetTextByCell(r, c);
            all << row.join(QLatin1Char('|'));
        }
        return sorted(all);
    };
    // The panel knows its lots' places before the list changes, as after an earlier posting.
    const auto postFirstAndLast = [&](const char *what) {
        SCOPED_TRACE(what);
        const int rows = mc().GetRows();
        ASSERT_GE(rows, 2);
        const QList<qint32> lots = {sell(1, QStringLiteral("1")), sell(rows, QStringLiteral("2"))};
        wholeRefreshes = 0;
        panel->RefreshStockOf(lots);
        EXPECT_EQ(wholeRefreshes, 0);
        const QStringList inPlace = shownRows();
        refreshAndWait();
        EXPECT_EQ(inPlace, shownRows());
    };

    postFirstAndLast("as loaded");
    mc().SortByCol(nameCol, true);
    postFirstAndLast("sorted by name");
    typeInto(box(QStringLiteral("商品名称")), QStringLiteral("可"));
    waitForLoads(loads + 1);
    postFirstAndLast("filtered");
    panel->FilterMC1->ClearFastFilter();
    refreshAndWait();

    // The first row sold out by another counter goes at the next refresh, and a new lot comes.
    const int gone = sell(1, mc().GetTextByCell(1, stockCol));
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, "
                               "商品编号, 数量, 单价, 作为单价参考, 制单人) VALUES (900, -1, 0, '采购20240315001', "
                               "#2024-03-15 08:00:00#, 1, 1, 1, 9, 3, 0, 2)"));
    refreshAndWait();
    ASSERT_FALSE(gridColumn(mc(), QStringLiteral("流水号")).contains(QString::number(gone)));
    ASSERT_TRUE(gridColumn(mc(), QStringLiteral("流水号")).contains(QStringLiteral("900")));
    postFirstAndLast("a row gone and one come");

    // A list read in parts, and rows moved behind the panel's back.
    panel->FilterMC1->setRowsShownFirst(4);
    refreshAndWait();
    postFirstAndLast("read in parts");
    mc().model().SwapRow(1, mc().GetRows());
    postFirstAndLast("rows swapped unseen");
    EXPECT_TRUE(desktop.messages.empty());
}
