// The stock view "库存情况" on the demo shop, through the real screen. The totals were worked out by
// hand from the demo's posted documents: every lot's receipt less its posted returns and sales,
// plus its posted sales returns, valued at the lot's receipt price.

#include "ReportsFixture.h"

#include "reports/FrmLedgerView.h"
#include "reports/FrmStockView.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class StockViewTest : public OnBothBackends<ReportsTest> {
protected:
    FrmStockView &openStock(const ShopContext &shop) { return open(new FrmStockView(shop)); }
    FrmStockView &view() { return static_cast<FrmStockView &>(*screen); }
    KovraCell &grid() { return gridOf(view().FilterMC1); }
    UTextbox *nameBox() { return view().FilterMC1->FastFilter(grid().GetColNumByCap(u8("商品名称"))); }
};

TEST_P(StockViewTest, TheManagerSeesCostsAndTotalsOverTheListedRows)
{
    FrmStockView &v = openStock(operatorWithout());
    EXPECT_EQ(v.windowTitle(), u8("库存情况"));
    EXPECT_TRUE(v.ChkNotZero->isChecked());
    EXPECT_EQ(v.ChkNotZero->text(), u8("仅显示有库存的品种"));
    EXPECT_TRUE(titles(grid()).contains(u8("成本金额")));
    EXPECT_TRUE(v.LabSum2->isVisible());
    // 31 lots, none of them sold out.
    EXPECT_EQ(grid().GetRows(), 31);
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1657"));
    EXPECT_EQ(v.LabSum2->text(), u8("成本金额合计=9466.3"));
    ASSERT_TRUE(nameBox());
    EXPECT_EQ(v.focusWidget(), nameBox()->TB);

    // Two lots of cola: 100 − 30 − 50 + 5 at 2.2 and 60 − 10 at 2.15.
    type(nameBox(), u8("可乐"));
    v.FilterMC1->RefreshMC();
    // The view orders by item only: a file gives one item's lots in their order, a server in its own.
    QStringList cola = column(grid(), u8("库存数量"));
    if (onServer())
        cola.sort();
    EXPECT_EQ(cola, (QStringList {u8("25"), u8("50")}));
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=75"));
    EXPECT_EQ(v.LabSum2->text(), u8("成本金额合计=162.5"));
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
}

TEST_P(StockViewTest, WithoutTheRightToSeeCostsNoCostColumnNorCostTotalAndWidthsOfItsOwn)
{
    FrmStockView &v = openStock(operatorWithout({50}));
    for (const char *hidden : {"成本金额", "成本单价", "供货商"})
        EXPECT_FALSE(titles(grid()).contains(u8(hidden))) << hidden;
    EXPECT_FALSE(v.LabSum2->isVisible());
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1657"));
    type(nameBox(), u8("可乐"));
    v.FilterMC1->RefreshMC();
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=75"));
    EXPECT_FALSE(v.LabSum2->isVisible());
    EXPECT_FALSE(v.LabSum2->text().contains(u8("162.5")));

    grid().SetColWidth(1, 222);
    closeScreen();
    EXPECT_TRUE(ini.GetFile(u8("库存情况"), QStringLiteral("ColWidth")).contains(QStringLiteral("222,")));
    EXPECT_TRUE(ini.GetFile(u8("库存情况-有成本"), QStringLiteral("ColWidth")).isEmpty());

    // The manager's widths are kept apart.
    FrmStockView &manager = openStock(operatorWithout());
    EXPECT_NE(gridOf(manager.FilterMC1).GetColWidth(1), 222);
}

TEST_P(StockViewTest, ASoldOutLotIsListedOnlyUnticked)
{
    // A posted sale of the whole lot 4 (60 units of 凉茶).
    db->execute(u8("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
                   "VALUES (4, -1, '销售2024-03-14-0001', '2024-03-14 09:00:00', 1, 3, 5, -60, 3.5)"));
    db->execute(u8("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES ('新品茶', '瓶')"));
    FrmStockView &v = openStock(operatorWithout());
    EXPECT_FALSE(column(grid(), u8("流水号")).contains(QStringLiteral("4")));
    EXPECT_FALSE(column(grid(), u8("商品名称")).contains(u8("新品茶")));
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1597"));

    // The click only restarts the refresh delay.
    int refreshes = 0;
    QObject::connect(v.FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), [&](QString &) { ++refreshes; });
    QTest::mouseClick(v.ChkNotZero, Qt::LeftButton, {}, QPoint(5, v.ChkNotZero->height() / 2));
    EXPECT_FALSE(v.ChkNotZero->isChecked());
    EXPECT_EQ(refreshes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, 3000);
    const QStringList names = column(grid(), u8("商品名称"));
    ASSERT_TRUE(names.contains(u8("新品茶")));
    EXPECT_TRUE(column(grid(), u8("流水号")).contains(QStringLiteral("4")));
    EXPECT_EQ(rows(u8("select 库存数量 from 库存数量_商品信息 where 商品名称='新品茶'")),
        (std::vector<QStringList> {{QString()}}));
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1597"));
}

TEST_P(StockViewTest, AReceiptPostedElsewhereShowsAtTheNextRefresh)
{
    FrmStockView &v = openStock(operatorWithout());
    // The unposted receipt from 城南百货: 24 of cola at 2.3 and 30 of crisps at 4.8.
    db->execute(u8("UPDATE 流水清单 SET 是否上账=-1 WHERE 单据属性=1 AND 是否上账=0 AND 是否作废=0"));
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1657"));
    v.FilterMC1->RefreshMC();
    EXPECT_EQ(grid().GetRows(), 33);
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1711"));
    EXPECT_EQ(v.LabSum2->text(), u8("成本金额合计=9665.5"));
}

TEST_P(StockViewTest, AFailingQueryIsReportedAndTheListAndItsTotalsStay)
{
    FrmStockView &v = openStock(operatorWithout());
    db->execute(u8("DROP VIEW 库存数量_商品信息_成本信息"));
    v.FilterMC1->RefreshMC();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Application Error"));
    // Each database says it in its own words.
    const QString missing = onServer() ? u8("relation \"库存数量_商品信息_成本信息\" does not exist")
                                       : u8("no such table: 库存数量_商品信息_成本信息");
    EXPECT_EQ(desktop.messages[0].text, missing + u8("\r\nin FilterMC.RefreshMC at line 2\r\n复制Openstr语句到剪贴板"));
    EXPECT_EQ(desktop.clipboard,
        u8("select * from 库存数量_商品信息_成本信息 where 1=1  and 库存数量<>0 ORDER BY 商品编号 "));
    EXPECT_EQ(grid().GetRows(), 31);
    EXPECT_EQ(v.LabSum1->text(), u8("数量合计=1657"));
    EXPECT_EQ(v.LabSum2->text(), u8("成本金额合计=9466.3"));
}

TEST_P(StockViewTest, TheGridSitsBelowTheCheckBoxWithTheTotalsUnderItAndTheTitleCentred)
{
    FrmStockView &v = openStock(operatorWithout());
    EXPECT_EQ(v.ChkNotZero->pos(), QPoint(6, 54));
    EXPECT_TRUE(captionFits(v.ChkNotZero));
    for (const QSize size : {QSize(1000, 640), QSize(1300, 500)}) {
        v.resize(size);
        const QRect filter = v.FilterMC1->geometry();
        EXPECT_EQ(
            filter, QRect(0, v.ChkNotZero->geometry().bottom() + 1, size.width(), (size.height() * 15 - 1900) / 15))
            << size.width();
        EXPECT_EQ(v.LabSum1->y(), (810 + filter.height() * 15 + 330) / 15) << size.width();
        EXPECT_EQ(v.LabSum2->y(), v.LabSum1->y()) << size.width();
        EXPECT_LE(std::abs(v.LabTit->x() - (size.width() - v.LabTit->width()) / 2), 1) << size.width();
    }
    // Shown as an icon, the window keeps its controls where they were.
    const QRect placed = v.FilterMC1->geometry();
    v.showMinimized();
    ASSERT_TRUE(v.isMinimized());
    v.resize(700, 300);
    EXPECT_EQ(v.FilterMC1->geometry(), placed);
    v.showNormal();
    for (QLabel *label : {v.LabTit, v.LabSum1, v.LabSum2}) {
        EXPECT_EQ(label->font().family(), u8("宋体")) << label->objectName().toStdString();
        EXPECT_EQ(label->font().pointSizeF(), 14.25) << label->objectName().toStdString();
        EXPECT_EQ(label->font().bold(), label == v.LabTit) << label->objectName().toStdString();
    }
    // One row selected at a time, out of the grid's own rows.
    EXPECT_EQ(grid().GetSelectMode(), 1);
    EXPECT_TRUE(grid().GetShadowMode());
    EXPECT_TRUE(grid().GetIndicateBeginningAndEnding());
}

TEST_P(StockViewTest, TheRefreshTextPutsTheFilterBeforeTheStockConditionAndTheOrder)
{
    const QString filter = u8(" and 商品名称 like '%可%'");
    EXPECT_EQ(StockViewLogic(operatorWithout()).refreshSql(filter, true),
        u8("select * from 库存数量_商品信息_成本信息 where 1=1  and 商品名称 like '%可%' and 库存数量<>0 ORDER BY "
           "商品编号 "));
    EXPECT_EQ(StockViewLogic(operatorWithout({50})).refreshSql(filter, false),
        u8("select * from 库存数量_商品信息 where 1=1  and 商品名称 like '%可%' ORDER BY 商品编号 "));
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

// Pinyin initials in the name box of both reports find the item by its name and short name, with
// l and r folded into n as the stored initials are.
class ReportPinyinTest : public OnBothBackends<ReportsTest> { };

TEST_P(ReportPinyinTest, TheNameBoxOfEachReportFindsItemsByTheirInitials)
{
    const struct {
        const char *typed;
        QStringList names;
    } cases[] = {
        {"kkkn", {u8("可口可乐")}}, {"kkkl", {u8("可口可乐")}}, // typed l, stored n
        {"lbx", {u8("立白洗衣粉")}}, {"xyf", {u8("立白洗衣粉")}}, // the short name's initials
    };
    for (const bool ledger : {false, true}) {
        SCOPED_TRACE(ledger ? "经营流水" : "库存情况");
        FilterMC *filter = ledger ? open(new FrmLedgerView(operatorWithout())).FilterMC1
                                  : open(new FrmStockView(operatorWithout())).FilterMC1;
        KovraCell &grid = gridOf(filter);
        UTextbox *name = filter->FastFilter(grid.GetColNumByCap(u8("商品名称")));
        ASSERT_TRUE(name);
        for (const auto &c : cases) {
            type(name, QString::fromUtf8(c.typed));
            filter->RefreshMC();
            ASSERT_GT(grid.GetRows(), 0) << c.typed;
            QStringList names = column(grid, u8("商品名称"));
            names.removeDuplicates();
            EXPECT_EQ(names, c.names) << c.typed;
        }
        EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
        closeScreen();
    }
}

} // namespace
KOVRA_ON_BOTH_BACKENDS(StockViewTest);
KOVRA_ON_BOTH_BACKENDS(ReportPinyinTest);

} // namespace kovra::test
