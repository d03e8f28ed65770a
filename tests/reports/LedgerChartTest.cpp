// The chart "图表" of the ledger view on the demo shop, read from the chart's bar sets, and its
// buckets on a small grid. The sums per day were worked out by hand from the demo's posted lines
// from 2024-03-01 on (|数量| × 单价, or |数量| alone).

#include "ReportsFixture.h"

#include "reports/FrmLedgerChart.h"
#include "reports/FrmLedgerView.h"

#include "KovraCellModel.h"
#include "MyDatePickerS.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QPushButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <map>

namespace kovra::test {
namespace {

using Bars = std::map<QString, std::vector<double>>;

class LedgerChartTest : public ReportsTest {
protected:
    FrmLedgerView &openLedger(const ShopContext &shop) { return open(new FrmLedgerView(shop)); }
    FrmLedgerView &view() { return static_cast<FrmLedgerView &>(*screen); }

    FrmLedgerChart &openChart()
    {
        QTest::mouseClick(view().CmdChart, Qt::LeftButton);
        FrmLedgerChart *chart = view().chart();
        EXPECT_TRUE(chart && chart->isVisible());
        return *chart;
    }

    // Each bar set's label and values, as the chart holds them.
    static Bars bars(const FrmLedgerChart &chart)
    {
        Bars out;
        for (QAbstractSeries *series : chart.chart()->series()) {
            for (QBarSet *set : static_cast<QBarSeries *>(series)->barSets()) {
                std::vector<double> &values = out[set->label()];
                for (int i = 0; i < set->count(); ++i)
                    values.push_back(set->at(i));
            }
        }
        return out;
    }

    static QStringList categories(const FrmLedgerChart &chart)
    {
        for (QAbstractAxis *axis : chart.chart()->axes(Qt::Horizontal)) {
            if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
                return c->categories();
        }
        return {};
    }

    static QStringList days(int from, int to)
    {
        QStringList out;
        for (int d = from; d <= to; ++d)
            out << u8("3月") + QString::number(d) + u8("日");
        return out;
    }

    void rightClick(QCheckBox *box) { QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, box->height() / 2)); }
    void leftClick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); }
    void refresh() { view().FilterMC1->RefreshMC(); }
};

TEST_F(LedgerChartTest, ADayBarPerKindIsTheSumOfQuantityTimesPriceOfItsListedRowsInTheKindsColours)
{
    openLedger(operatorWithout());
    EXPECT_EQ(view().CmdChart->text(), u8("图表"));
    FrmLedgerChart &chart = openChart();
    EXPECT_EQ(chart.windowTitle(), u8("经营流水图表"));
    EXPECT_EQ(chart.chart()->title(), u8("2024-03-01 至 2024-03-12 每日金额(|数量|×单价)"));
    EXPECT_EQ(categories(chart), days(1, 12));
    //                                     1     2  3    4  5    6     7   8    9   10   11   12
    EXPECT_EQ(bars(chart),
        (Bars {{u8("购进入库 合计=2687"), {1958, 0, 600, 0, 0, 0, 0, 0, 0, 129, 0, 0}},
            {u8("购进退出 合计=21"), {0, 0, 0, 0, 0, 0, 21, 0, 0, 0, 0, 0}},
            {u8("销售出库 合计=2638"), {0, 0, 0, 0, 413, 1051, 0, 336, 0, 0, 644, 194}},
            {u8("销售退回 合计=33"), {0, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0}}}));
    const std::map<QString, QColor> colours
        = {{u8("购进入库"), QColor(209, 241, 207)}, {u8("购进退出"), QColor(245, 245, 56)},
            {u8("销售出库"), QColor(169, 186, 231)}, {u8("销售退回"), QColor(241, 92, 223)}};
    for (QBarSet *set : chart.bars()->barSets())
        EXPECT_EQ(set->color(), colours.at(set->label().section(u' ', 0, 0))) << set->label().toStdString();
    EXPECT_EQ(chart.chart()->axes(Qt::Vertical).front()->titleText(), u8("金额"));

    // A second click shows the same window.
    QTest::mouseClick(view().CmdChart, Qt::LeftButton);
    EXPECT_EQ(view().chart(), &chart);
    EXPECT_EQ(view().findChildren<FrmLedgerChart *>().size(), 1);

    // The quick filter narrows the chart with the list, and the period to its first and last row.
    type(view().FilterMC1->FastFilter(gridOf(view().FilterMC1).GetColNumByCap(u8("商品名称"))), u8("可乐"));
    refresh();
    EXPECT_EQ(chart.chart()->title(), u8("2024-03-05 至 2024-03-11 每日金额(|数量|×单价)"));
    EXPECT_EQ(categories(chart), days(5, 11));
    const Bars cola = {{u8("购进入库 合计=129"), {0, 0, 0, 0, 0, 129, 0}},
        {u8("销售出库 合计=264"), {90, 0, 0, 0, 0, 0, 174}}, {u8("销售退回 合计=15"), {0, 0, 0, 0, 15, 0, 0}}};
    EXPECT_EQ(bars(chart), cola);

    // The grid's order is not the chart's.
    KovraCell &grid = gridOf(view().FilterMC1);
    int col = grid.GetColNumByCap(u8("日期"));
    bool desc = true;
    grid.SortByCol(col, desc);
    chart.showRows(grid.model());
    EXPECT_EQ(bars(chart), cola);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
}

TEST_F(LedgerChartTest, WithoutTheRightToSeePricesTheBarsCountQuantitiesAndTheCaptionSaysSo)
{
    openLedger(operatorWithout({56}));
    FrmLedgerChart &chart = openChart();
    EXPECT_EQ(chart.chart()->title(), u8("2024-03-01 至 2024-03-12 每日数量(无权查看价格,只显示|数量|)"));
    EXPECT_EQ(bars(chart),
        (Bars {{u8("购进入库 合计=644"), {184, 0, 400, 0, 0, 0, 0, 0, 0, 60, 0, 0}},
            {u8("购进退出 合计=10"), {0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0}},
            {u8("销售出库 合计=473"), {0, 0, 0, 0, 180, 33, 0, 50, 0, 0, 130, 80}},
            {u8("销售退回 合计=15"), {0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}}}));
    EXPECT_EQ(chart.chart()->axes(Qt::Vertical).front()->titleText(), u8("数量"));
}

TEST_F(LedgerChartTest, WhileOpenItFollowsEachRefreshOfTheTickedKinds)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    FrmLedgerChart &chart = openChart();
    rightClick(v.Chkkind[2]);
    // Nothing changes before the list does.
    EXPECT_EQ(bars(chart).size(), 4u);
    refresh();
    EXPECT_EQ(bars(chart), (Bars {{u8("销售出库 合计=2638"), {413, 1051, 0, 336, 0, 0, 644, 194}}}));
    EXPECT_EQ(categories(chart), days(5, 12));

    leftClick(v.Chkkind[2]);
    refresh();
    EXPECT_TRUE(bars(chart).empty());
    EXPECT_EQ(chart.bars(), nullptr);
    EXPECT_EQ(chart.chart()->title(), u8("没有列出的流水"));

    // Closed, it is gone; opened again, it shows the list as it is then.
    chart.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.chart(), nullptr);
    leftClick(v.Chkkind[3]);
    refresh();
    EXPECT_EQ(bars(openChart()), (Bars {{u8("销售退回 合计=33"), {33}}}));
}

TEST_F(LedgerChartTest, ManyDaysAreLabelledSlantedAndWhole)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    v.MyDatePickerS1->setSelDate(0, QStringLiteral("2024-2-1"));
    refresh();
    FrmLedgerChart &chart = openChart();
    QStringList expected;
    for (int d = 24; d <= 29; ++d)
        expected << u8("2月") + QString::number(d) + u8("日");
    EXPECT_EQ(categories(chart), expected + days(1, 12));
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).front());
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->labelsAngle(), -60);
    EXPECT_FALSE(axis->truncateLabels());
}

TEST_F(LedgerChartTest, OverMoreThan62DaysAcrossAYearBoundaryTheBarsAreMonths)
{
    // A sale in November and a sales return in January, both of the first lot of cola.
    db->execute(u8("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
                   "VALUES (1, -1, '销售2023-11-20-0001', '2023-11-20 10:00:00', 7, 3, 3, -4, 3)"));
    db->execute(u8("INSERT INTO 流水清单 (流水号, 是否上账, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价) "
                   "VALUES (1, -1, '退回2024-01-05-0001', '2024-01-05 16:30:00', 7, 4, 3, 2, 3)"));
    FrmLedgerView &v = openLedger(operatorWithout());
    v.MyDatePickerS1->setSelDate(0, QStringLiteral("2023-11-1"));
    v.MyDatePickerS1->setDateEnable(1, true);
    v.MyDatePickerS1->setSelDate(1, QStringLiteral("2024-2-29"));
    refresh();
    FrmLedgerChart &chart = openChart();
    EXPECT_EQ(chart.chart()->title(), u8("2023-11-20 至 2024-02-29 每月金额(|数量|×单价)"));
    EXPECT_EQ(categories(chart), (QStringList {u8("2023年11月"), u8("2023年12月"), u8("2024年1月"), u8("2024年2月")}));
    // February's receipts: 956 on the 24th, 4429 on the 26th and 3422.6 on the 29th.
    EXPECT_EQ(bars(chart),
        (Bars {{u8("购进入库 合计=8807.6"), {0, 0, 0, 8807.6}}, {u8("销售出库 合计=12"), {12, 0, 0, 0}},
            {u8("销售退回 合计=6"), {0, 0, 6, 0}}}));
}

// The grid the screen fills, by hand: a receipt on the first day and a sale on the last.
struct SpanCase {
    const char *name;
    const char *lastDate;
    ChartBucket bucket;
    int categories;
};

class LedgerChartSpan : public ::testing::TestWithParam<SpanCase> { };

TEST_P(LedgerChartSpan, SixtyTwoDaysFromTheFirstToTheLastRowAreStillDays)
{
    const SpanCase &c = GetParam();
    KovraCellModel grid;
    grid.SetTitTexts(u8("编号,单据类型,日期,数量,单价"), true);
    grid.SetRows(4);
    grid.SetTextsByRow(u8("1||购进||2024-01-01 9:30:00||2||1.5"), 1);
    grid.SetTextsByRow(u8("2||销售||") + u8(c.lastDate) + u8("||-3||2.25"), 2);
    // Neither a word of no kind nor a row without a date counts.
    grid.SetTextsByRow(u8("3||合计||2024-01-02||100||1"), 3);
    grid.SetTextsByRow(u8("4||购进||||100||1"), 4);

    const LedgerChartData amounts = LedgerChartLogic::chart(grid, true);
    EXPECT_EQ(amounts.bucket, c.bucket);
    ASSERT_EQ(amounts.categories.size(), c.categories);
    ASSERT_EQ(amounts.kinds.size(), 2u);
    EXPECT_EQ(amounts.kinds[0].values.front(), Currency::parse(u"3"));
    EXPECT_EQ(amounts.kinds[0].label, u8("购进入库 合计=3"));
    EXPECT_EQ(amounts.kinds[1].values.back(), Currency::parse(u"6.75"));
    EXPECT_EQ(amounts.kinds[1].label, u8("销售出库 合计=6.75"));
    EXPECT_EQ(LedgerChartLogic::chart(grid, false).kinds[1].label, u8("销售出库 合计=3"));
}

INSTANTIATE_TEST_SUITE_P(Spans, LedgerChartSpan,
    ::testing::Values(SpanCase {"days62", "2024-03-03", ChartBucket::Day, 63},
        SpanCase {"days63", "2024-03-04 0:00:00", ChartBucket::Month, 3}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kovra::test
