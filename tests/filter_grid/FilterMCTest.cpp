#include "FilterMC.h"
#include "CLSPublicEvents.h"
#include "FilterGridFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

const QString PartnerColumns = QStringLiteral(
    "select 往来单位编号, 往来单位名称, 往来单位简称, 作为供货商, 往来单位名称助记码 from 往来单位信息 ");

// A list screen over the partners, answering the filter grid's events as the program's screens do.
class FilterMCTest : public FilterGridTest {
protected:
    FilterMCTest()
    {
        fmc.setObjectName(QStringLiteral("FilterMC1"));
        fmc.resize(700, 300);
        fmc.show();
        auto log = [this](const char *name) { return [this, name] { events.push_back(name); }; };
        QObject::connect(&fmc, qOverload<>(&FilterMC::Load), &fmc, [this] {
            events.push_back("Load");
            fmc.MC()->SetShadowMode(true);
        });
        QObject::connect(
            &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
            [this](QString &Openstr, int &HideCols) {
                events.push_back("GetMCTitleAndTpye");
                EXPECT_EQ(HideCols, -1);
                Openstr = PartnerColumns + QStringLiteral("where 1=2");
            },
            Qt::DirectConnection);
        QObject::connect(&fmc, &FilterMC::SetFastFilter, &fmc, log("SetFastFilter"));
        QObject::connect(
            &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
            [this](QString &Openstr) {
                events.push_back("RefreshMC");
                Openstr = hostSelect.isEmpty() ? PartnerColumns + QStringLiteral("where 1=1 ")
                        + ClsKovraCellExt().MakeOpenstr(fmc, fmc.MC()->GetCols())
                        + QStringLiteral(" ORDER BY 往来单位编号")
                                               : hostSelect;
                lastSelect = Openstr;
            },
            Qt::DirectConnection);
        QObject::connect(
            &fmc, &FilterMC::BeforeSetMCColour, &fmc,
            [this](bool &AsStyle1) {
                events.push_back("BeforeSetMCColour");
                EXPECT_TRUE(AsStyle1);
            },
            Qt::DirectConnection);
        QObject::connect(&fmc, &FilterMC::AfterSetMCColour, &fmc, log("AfterSetMCColour"));
        QObject::connect(&fmc, &FilterMC::DoCountAndSum, &fmc, log("DoCountAndSum"));
    }

    int refreshes() const { return int(std::count(events.begin(), events.end(), std::string("RefreshMC"))); }
    // The delay timer runs out (the control's only way to refresh by itself).
    void waitForRefreshes(int n)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes() >= n; }, 10000));
    }
    QStringList ids()
    {
        QStringList out;
        for (int r = 1; r <= fmc.MC()->GetRows(); ++r)
            out << fmc.MC()->GetTextByCell(r, 0);
        return out;
    }
    void loadAndRefresh()
    {
        fmc.Load(false);
        fmc.RefreshMC();
        events.clear();
    }
    void raise(KovraCellEventId id, int row, int col, short button = 0, const QString &clickText = QString())
    {
        KovraCellEvent e;
        e.id = id;
        e.Row = row;
        e.Col = col;
        e.Button = button;
        e.ClickText = clickText;
        fmc.MC()->model().raise(e);
    }

    FilterMC fmc;
    std::vector<std::string> events;
    QString hostSelect;
    QString lastSelect;
};

TEST_F(FilterMCTest, LoadSetsUpBoxesAndTheFirstRefreshFollowsTheDelay)
{
    EXPECT_EQ(fmc.TimDelay()->interval(), 600);
    EXPECT_TRUE(fmc.ChkBlur()->isChecked());
    EXPECT_TRUE(fmc.ChkBlur()->isHidden());
    EXPECT_EQ(fmc.ChkBlur()->text(), QStringLiteral("启用模糊查询"));
    EXPECT_EQ(fmc.LabUFastFilterClear->text(), QStringLiteral("点击这里或Ctrl+Enter清除快速搜索通道"));
    EXPECT_EQ(fmc.FastFilter(0)->toolTip(), QStringLiteral("左键选中,中键清除,下拉选择"));
    EXPECT_EQ(fmc.MC()->y(), fmc.FastFilter(0)->y() + fmc.FastFilter(0)->height() - 1);
    EXPECT_FALSE(fmc.CanRefresh());
    fmc.RefreshMC();
    EXPECT_TRUE(events.empty()); // nothing before Load

    fmc.Load(true);
    EXPECT_EQ(events, (std::vector<std::string> {"Load", "GetMCTitleAndTpye", "SetFastFilter"}));
    EXPECT_TRUE(fmc.CanRefresh());
    EXPECT_TRUE(fmc.TimDelay()->isActive());
    ASSERT_EQ(fmc.fastFilterCount(), 4);
    EXPECT_EQ(fmc.MC()->GetCols(), 3);
    EXPECT_EQ(fastFilterTag(fmc.FastFilter(1)),
        QStringLiteral("[field]=往来单位名称助记码 [Type]=str [blur]=yes [RLtoN]=yes"));
    // The taller box over the mnemonic column is bottom-aligned with its neighbours.
    EXPECT_EQ(
        fmc.FastFilter(1)->y() + fmc.FastFilter(1)->height(), fmc.FastFilter(0)->y() + fmc.FastFilter(0)->height());
    EXPECT_EQ(fmc.FastFilter(2)->toolTip(), QStringLiteral("左键选中,中键清除,下拉选择"));

    waitForRefreshes(1);
    EXPECT_EQ(events,
        (std::vector<std::string> {"Load", "GetMCTitleAndTpye", "SetFastFilter", "RefreshMC", "BeforeSetMCColour",
            "AfterSetMCColour", "DoCountAndSum"}));
    EXPECT_FALSE(fmc.TimDelay()->isActive());
    EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(fmc.LabMCCount->text(), QStringLiteral("当前显示: 条目数=8"));
    EXPECT_EQ(fmc.MC()->GetTextByCell(0, 1), QStringLiteral("往来单位名称"));
    EXPECT_EQ(fmc.MC()->GetTextByCell(1, 3), QStringLiteral("是"));
}

TEST_F(FilterMCTest, QuickTypingReloadsOnceAfterTheLastKeystroke)
{
    loadAndRefresh();
    QTest::keyClicks(fmc.FastFilter(1)->TB, QStringLiteral("wj"));
    EXPECT_EQ(refreshes(), 0);
    EXPECT_TRUE(fmc.TimDelay()->isActive());
    waitForRefreshes(1);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(ids(), QStringList({"1", "2", "7"}));
    EXPECT_EQ(fmc.FastFilter(1)->BackColor(), FastFilterColorManyValues);
    EXPECT_EQ(fmc.FastFilter(0)->BackColor(), FastFilterColorEmpty);

    // A second box narrows further; a column left with one value turns its box light green.
    fmc.FastFilter(3)->setText(QStringLiteral("是"));
    fmc.FastFilter(2)->setText(QStringLiteral("城南"));
    waitForRefreshes(2);
    EXPECT_EQ(ids(), QStringList({"2"}));
    EXPECT_EQ(fmc.FastFilter(1)->BackColor(), FastFilterColorOneValue);
    EXPECT_EQ(fmc.FastFilter(3)->BackColor(), FastFilterColorOneValue);
}

TEST_F(FilterMCTest, TypedQuoteDisappearsBeforeTheRewriting)
{
    loadAndRefresh();
    QTest::keyClicks(fmc.FastFilter(1)->TB, QStringLiteral("c'nw"));
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QStringLiteral("cnw"));
    waitForRefreshes(1);
    EXPECT_TRUE(lastSelect.contains(QStringLiteral("like '%cnw%'"))) << lastSelect.toStdString();
    EXPECT_EQ(ids(), QStringList({"2"}));
}

TEST_F(FilterMCTest, CanRefreshFalseKeepsTheGrid)
{
    loadAndRefresh();
    fmc.setCanRefresh(false);
    fmc.FastFilter(2)->setText(QStringLiteral("城南"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fmc.TimDelay()->isActive(); }, 10000));
    EXPECT_EQ(refreshes(), 0);
    EXPECT_EQ(fmc.MC()->GetRows(), 8);
    // LoadFromDBBySqlCom loads regardless, without asking the host.
    fmc.LoadFromDBBySqlCom(PartnerColumns + QStringLiteral("where 往来单位编号 = 3"));
    EXPECT_EQ(ids(), QStringList({"3"}));
    EXPECT_EQ(refreshes(), 0);
    EXPECT_EQ(fmc.LabMCCount->text(), QStringLiteral("当前显示: 条目数=1"));
}

TEST_F(FilterMCTest, KeysAndMouseOnTheBoxes)
{
    loadAndRefresh();
    fmc.FastFilter(1)->setText(QStringLiteral("a"));
    fmc.FastFilter(2)->setText(QStringLiteral("b"));
    QTest::keyClick(fmc.FastFilter(2)->TB, Qt::Key_Escape);
    EXPECT_EQ(fmc.FastFilter(2)->Text(), QString());
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QStringLiteral("a"));

    fmc.FastFilter(2)->setText(QStringLiteral("b"));
    QTest::keyClick(fmc.FastFilter(2)->TB, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QString());
    EXPECT_EQ(fmc.FastFilter(2)->Text(), QString());
    waitForRefreshes(1);
    QTest::qWait(50);
    EXPECT_EQ(refreshes(), 1);

    // Releasing the left button above the box empties it.
    fmc.FastFilter(1)->setText(QStringLiteral("a"));
    QTest::mousePress(fmc.FastFilter(1)->TB, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(fmc.FastFilter(1)->TB, Qt::LeftButton, {}, QPoint(5, -4));
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QString());

    // Dragging down from a box into the grid opens the column's values; a pick filters by it.
    QTest::mousePress(fmc.FastFilter(2)->TB, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(fmc.FastFilter(2)->TB, Qt::LeftButton, {}, QPoint(5, fmc.FastFilter(2)->height() + 10));
    QListWidget *list = fmc.MC()->LisDropDownList;
    ASSERT_TRUE(list->isVisible());
    const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("李四"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    EXPECT_EQ(fmc.FastFilter(2)->Text(), QStringLiteral("李四"));
    waitForRefreshes(2);
    EXPECT_EQ(ids(), QStringList({"4"}));

    // The host sees each box event first and may change the key.
    QObject::connect(
        &fmc, &FilterMC::FastFilterEvents, &fmc,
        [](QString &EventName, int &, short &, float &, float &, short &KeyAscii, short &, short &) {
            if (EventName == QStringLiteral("KeyPress") && KeyAscii == 27)
                KeyAscii = 0;
        },
        Qt::DirectConnection);
    fmc.FastFilter(1)->setText(QStringLiteral("kept"));
    QTest::keyClick(fmc.FastFilter(1)->TB, Qt::Key_Escape);
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QStringLiteral("kept"));
}

TEST_F(FilterMCTest, GridEventsFillBoxesAndFollowColumns)
{
    loadAndRefresh();
    std::vector<QString> forwarded;
    QObject::connect(
        &fmc, &FilterMC::MCEventTriggered, &fmc,
        [&](QString EventName, short, float, float, int, int, short, QString, int, QString, bool, QVector<bool> &) {
            forwarded.push_back(EventName);
        },
        Qt::DirectConnection);

    raise(KovraCellEventId::MouseDown, 2, 2, 2); // right button: filter by the cell
    EXPECT_EQ(fmc.FastFilter(2)->Text(), QStringLiteral("城南"));
    raise(KovraCellEventId::MouseDown, 3, 1, 4); // middle button: copy the cell
    EXPECT_EQ(recording.clipboard, QStringLiteral("建材批发中心"));
    raise(KovraCellEventId::MouseDown, 0, 1, 2); // the title row: nothing
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QString());
    raise(KovraCellEventId::DropDownListClick, 0, 1, 0, QStringLiteral("五金"));
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QStringLiteral("五金"));
    EXPECT_EQ(forwarded, (std::vector<QString> {"MouseDown", "MouseDown", "MouseDown", "DropDownListClick"}));

    fmc.MC()->SetColsWidth({100, 150, 80, 60});
    EXPECT_EQ(fmc.FastFilter(0)->width(), 101);
    EXPECT_EQ(fmc.FastFilter(3)->width(), 61);
    EXPECT_EQ(fmc.FastFilter(1)->x(), 100);
    EXPECT_EQ(fmc.FastFilter(2)->x(), 250);
    EXPECT_EQ(fmc.FastFilter(3)->x(), 330);

    // Scrolled sideways by two columns: boxes of the columns scrolled out lie left of the edge.
    fmc.MC()->SetLeftCol(2);
    raise(KovraCellEventId::HSScroll, 0, 0);
    EXPECT_EQ(fmc.FastFilter(0)->x(), -250);
    EXPECT_EQ(fmc.FastFilter(1)->x(), -150);
    EXPECT_EQ(fmc.FastFilter(2)->x(), 0);
    fmc.MC()->SetLeftCol(0);
    raise(KovraCellEventId::HSScroll, 0, 0);
    EXPECT_EQ(fmc.FastFilter(2)->x(), 250);

    // After sorting, the banding is made again.
    fmc.MC()->SetBackColorByCell(255, 1, 0, 8, 3);
    raise(KovraCellEventId::SortedByCol, 0, 1);
    EXPECT_EQ(fmc.MC()->GetBackColorByCell(1, 0), KovraCellModel::DefaultBandColor2);

    // Tool tips of the grid.
    raise(KovraCellEventId::MouseMove, 0, 1);
    EXPECT_EQ(fmc.MC()->toolTip(), QStringLiteral("右键菜单"));
    raise(KovraCellEventId::MouseMove, 2, 1);
    EXPECT_EQ(fmc.MC()->toolTip(), QStringLiteral("左键选中,中键复制,右键搜索"));
}

TEST_F(FilterMCTest, LabelsCopyTheCountAndClearTheBoxes)
{
    loadAndRefresh();
    QTest::mousePress(fmc.LabMCCount, Qt::RightButton);
    EXPECT_EQ(recording.clipboard, QStringLiteral("当前显示: 条目数=8"));
    fmc.FastFilter(1)->setText(QStringLiteral("a"));
    fmc.FastFilter(3)->setText(QStringLiteral("是"));
    QTest::mouseClick(fmc.LabUFastFilterClear, Qt::LeftButton);
    EXPECT_EQ(fmc.FastFilter(1)->Text(), QString());
    EXPECT_EQ(fmc.FastFilter(3)->Text(), QString());
}

TEST_F(FilterMCTest, MalformedSelectIsReportedAndPutOnTheClipboard)
{
    loadAndRefresh();
    hostSelect = QStringLiteral("select * from 不存在的表 where 1=1 ");
    fmc.RefreshMC();
    std::vector<RecordedMessage> reports;
    for (const RecordedMessage &m : recording.messages)
        if (m.title == QStringLiteral("Application Error"))
            reports.push_back(m);
    ASSERT_EQ(reports.size(), 1u);
    const RecordedMessage &m = reports[0];
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("\r\nin FilterMC.RefreshMC at line 2\r\n复制Openstr语句到剪贴板")))
        << m.text.toStdString();
    EXPECT_GT(m.text.indexOf(QStringLiteral("\r\nin ")), 0); // the engine's description comes first
    EXPECT_EQ(m.title, QStringLiteral("Application Error"));
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(recording.clipboard, hostSelect);
    EXPECT_EQ(fmc.MC()->GetRows(), 8); // the grid stays as it was
    EXPECT_FALSE(recording.busy()) << "a failed refresh takes its busy cursor away";
    // The refresh goes on with the grid it has.
    EXPECT_EQ(
        events, (std::vector<std::string> {"RefreshMC", "BeforeSetMCColour", "AfterSetMCColour", "DoCountAndSum"}));
    EXPECT_EQ(fmc.LabMCCount->text(), QStringLiteral("当前显示: 条目数=8"));

    // So does a load of a given text, reported by its own name.
    events.clear();
    recording.messages.clear();
    fmc.LoadFromDBBySqlCom(hostSelect);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_TRUE(recording.messages[0].text.endsWith(QStringLiteral("\r\nin FilterMC.LoadFromDBBySqlCom at line 2")))
        << recording.messages[0].text.toStdString();
    EXPECT_EQ(events, (std::vector<std::string> {"BeforeSetMCColour", "AfterSetMCColour", "DoCountAndSum"}));

    hostSelect = PartnerColumns + QStringLiteral("where 1=2");
    fmc.RefreshMC();
    EXPECT_EQ(fmc.LabMCCount->text(), QStringLiteral("当前显示: 条目数=0"));
}

TEST_F(FilterMCTest, SharedHandlersForAHostWithItsOwnBoxes)
{
    TestHost host;
    host.grid->SetCols(2);
    host.addFastFilter(2);
    CLSPublicEvents events;
    host.boxes[1]->setText(QStringLiteral("a[b]'c"));
    events.PFastFilter_Change(host, 1);
    EXPECT_EQ(host.boxes[1]->Text(), QStringLiteral("abc"));
    EXPECT_FALSE(host.timer->isActive()); // only a clean text starts the delay
    events.PFastFilter_Change(host, 1);
    EXPECT_TRUE(host.timer->isActive());

    events.PFastFilter_MouseDown(host, *host.grid, 1, 4, 0, 0, 0);
    EXPECT_EQ(host.boxes[1]->Text(), QString());

    host.boxes[0]->setText(QStringLiteral("x"));
    host.boxes[2]->setText(QStringLiteral("y"));
    short key = KeyAsciiCtrlEnter;
    events.PFastFilter_KeyPress(host, *host.grid, 0, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(host.boxes[0]->Text(), QString());
    EXPECT_EQ(host.boxes[2]->Text(), QString());
    key = 'a';
    events.PFastFilter_KeyPress(host, *host.grid, 0, key);
    EXPECT_EQ(key, 'a');
}

} // namespace

namespace {

// The worked examples typed into a filter grid's boxes: the grid narrows as the words ask.
struct TypedCase {
    const char *name;
    bool ledger; // false: partners (no mnemonic columns in the query), true: ledger rows
    int box;
    const char *text;
    bool fuzzy;
    const char *expected;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedIntoFilterGrid : public FilterGridTest, public ::testing::WithParamInterface<TypedCase> { };

TEST_P(TypedIntoFilterGrid, NarrowsTheList)
{
    const TypedCase &c = GetParam();
    const QString select = c.ledger
        ? QStringLiteral("select 编号, 数量, 日期, 是否上账 from 流水清单 ")
        : QStringLiteral("select 往来单位编号, 往来单位名称, 往来单位简称 from 往来单位信息 ");
    FilterMC fmc;
    QObject::connect(
        &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
        [&](QString &Openstr, int &) { Openstr = select + QStringLiteral("where 1=2"); }, Qt::DirectConnection);
    QObject::connect(
        &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
        [&](QString &Openstr) {
            Openstr = select + QStringLiteral("where 1=1 ") + ClsKovraCellExt().MakeOpenstr(fmc, fmc.MC()->GetCols())
                + QStringLiteral(" ORDER BY 1");
        },
        Qt::DirectConnection);
    fmc.Load(false);
    fmc.ChkBlur()->setChecked(c.fuzzy);
    fmc.FastFilter(c.box)->setText(QString::fromUtf8(c.text));
    fmc.RefreshMC();
    QStringList listed;
    for (int r = 1; r <= fmc.MC()->GetRows(); ++r)
        listed << fmc.MC()->GetTextByCell(r, 0);
    EXPECT_EQ(listed.join(u','), QString::fromUtf8(c.expected));
    EXPECT_TRUE(recording.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, TypedIntoFilterGrid,
    ::testing::Values(TypedCase {"one_word", false, 1, "五金", true, "1,2,7"},
        TypedCase {"two_words", false, 1, "五金 建材", true, "1,2,3,7"},
        TypedCase {"and_not", false, 1, "五金 -批发", true, "1,2"},
        TypedCase {"not_then_or", false, 1, "-批发 五金", true, "1,2,4,5,7,8"},
        TypedCase {"blank", false, 1, "(空白)", true, "5,6"}, TypedCase {"fuzzy_off", false, 1, "五金", false, ""},
        TypedCase {"quote_cleaned", false, 2, "城'南", true, "2"}, TypedCase {"numbers", true, 1, "5 10", true, "1,2"},
        TypedCase {"below_zero", true, 1, "- 5", true, "1,3,6"},
        TypedCase {"skipped_word", true, 1, "abc 5", true, "1"}, TypedCase {"date", true, 2, "2012-05-22", true, "1,2"},
        TypedCase {"not_a_date", true, 2, "昨天", true, "1,2,3,4,5,6"},
        TypedCase {"yes", true, 3, "是", true, "1,2,5,6"},
        TypedCase {"yes_twice", true, 3, "是 是", true, "1,2,3,4,5,6"}),
    [](const auto &info) { return std::string(info.param.name); });

// The set-up query fails: the failure is reported and Load goes on, so typing still refreshes.
TEST_F(FilterGridTest, LoadGoesOnAfterAFailingSetUpQuery)
{
    FilterMC fmc;
    std::vector<std::string> events;
    QObject::connect(
        &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
        [](QString &Openstr, int &) { Openstr = QStringLiteral("select * from 没有这个表 where 1=2"); },
        Qt::DirectConnection);
    QObject::connect(&fmc, &FilterMC::SetFastFilter, &fmc, [&] { events.push_back("SetFastFilter"); });
    QObject::connect(
        &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
        [&](QString &Openstr) {
            events.push_back("RefreshMC");
            Openstr = QStringLiteral("select 往来单位编号 from 往来单位信息 where 1=1 ");
        },
        Qt::DirectConnection);
    QObject::connect(&fmc, &FilterMC::DoCountAndSum, &fmc, [&] { events.push_back("DoCountAndSum"); });
    fmc.Load(true);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_TRUE(recording.messages[0].text.endsWith(QStringLiteral("\r\nin FilterMC.Load at line 3")))
        << recording.messages[0].text.toStdString();
    EXPECT_EQ(recording.messages[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(events, std::vector<std::string> {"SetFastFilter"});
    EXPECT_TRUE(fmc.CanRefresh());
    EXPECT_TRUE(fmc.TimDelay()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 10000));
    EXPECT_EQ(events, (std::vector<std::string> {"SetFastFilter", "RefreshMC", "DoCountAndSum"}));

    QTest::keyClicks(fmc.FastFilter(0)->TB, QStringLiteral("1"));
    EXPECT_TRUE(fmc.TimDelay()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 5; }, 10000));
}

// Opened without stored widths, the list fits its title at once and its first rows when they come,
// so that a negative figure or a date does not open with its start cut away.
TEST_F(FilterGridTest, FirstOpeningWithoutStoredWidthsFitsTheFirstRows)
{
    FilterMC fmc;
    fmc.resize(700, 300);
    fmc.show();
    const QString columns = QStringLiteral("select 单据编号, 数量, 日期 from 流水清单 ");
    QObject::connect(
        &fmc, &FilterMC::GetMCTitleAndTpye, &fmc,
        [&](QString &Openstr, int &) { Openstr = columns + QStringLiteral("where 1=2"); }, Qt::DirectConnection);
    QObject::connect(
        &fmc, &FilterMC::SetFastFilter, &fmc,
        [&] { ClsKovraCellExt().LoadMCColsWidth(*fmc.MC(), QStringLiteral("没有存过的列宽")); }, Qt::DirectConnection);
    QObject::connect(
        &fmc, qOverload<QString &>(&FilterMC::RefreshMC), &fmc,
        [&](QString &Openstr) { Openstr = columns + QStringLiteral("order by 流水号"); }, Qt::DirectConnection);
    fmc.Load(false);
    KovraCell &grid = *fmc.MC();
    const int titleOnly = grid.GetColWidth(2);
    fmc.RefreshMC();
    ASSERT_EQ(grid.GetRows(), 6);
    std::vector<int> fitted;
    for (int c = 0; c <= 2; ++c)
        fitted.push_back(grid.GetColWidth(c));
    EXPECT_GT(fitted[2], titleOnly) << "the dates are wider than their title";
    grid.SetColsWidthAsAppropriate(false, true);
    for (int c = 0; c <= 2; ++c)
        EXPECT_EQ(fitted[std::size_t(c)], grid.GetColWidth(c)) << c;

    // The refresh shows the busy cursor while it reads and colours, and takes it away after.
    bool busyWhileCounting = false;
    QObject::connect(&fmc, &FilterMC::DoCountAndSum, &fmc, [&] { busyWhileCounting = platform().busy(); });
    // The operator's own widths stay once the rows are there.
    grid.SetColWidth(2, 40);
    fmc.RefreshMC();
    EXPECT_EQ(grid.GetColWidth(2), 40);
    EXPECT_TRUE(busyWhileCounting);
    EXPECT_FALSE(platform().busy());
    EXPECT_TRUE(recording.messages.empty());
}

} // namespace

// Keys that act on the list come after the refresh the box's text is waiting for; typing and
// Ctrl+Enter do not force it.
TEST_F(FilterMCTest, EnterAndTheArrowsActOnTheListTheTextAsksFor)
{
    loadAndRefresh();
    QStringList seen;
    QObject::connect(
        &fmc, &FilterMC::FastFilterEvents, &fmc,
        [&](QString &EventName, int &, short &, float &, float &, short &KeyAscii, short &, short &KeyCode) {
            if ((EventName == "KeyPress" && KeyAscii == 13) || (EventName == "KeyDown" && KeyCode == 40))
                seen << EventName + ":" + ids().join(",");
        },
        Qt::DirectConnection);
    UTextbox *number = fmc.FastFilter(0);
    number->TB->setFocus();
    QTest::keyClicks(number->TB, "3");
    EXPECT_EQ(refreshes(), 0);
    QTest::keyClick(number->TB, Qt::Key_Down);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_FALSE(fmc.TimDelay()->isActive());
    QTest::keyClick(number->TB, Qt::Key_Backspace);
    QTest::keyClicks(number->TB, "5");
    QTest::keyClick(number->TB, Qt::Key_Return);
    EXPECT_EQ(seen, QStringList({"KeyDown:3", "KeyPress:5"}));
    EXPECT_EQ(refreshes(), 2);

    QTest::keyClick(number->TB, Qt::Key_Return); // nothing pending: no refresh
    EXPECT_EQ(refreshes(), 2);
}
