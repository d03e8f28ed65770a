// The ledger view "经营流水" on the demo shop (made on 2024-03-15, the recording platform's today),
// through the real screen. The demo's posted documents from 2024-03-01 on: three receipts of 9
// lines, a purchase return of 1 line, five sales issues of 18 lines and a sales return of 2.

#include "ReportsFixture.h"

#include "reports/FrmLedgerView.h"

#include "MyDatePickerS.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

namespace kovra::test {
namespace {

class LedgerViewTest : public ReportsTest {
protected:
    FrmLedgerView &openLedger(const ShopContext &shop) { return open(new FrmLedgerView(shop)); }
    FrmLedgerView &view() { return static_cast<FrmLedgerView &>(*screen); }
    KovraCell &grid() { return gridOf(view().FilterMC1); }

    // How many listed rows of each type word.
    std::map<QString, int> kindsListed()
    {
        std::map<QString, int> out;
        for (const QString &type : column(grid(), u8("单据类型")))
            ++out[type];
        return out;
    }

    void expectKindColours()
    {
        const std::map<QString, qint32> colours
            = {{u8("购进"), 13627857}, {u8("退出"), 3732981}, {u8("销售"), 15186601}, {u8("退回"), 14638321}};
        const int col = grid().GetColNumByCap(u8("单据类型"));
        for (int r = 1; r <= grid().GetRows(); ++r)
            EXPECT_EQ(grid().GetBackColorByCell(r, col), colours.at(grid().GetTextByCell(r, col))) << r;
    }

    void rightClick(QCheckBox *box)
    {
        const QPoint at(5, box->height() / 2);
        QTest::mouseClick(box, Qt::RightButton, {}, at);
    }
    void leftClick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); }
    void refresh() { view().FilterMC1->RefreshMC(); }

    // A click only restarts the refresh delay: no refresh at once, exactly one when it runs out.
    template <class Click> void clickAndAwaitTheRefresh(Click click)
    {
        int refreshes = 0;
        const QMetaObject::Connection counting = QObject::connect(
            view().FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), [&](QString &) { ++refreshes; });
        click();
        EXPECT_EQ(refreshes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, 3000);
        QTest::qWait(700);
        EXPECT_EQ(refreshes, 1);
        QObject::disconnect(counting);
    }
};

TEST_F(LedgerViewTest, OpenedInMarchItListsThePostedRowsFromTheFirstOfTheMonthColouredByKind)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    EXPECT_EQ(v.windowTitle(), u8("经营流水"));
    EXPECT_TRUE(v.MyDatePickerS1->DateEnable(0));
    EXPECT_FALSE(v.MyDatePickerS1->DateEnable(1));
    EXPECT_EQ(QDate::fromString(v.MyDatePickerS1->SelDate(0), QStringLiteral("yyyy-MM-dd")), QDate(2024, 3, 1));
    EXPECT_EQ(
        kindsListed(), (std::map<QString, int> {{u8("购进"), 9}, {u8("退出"), 1}, {u8("销售"), 18}, {u8("退回"), 2}}));
    for (const QString &date : column(grid(), u8("日期")))
        EXPECT_GE(date, QStringLiteral("2024-03-01")) << date.toStdString();
    EXPECT_TRUE(titles(grid()).contains(u8("单价")));
    expectKindColours();
    EXPECT_EQ(v.focusWidget(), view().FilterMC1->FastFilter(grid().GetColNumByCap(u8("商品名称")))->TB);

    // Sorting moves the rows; each type cell keeps its kind's colour.
    int col = grid().GetColNumByCap(u8("商品名称"));
    bool desc = true;
    grid().SortByCol(col, desc);
    emit grid().SortedByCol(col, desc);
    expectKindColours();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
}

TEST_F(LedgerViewTest, ARightClickKeepsOnlyThatKindAndALeftClickAddsAnother)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    clickAndAwaitTheRefresh([&] { rightClick(v.Chkkind[2]); });
    EXPECT_EQ(v.ticked(), (std::array<bool, 4> {false, false, true, false}));
    EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("销售"), 18}}));
    clickAndAwaitTheRefresh([&] { leftClick(v.Chkkind[3]); });
    EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("销售"), 18}, {u8("退回"), 2}}));
    // With no kind ticked nothing is listed.
    clickAndAwaitTheRefresh([&] {
        for (QCheckBox *box : {v.Chkkind[2], v.Chkkind[3]})
            leftClick(box);
    });
    EXPECT_EQ(grid().GetRows(), 0);
}

struct DeniedKindCase {
    const char *name;
    int power;
    int box; // index of Chkkind
    const char *word;
    int other; // the box then right-clicked
    std::map<QString, int> otherListed;
};

class LedgerDeniedKind : public LedgerViewTest, public ::testing::WithParamInterface<DeniedKindCase> { };

TEST_P(LedgerDeniedKind, AKindWithoutItsPermissionIsClearedDisabledAndNeverListed)
{
    const DeniedKindCase &c = GetParam();
    FrmLedgerView &v = openLedger(operatorWithout({c.power}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.Chkkind[i]->isEnabled(), i != c.box) << i;
        EXPECT_EQ(v.Chkkind[i]->isChecked(), i != c.box) << i;
    }
    EXPECT_EQ(kindsListed().count(u8(c.word)), 0u);
    rightClick(v.Chkkind[c.box]);
    leftClick(v.Chkkind[c.box]);
    EXPECT_FALSE(v.Chkkind[c.box]->isChecked());
    rightClick(v.Chkkind[c.other]);
    refresh();
    EXPECT_EQ(kindsListed(), c.otherListed);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LedgerDeniedKind,
    ::testing::Values(DeniedKindCase {"receipts", 52, 0, "购进", 1, {{u8("退出"), 1}}},
        DeniedKindCase {"returns", 53, 1, "退出", 0, {{u8("购进"), 9}}},
        DeniedKindCase {"issues", 54, 2, "销售", 3, {{u8("退回"), 2}}},
        DeniedKindCase {"salesReturns", 55, 3, "退回", 2, {{u8("销售"), 18}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LedgerViewTest, TheKindBoxesShowTheirCaptionsWholeOnTheirColoursBesideAStyle1PeriodPicker)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    EXPECT_EQ(v.FraKind->title(), u8("单据属性选择"));
    EXPECT_EQ(v.FraDate->title(), u8("时间选择"));
    const std::pair<const char *, QColor> boxes[] = {{"购进入库", QColor(209, 241, 207)},
        {"购进退出", QColor(245, 245, 56)}, {"销售出库", QColor(169, 186, 231)}, {"销售退回", QColor(241, 92, 223)}};
    for (int i = 0; i < 4; ++i) {
        QCheckBox *box = v.Chkkind[i];
        EXPECT_EQ(box->text(), u8(boxes[i].first)) << i;
        EXPECT_TRUE(captionFits(box)) << boxes[i].first;
        EXPECT_EQ(box->pos(), QPoint(i < 2 ? 5 : 74, i % 2 ? 34 : 18)) << boxes[i].first;
        // The corner beyond the caption shows the box's own background.
        const QImage shot = box->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, 0), boxes[i].second) << boxes[i].first;
    }
    EXPECT_EQ(v.MyDatePickerS1->Style(), 1);
    EXPECT_TRUE(grid().GetShadowMode());
    EXPECT_TRUE(grid().GetIndicateBeginningAndEnding());
}

TEST_F(LedgerViewTest, TheGridFillsTheWidthBelowTheFramesAndTheTitleStaysCentred)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    for (const QSize size : {QSize(1000, 640), QSize(1300, 500)}) {
        v.resize(size);
        EXPECT_EQ(v.FilterMC1->geometry(), QRect(0, 124, size.width(), (size.height() * 15 - 2600) / 15))
            << size.width();
        EXPECT_LE(std::abs(v.LabTit->x() - (size.width() - v.LabTit->width()) / 2), 1) << size.width();
    }
    EXPECT_EQ(v.FraKind->geometry(), QRect(5, 57, 150, 63));
    EXPECT_EQ(v.FraDate->geometry(), QRect(159, 57, 430, 63));
    EXPECT_EQ(v.LabTit->font().family(), u8("宋体"));
    EXPECT_EQ(v.LabTit->font().pointSizeF(), 14.25);
    EXPECT_TRUE(v.LabTit->font().bold());
}

struct ViewCase {
    const char *name;
    std::vector<int> denied;
    const char *key;
    bool prices;
    bool costs;
};

class LedgerViewByPermission : public LedgerViewTest, public ::testing::WithParamInterface<ViewCase> { };

TEST_P(LedgerViewByPermission, PricesAndCostsFollowPermissions56And57WithWidthsUnderTheViewsName)
{
    const ViewCase &c = GetParam();
    ShopContext shop = operatorWithout();
    for (int p : c.denied)
        shop.user.Powers[p] = false;
    openLedger(shop);
    const QStringList t = titles(grid());
    EXPECT_EQ(t.contains(u8("单价")), c.prices);
    EXPECT_EQ(t.contains(u8("成本单价")), c.costs);
    grid().SetColWidth(1, 233);
    closeScreen();
    for (const char *key : {"流水查询_价格_成本", "流水查询_价格", "流水查询"})
        EXPECT_EQ(
            ini.GetFile(u8(key), QStringLiteral("ColWidth")).contains(QStringLiteral("233,")), u8(key) == u8(c.key))
            << key;
}

INSTANTIATE_TEST_SUITE_P(Views, LedgerViewByPermission,
    ::testing::Values(ViewCase {"manager", {}, "流水查询_价格_成本", true, true},
        ViewCase {"noCosts", {57}, "流水查询_价格", true, false},
        ViewCase {"costsWithoutPrices", {56}, "流水查询", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LedgerViewTest, ARangeOverAMonthBoundaryListsBothEndsDaysWhole)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    v.MyDatePickerS1->setSelDate(0, QStringLiteral("2024-2-26"));
    v.MyDatePickerS1->setDateEnable(1, true);
    v.MyDatePickerS1->setSelDate(1, QStringLiteral("2024-3-1"));
    refresh();
    // Receipts of 02-26 (8 lines), 02-29 (9) and 03-01 (5).
    EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("购进"), 22}}));
    v.MyDatePickerS1->setSelDate(0, QStringLiteral("2023-12-31"));
    v.MyDatePickerS1->setSelDate(1, QStringLiteral("2024-2-24"));
    refresh();
    EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("购进"), 5}}));
}

TEST_F(LedgerViewTest, ARangeOverAYearBoundaryListsTheDaysOfBothYears)
{
    // Moved back 60 days, the receipt of 2024-02-29 falls on 2023-12-31 and that of 03-01 on 2024-01-01.
    db->execute(u8("UPDATE 流水清单 SET 日期 = datetime(日期, '-60 days')"));
    FrmLedgerView &v = openLedger(operatorWithout());
    v.MyDatePickerS1->setDateEnable(1, true);
    const std::tuple<const char *, const char *, int> ranges[]
        = {{"2023-12-31", "2024-1-1", 14}, {"2023-12-31", "2023-12-31", 9}, {"2024-1-1", "2024-1-1", 5}};
    for (const auto &[from, to, receipts] : ranges) {
        v.MyDatePickerS1->setSelDate(0, QString::fromLatin1(from));
        v.MyDatePickerS1->setSelDate(1, QString::fromLatin1(to));
        refresh();
        EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("购进"), receipts}})) << from << " " << to;
    }
}

TEST_F(LedgerViewTest, VoidingOrUnpostingADocumentRemovesItsRowsAtTheNextRefresh)
{
    openLedger(operatorWithout());
    db->execute(u8("UPDATE 流水清单 SET 是否作废=-1 WHERE 单据属性=4"));
    // The sales issue of 2024-03-12, two lines.
    db->execute(u8("UPDATE 流水清单 SET 是否上账=0 WHERE 单据属性=3 AND 日期 >= '2024-03-12'"));
    EXPECT_EQ(kindsListed().at(u8("退回")), 2);
    refresh();
    EXPECT_EQ(kindsListed(), (std::map<QString, int> {{u8("购进"), 9}, {u8("退出"), 1}, {u8("销售"), 16}}));
}

TEST_F(LedgerViewTest, APeriodButtonThatRaisesSeveralChangesLeadsToOneRefreshAfterTheDelay)
{
    FrmLedgerView &v = openLedger(operatorWithout());
    int changes = 0;
    int refreshes = 0;
    QObject::connect(v.MyDatePickerS1, &MyDatePickerS::DateChange, [&] { ++changes; });
    QObject::connect(v.FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), [&](QString &) { ++refreshes; });
    v.MyDatePickerS1->setDateEnable(0, false);
    QTest::mouseClick(v.MyDatePickerS1->cmdMonth, Qt::LeftButton);
    EXPECT_GE(changes, 2);
    EXPECT_EQ(refreshes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, 3000);
    QTest::qWait(1200);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(kindsListed().at(u8("销售")), 18);
}

struct SqlCase {
    const char *name;
    std::optional<QString> start;
    std::optional<QString> end;
    std::array<bool, 4> ticked;
    std::vector<int> denied;
    const char *expected;
};

class LedgerRefreshText : public ReportsTest, public ::testing::WithParamInterface<SqlCase> { };

TEST_P(LedgerRefreshText, DatesThenKindsInOrderThenTheFilterThenTheOrder)
{
    const SqlCase &c = GetParam();
    ShopContext shop = operatorWithout();
    for (int p : c.denied)
        shop.user.Powers[p] = false;
    const LedgerViewLogic logic(shop);
    const QString filter = u8(" and 商品名称 like '%可%'");
    EXPECT_EQ(logic.refreshSql({c.start, c.end}, c.ticked, filter), u8(c.expected));
    // Every text runs on the shop.
    EXPECT_NO_THROW(rows(logic.refreshSql({c.start, c.end}, c.ticked, filter)));
}

INSTANTIATE_TEST_SUITE_P(Cases, LedgerRefreshText,
    ::testing::Values(
        SqlCase {"both", QStringLiteral("2024-3-1"), QStringLiteral("2024-3-31"), {true, true, true, true}, {},
            "select * from 流水查询_价格_成本 where 1=1 and 日期 >= #2024-3-1 0:00:00#and 日期 <= #2024-3-31 23:59:59# "
            "and (单据类型 = 'X' or 单据类型 = '购进'  or 单据类型 = '退出'  or 单据类型 = '销售'  or 单据类型 = "
            "'退回' ) "
            "and 商品名称 like '%可%' ORDER BY 编号 "},
        SqlCase {"none", std::nullopt, std::nullopt, {false, false, false, false}, {56},
            "select * from 流水查询 where 1=1  and (单据类型 = 'X') and 商品名称 like '%可%' ORDER BY 编号 "},
        SqlCase {"deniedKind", std::nullopt, QStringLiteral("2024-1-1"), {true, true, false, true}, {53, 57},
            "select * from 流水查询_价格 where 1=1 and 日期 <= #2024-1-1 23:59:59# and (单据类型 = 'X' or 单据类型 = "
            "'购进' "
            " or 单据类型 = '退回' ) and 商品名称 like '%可%' ORDER BY 编号 "}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kovra::test
