// Drawing, scrolling, paging and widths of the grid, read from its retained image.

#include "GridTestSupport.h"
#include "ViewTestSupport.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <stdexcept>

using namespace kovra;
using namespace kovra::test;

namespace {

constexpr std::int32_t White = 16777215;
constexpr std::int32_t Red = 255;
constexpr std::int32_t Blue = 16711680;
constexpr std::int32_t Black = 0;

class KovraCellDrawTest : public ViewTest { };

TEST_F(KovraCellDrawTest, FullRedrawLaysOutLinesIndicatorsMarksAndSelection)
{
    fill(5);
    grid.SetIndicateBeginningAndEnding(true);
    grid.SetEditableByCol(McColEditableWrite, 1);
    grid.SetRowIsSelected(2, true);
    grid.ReDrawGrid();
    const int rh = grid.GetRowHeight();

    EXPECT_EQ(pixel(5, rh - 1), Red) << "line under the title while row 1 is first";
    EXPECT_EQ(pixel(5, rh * 6 - 1), Red) << "line under the last data row";
    EXPECT_EQ(pixel(5, rh * 2 - 1), grid.GetGridColor()) << "line under row 1";
    EXPECT_EQ(pixel(99, 5), grid.GetFixedRowGirdColor()) << "title part of a column line";
    EXPECT_EQ(pixel(99, rh + 5), grid.GetGridColor()) << "body part of a column line";
    EXPECT_EQ(pixel(5, 5), grid.GetFixedRowBackColor());

    // The editable mark: a small triangle in the title cell's lower right corner.
    EXPECT_EQ(pixel(199 - 2, rh - 1 - 2), grid.GetFixedRowGirdColor());
    EXPECT_EQ(pixel(99 - 2, rh - 1 - 2), grid.GetFixedRowBackColor()) << "read-only column has no mark";

    EXPECT_TRUE(anyPixel(textRect(2, 0), Blue)) << "selected row drawn in blue";
    EXPECT_TRUE(anyPixel(textRect(3, 0), Black));
    EXPECT_FALSE(anyPixel(textRect(3, 0), Blue));

    // Below the data: the window's background; the corner between the bars is grey.
    EXPECT_EQ(pixel(5, rh * 7 + 5), systemWindowBackColor());
    EXPECT_EQ(pixel(Width - 2, Height - 2), 9803157);
    EXPECT_EQ(names(), (std::vector<std::string> {"EventTriggered:ReDraw", "ReDraw"}));
}

TEST_F(KovraCellDrawTest, HiddenColumnLinesStayHiddenInCellRedrawsAndTitlesKeepTheirs)
{
    fill(3);
    grid.SetHideColLine(true);
    grid.ReDrawGrid();
    const int rh = grid.GetRowHeight();
    EXPECT_EQ(pixel(99, rh + 5), White);
    EXPECT_EQ(pixel(99, 5), grid.GetFixedRowGirdColor());
    EXPECT_EQ(pixel(50, rh * 2 - 1), grid.GetGridColor()) << "row lines stay";

    grid.SetBackColorByCell(Blue, 1, 0, -1, -1, true);
    EXPECT_EQ(pixel(50, rh + 5), Blue);
    EXPECT_EQ(pixel(99, rh + 5), White) << "no column line from the cell redraw either";
    EXPECT_EQ(pixel(50, rh * 2 - 1), grid.GetGridColor());
}

// The last column cut at the drawing limit: a cell drawn alone leaves what a full redraw leaves,
// also in the corner where the row line meets the limit.
TEST_F(KovraCellDrawTest, ACellRedrawnAtTheRightLimitLooksAsInAFullRedraw)
{
    fill(3);
    grid.SetIndicateBeginningAndEnding(true);
    grid.SetColWidth(2, Width);
    grid.ReDrawGrid();
    for (int row : {1, 3}) {
        grid.SetTextByCell(QStringLiteral("new"), row, 2);
        grid.ReDrawGridByCell(row, 2);
        const QImage cellDrawn = grid.image().copy();
        grid.ReDrawGrid();
        EXPECT_EQ(cellDrawn, grid.image()) << "row " << row;
    }
}

TEST_F(KovraCellDrawTest, MergedRowSpansTheVisibleColumnsInColumnZerosColours)
{
    fill(3);
    grid.SetRowIsMergeCols(2, true);
    grid.SetBackColorByCell(Blue, 2, 0);
    grid.SetTextByCell(QStringLiteral("merged"), 2, 0);
    grid.ReDrawGrid();
    const int rh = grid.GetRowHeight();
    EXPECT_EQ(pixel(150, rh * 2 + 5), Blue);
    EXPECT_EQ(pixel(250, rh * 2 + 5), Blue);
    EXPECT_EQ(pixel(99, rh * 2 + 5), Blue) << "no column line through a merged row";
}

TEST_F(KovraCellDrawTest, ScrollingMovesTheImageAndDrawsOnlyWhatCameIn)
{
    fill(30);
    const int rh = grid.GetRowHeight();
    const QImage before = grid.image().copy();
    // Changed without a redraw: a scroll that moved the image keeps showing the old text.
    grid.SetTextByCell(QStringLiteral("changed"), 5, 0);
    grid.VsScroll(1);
    EXPECT_EQ(grid.GetTopRow(), 2);
    EXPECT_EQ(grid.VS->value(), 1);
    EXPECT_EQ(grid.image().copy(0, rh * 4, 300, rh), before.copy(0, rh * 5, 300, rh)) << "row 5, one row up";
    // The row that came in at the bottom is drawn.
    EXPECT_TRUE(anyPixel(textRect(11, 0), Black));
    grid.SetTextByCell(QStringLiteral("r5c0"), 5, 0);

    // Scrolled and redrawn images agree below the title row.
    grid.VsScroll(1);
    grid.VsScroll(-1);
    grid.VsScroll(1);
    const QImage scrolled = grid.image().copy(0, rh, 300, rh * 10);
    grid.ReDrawGrid();
    EXPECT_EQ(scrolled, grid.image().copy(0, rh, 300, rh * 10));
    EXPECT_EQ(count("ReDraw"), 1) << "scrolling raises nothing";
}

TEST_F(KovraCellDrawTest, LongScrollsBothWaysShowWhatAFullRedrawShows)
{
    fill(100);
    grid.SetBackColorByCell(16711680, 40, 1);
    grid.ReDrawGrid();
    const int rh = grid.GetRowHeight();
    const QRect body(0, rh, grid.width(), grid.height() - rh);
    auto agreesWithRedraw = [&] {
        const QImage scrolled = grid.image().copy(body);
        grid.ReDrawGrid();
        return scrolled == grid.image().copy(body);
    };
    for (int i = 0; i < 70; ++i)
        grid.VsScroll(1);
    EXPECT_EQ(grid.GetTopRow(), 71);
    EXPECT_TRUE(agreesWithRedraw());
    for (int i = 0; i < 65; ++i)
        grid.VsScroll(-1);
    EXPECT_TRUE(agreesWithRedraw());
    for (int step : {3, 7, -2, 9, -9, 12, -5})
        grid.VS->setValue(grid.VS->value() + step);
    EXPECT_TRUE(agreesWithRedraw());
}

TEST_F(KovraCellDrawTest, TheTopIndicatorFollowsTheScrolledTitleRow)
{
    fill(30);
    grid.SetIndicateBeginningAndEnding(true);
    grid.ReDrawGrid();
    const int rh = grid.GetRowHeight();
    EXPECT_EQ(pixel(5, rh - 1), Red);
    grid.VsScroll(1);
    EXPECT_EQ(pixel(5, rh - 1), grid.GetGridColor());
    grid.VsScroll(-1);
    EXPECT_EQ(pixel(5, rh - 1), Red);
}

TEST_F(KovraCellDrawTest, ThePartLastPageShowsNoRowsLeftFromThePageBefore)
{
    fill(25);
    grid.SetPageMode(true);
    EXPECT_EQ(grid.VS->maximum(), 20);
    EXPECT_EQ(grid.VS->singleStep(), 10);
    grid.ReDrawGrid();
    grid.VS->setValue(10);
    grid.VS->setValue(20);
    EXPECT_EQ(grid.GetTopRow(), 21);
    EXPECT_TRUE(anyPixel(textRect(25, 0), Black));
    const int rh = grid.GetRowHeight();
    EXPECT_TRUE(uniform(QRect(1, rh * 7 + 1, 90, rh - 3), systemWindowBackColor())) << "row 27's band is empty";
}

TEST_F(KovraCellDrawTest, HorizontalScrollRedrawsAndRaisesHSScroll)
{
    fill(3, 6);
    EXPECT_GT(grid.HS->maximum(), 0);
    int hs = 0;
    QObject::connect(&grid, &KovraCell::HSScroll, &grid, [&] { ++hs; });
    grid.HS->setValue(2);
    EXPECT_EQ(grid.GetLeftCol(), 2);
    EXPECT_EQ(hs, 1);
    EXPECT_EQ(grid.GetCellRect(1, 2).Left, 0);
    EXPECT_EQ(grid.GetCellRect(1, 1).Right, -1);
}

TEST_F(KovraCellDrawTest, TheWheelScrollsOneRowAndStopsAtEitherEnd)
{
    fill(30);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid, &e);
    };
    wheel(120);
    EXPECT_EQ(grid.GetTopRow(), 1) << "away from the user at the top: nothing";
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(grid.GetTopRow(), 3);
    wheel(120);
    EXPECT_EQ(grid.GetTopRow(), 2);
    grid.ShowLastRow();
    EXPECT_EQ(grid.GetTopRow(), 21);
    wheel(-120);
    EXPECT_EQ(grid.GetTopRow(), 21);
}

TEST_F(KovraCellDrawTest, HeightSnapsToWholeRows)
{
    struct Case {
        int height, snapped, rows;
    };
    for (const Case c : {Case {230, 230, 10}, Case {231, 230, 10}, Case {248, 230, 10}, Case {249, 249, 11}}) {
        grid.resize(Width, c.height);
        QApplication::processEvents();
        EXPECT_EQ(grid.height(), c.snapped) << c.height;
        EXPECT_EQ(grid.CurShowRows(), c.rows) << c.height;
    }
    grid.SetRowHeight(20);
    EXPECT_EQ(grid.height(), 20 * 11 + 21) << "a new row height snaps the window again";
    grid.SetRowHeight(19);
    grid.resize(Width, 249);
    grid.SetHSVisible(false);
    EXPECT_EQ(grid.height(), 19 * 13 + 1);
    EXPECT_EQ(grid.CurShowRows(), 12);
    EXPECT_EQ(grid.HS->isHidden(), true);
}

// A grid resized inside a hidden window (a child window behind another) snaps its height there;
// shown again, it shows an image of its own size, drawn as a full redraw draws it.
TEST_F(KovraCellDrawTest, AGridResizedWhileHiddenShowsAFullImageOfItsNewSize)
{
    QWidget window;
    KovraCell inner(&window);
    window.resize(600, 600);
    inner.resize(Width, Height);
    window.show();
    QApplication::processEvents();
    window.hide();
    inner.resize(Width, 400);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(inner.height(), 382);
    EXPECT_EQ(inner.image().size(), inner.size());
    const QImage shown = inner.image().copy();
    inner.ReDrawGrid();
    EXPECT_EQ(shown, inner.image());
}

TEST_F(KovraCellDrawTest, PagesCountFromZero)
{
    struct Case {
        int rows, totalPages, vsMax;
    };
    grid.SetPageMode(true);
    for (const Case c : {Case {25, 2, 20}, Case {20, 1, 10}, Case {10, 0, 0}, Case {5, 0, 0}}) {
        grid.SetRows(c.rows);
        EXPECT_EQ(grid.TotalPages(), c.totalPages) << c.rows;
        EXPECT_EQ(grid.VS->maximum(), c.vsMax) << c.rows;
    }
    grid.SetRows(25);
    grid.GoToPage(2);
    EXPECT_EQ(grid.GetTopRow(), 21);
    EXPECT_EQ(grid.CurPage(), 2);
    grid.GoToPage(3);
    EXPECT_EQ(grid.GetTopRow(), 21);
    grid.GoToLastPage();
    EXPECT_EQ(grid.GetTopRow(), 11);
    grid.GoToNextPage();
    EXPECT_EQ(grid.GetTopRow(), 21);
    EXPECT_EQ(grid.VS->value(), 0) << "paging moves neither the bar";
    grid.GoToPage(0);
    grid.GoToLastPage();
    EXPECT_EQ(grid.GetTopRow(), 1);
}

TEST_F(KovraCellDrawTest, CellRectanglesCountFromLeftColAndHiddenColumnsCollapse)
{
    fill(2, 4);
    grid.SetHideCols(1);
    struct Case {
        int row, col;
        RECT rect;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 99, 18}}, {2, 1, {100, 38, 199, 56}},
        {1, 3, {300, 19, 299, 37}}, // hidden: zero wide at the last visible column's edge
    };
    for (const Case &c : cases) {
        const RECT r = grid.GetCellRect(c.row, c.col);
        EXPECT_EQ((std::vector<int> {r.Left, r.Top, r.Right, r.Bottom}),
            (std::vector<int> {c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom}))
            << c.row << "," << c.col;
    }
    grid.SetLeftCol(1);
    EXPECT_EQ(grid.GetCellRect(1, 0).Right, -1);
    EXPECT_EQ(grid.GetCellRect(1, 1).Left, 0);
}

TEST_F(KovraCellDrawTest, SetTopRowScrollsOnlyWithinTheRange)
{
    grid.SetRows(13); // maximum 3
    grid.SetTopRow(5);
    EXPECT_EQ(grid.GetTopRow(), 1);
    grid.SetRows(20); // maximum 10
    grid.SetTopRow(5);
    EXPECT_EQ(grid.GetTopRow(), 5);
}

TEST_F(KovraCellDrawTest, AGridTooSmallForOneRowPagesAndDrawsWithoutCrashing)
{
    fill(5);
    grid.resize(Width, 45);
    EXPECT_EQ(grid.height(), 40);
    EXPECT_EQ(grid.CurShowRows(), 0);
    EXPECT_EQ(grid.TotalPages(), -1);
    EXPECT_THROW(grid.CurPage(), std::domain_error);
    EXPECT_THROW(grid.GoToNextPage(), std::domain_error);
    grid.GoToPage(1);
    EXPECT_EQ(grid.GetTopRow(), 1);
    grid.ReDrawGrid();
    grid.VsScroll(1);
    grid.resize(Width, 5);
    grid.ReDrawGrid();
    EXPECT_GE(grid.height(), 0);
}

// Automatic widths with texts whose measured width is written in them ("w95" is 95 pixels).
class MeasuredHost : public RecordingHost {
public:
    int measureText(const QString &text) const override { return text.mid(1).toInt(); }
};

class AutomaticWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reloadLibStrings();
        grid.setHost(&host);
    }
    void TearDown() override { grid.setHost(nullptr); }
    void columns(const std::vector<const char *> &widest)
    {
        grid.RedimCells(2, int(widest.size()) - 1);
        for (int c = 0; c < int(widest.size()); ++c)
            grid.SetTextByCell(QString::fromLatin1(widest[std::size_t(c)]), 1, c);
        grid.SetTextByCell(QStringLiteral("w1"), 2, 0);
        host.events.clear();
    }
    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (int c = 0; c <= grid.lastVisibleCol(); ++c)
            w.push_back(grid.GetColWidth(c));
        return w;
    }

    ScopedRecordingPlatform platform;
    MeasuredHost host;
    KovraCellModel grid;
};

TEST_F(AutomaticWidthTest, OneColumnIsItsWidestTextPlusFiveAtLeastEleven)
{
    columns({"w40", ""});
    grid.SetTextByCell(QStringLiteral("w400"), 0, 1);
    grid.SetRowIsMergeCols(2, true);
    grid.SetTextByCell(QStringLiteral("w300"), 2, 0);
    grid.SetColWidthAsAppropriate(0);
    EXPECT_EQ(grid.GetColWidth(0), 45) << "merged rows do not count";
    grid.SetTextByCell(QString(), 0, 1);
    grid.SetColWidthAsAppropriate(1);
    EXPECT_EQ(grid.GetColWidth(1), 11);
    EXPECT_EQ(host.count(KovraCellEventId::ResizeColWidth), 2);
    EXPECT_EQ(host.count(KovraCellEventId::ResizeColsWidth), 2);
    EXPECT_FALSE(host.called("paintGrid"));
}

TEST_F(AutomaticWidthTest, FillingStretchesInProportionAndTheLastColumnTakesTheRest)
{
    struct Case {
        std::vector<const char *> widest;
        int viewWidth; // A = viewWidth - 20 with the vertical bar
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{"w95", "w195"}, 620, {200, 400}}, {{"w95", "w195"}, 621, {200, 401}},
        {{"w95", "w95", "w95"}, 622, {201, 201, 200}}, {{"w395", "w395"}, 620, {400, 400}}, // never shrunk
    };
    for (const Case &c : cases) {
        grid.setViewSize(c.viewWidth, 230);
        columns(c.widest);
        grid.SetColsWidthAsAppropriate(true, true);
        EXPECT_EQ(widths(), c.expected) << c.viewWidth;
        EXPECT_TRUE(host.called("paintGrid"));
    }
    grid.SetVSVisible(false); // A = viewWidth - 1
    grid.setViewSize(301, 230);
    columns({"w95", "w195"});
    grid.SetColsWidthAsAppropriate(false, true);
    EXPECT_EQ(widths(), (std::vector<int> {100, 200}));
}

TEST_F(AutomaticWidthTest, TightWidthsRaiseOneResizeColsWidthWithTheChangedColumns)
{
    columns({"w20", "w30", "w40"});
    grid.SetColWidth(1, 35);
    host.events.clear();
    grid.SetColsWidthAsAppropriate();
    EXPECT_EQ(widths(), (std::vector<int> {25, 35, 45}));
    ASSERT_EQ(host.count(KovraCellEventId::ResizeColsWidth), 1);
    EXPECT_EQ(host.events.back().ColsWidthResize, (QVector<bool> {true, false, true}));
}

TEST_F(AutomaticWidthTest, AverageWidthsShareTheWindow)
{
    columns({"w1", "w1", "w1"});
    grid.setViewSize(319, 230);
    grid.SetColsWidthAsAverage();
    EXPECT_EQ(widths(), (std::vector<int> {100, 100, 100}));
    grid.setViewSize(40, 230);
    grid.SetColsWidthAsAverage();
    EXPECT_EQ(widths(), (std::vector<int> {11, 11, 11}));
}

TEST_F(AutomaticWidthTest, HiddenColumnsRefuseWidthChanges)
{
    columns({"w1", "w1", "w1", "w1", "w1"});
    grid.SetHideCols(1);
    grid.SetColWidth(4, 30);
    grid.SetColWidthAsAppropriate(4);
    EXPECT_EQ(grid.GetColWidth(4), 0);
    EXPECT_EQ(platform.messageTexts(),
        (QStringList {QStringLiteral("Col 4 is Hidden,Can't Resize"), QStringLiteral("Col 4 is Hidden,Can't Resize")}));
    grid.SetColsWidthAsAppropriate();
    EXPECT_EQ(grid.GetColWidth(4), 0) << "automatic widths skip hidden columns";
}

TEST_F(KovraCellDrawTest, TextMeasuresIgnoreTheGridsFont)
{
    const int width = grid.MyTextWidth(QStringLiteral("进销存 123"));
    const int height = grid.MyTextHeight(QStringLiteral("进销存 123"));
    EXPECT_GT(width, grid.MyTextWidth(QStringLiteral("进")));
    EXPECT_GT(height, 0);
    grid.SetFontSize(Currency::fromInt(20));
    EXPECT_EQ(grid.MyTextWidth(QStringLiteral("进销存 123")), width);
    EXPECT_EQ(grid.TxtInputBox->FontSize(), 20.0f) << "the editor follows the drawing font's size";
}

TEST_F(KovraCellDrawTest, CellRedrawByTitleNamesAMissingTitle)
{
    fill(2);
    grid.ReDrawGridByCell2(1, QStringLiteral("B"));
    grid.ReDrawGridByCell2(1, QStringLiteral("nope"));
    grid.ReDrawGridByCol2(QStringLiteral("nope"));
    EXPECT_EQ(platform.messageTexts(), QStringList {QStringLiteral("ReDrawGridByCell2 err,no TIT is'nope")});
}

} // namespace
