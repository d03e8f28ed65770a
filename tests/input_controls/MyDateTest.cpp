/*
 * Checks a calendar painted onto one image by sampling pixels of its surface and by sending mouse
 * events to fixed points. Day cells form a grid of seven columns, 38 pixels wide, and six rows, 14
 * pixels high, so the expected positions are worked out from a cell number. A small host object
 * records picked dates and presses, which the tests compare with the expected dates. Expected
 * dates rest on a today of 15 March 2024, a month whose first day falls in cell 5.
 */
#include "InputControlsFixture.h"

#include "MyDate.h"

#include <set>

using namespace kovra;

namespace {

// Pixels are compared with these exactly, so a change of shade in the calendar has to be repeated
// here.
const QColor Band(156, 212, 255);
const QColor Grey(149, 149, 149);
const QColor Selected(230, 242, 255);

// The colours painted inside the text area of day cell i (column i mod 7, row i div 7).
std::set<QRgb> cellTextColours(const MyDate &calendar, int i)
{
    // Cell 19, for example, is column 5 and row 2, which gives x from 205 to 234 and y from 76 to
    // 88. The area stays inside the cell so that a neighbour's digits are not sampled.
    const int c = i % 7, r = i / 7;
    std::set<QRgb> colours;
    for (int x = 38 * c + 15; x < 38 * c + 45; ++x)
        for (int y = 14 * r + 48; y < 14 * r + 61; ++y)
            colours.insert(calendar.surface().pixel(x, y));
    return colours;
}

// A pixel that differs from pure white at all counts as ink, softened glyph edges included. The
// right and bottom edges of the area are part of the search.
bool hasInk(const QImage &image, QRect area)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (QColor(image.pixel(x, y)) != QColor(Qt::white))
                return true;
    return false;
}

// Must stay at one address while the calendar can still emit, because both lambdas hold this. The
// connections end with the calendar, not with the host.
struct CalendarHost {
    explicit CalendarHost(MyDate &calendar)
    {
        // The date is read while the signal is being delivered, so a pick counts only if SelDate()
        // is already set when PickDate is emitted.
        QObject::connect(&calendar, &MyDate::PickDate, &calendar, [this, &calendar] { picks << calendar.SelDate(); });
        QObject::connect(
            &calendar, &MyDate::MouseDown, &calendar,
            [this](short &button, short &shift, float &x, float &y) {
                // The empty name and the two zeros fill the name and key fields, which a calendar
                // press does not have.
                downs.push_back({"", 0, 0, button, shift, x, y});
            },
            Qt::DirectConnection);
    }
    QStringList picks;
    std::vector<RecordedEvent> downs;
};

class MyDateTest : public InputControlsTest { };

TEST_F(MyDateTest, StartsOnTodayAndPaintsTheBackground)
{
    MyDate calendar;
    EXPECT_EQ(calendar.size(), QSize(269, 155));
    EXPECT_EQ(calendar.SelDate(), "2024-03-15");
    EXPECT_EQ(calendar.ShowDate(), "2024-03-15");
    EXPECT_EQ(calendar.Today(), QDate(2024, 3, 15));
    EXPECT_FALSE(calendar.CanBeEmpty());
    const QImage &s = calendar.surface();
    EXPECT_EQ(pixel(s, 60, 3), Band);
    // The band ends at y 46 and the day area begins at y 47; the two checks pin that edge to the
    // pixel.
    EXPECT_EQ(pixel(s, 100, 46), Band);
    EXPECT_EQ(pixel(s, 100, 47), QColor(Qt::white));
    // Arrow marks: the tips of "<" and ">" and the middle of "<<" and ">>".
    EXPECT_EQ(pixel(s, 41, 18), QColor(Qt::black));
    EXPECT_EQ(pixel(s, 223, 18), QColor(Qt::black));
    EXPECT_EQ(pixel(s, 15, 18), QColor(Qt::black));
    EXPECT_EQ(pixel(s, 253, 18), QColor(Qt::black));
    // This point lies between the "<<" and "<" marks, so it proves that they are separate.
    EXPECT_EQ(pixel(s, 33, 18), Band);
    // Weekday names in the band below the arrows.
    bool weekdayInk = false;
    for (int x = 7; x < 45; ++x)
        for (int y = 33; y <= 44; ++y)
            weekdayInk |= QColor(s.pixel(x, y)) == QColor(Qt::black);
    EXPECT_TRUE(weekdayInk);
    // The red ellipse around the today line.
    const QImage &background = MyDate::backgroundPicture();
    EXPECT_EQ(background.size(), QSize(267, 151));
    // Starts as a null rectangle, which a union ignores, so after the loops it is the exact
    // bounding box of the red pixels.
    QRect red;
    for (int x = 0; x < background.width(); ++x)
        for (int y = 0; y < background.height(); ++y)
            if (QColor(background.pixel(x, y)) == QColor(255, 0, 0))
                red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red, QRect(QPoint(0, 131), QPoint(155, 150)));
    // The ellipse spans x 0 to 155, so its top is near x 77. Finding it at the same coordinates on
    // the surface shows that the background is drawn there without an offset.
    EXPECT_EQ(pixel(s, 77, 131), QColor(255, 0, 0));
    // The year and month, the today line.
    EXPECT_TRUE(hasInk(s, QRect(105, 10, 50, 12)));
    EXPECT_TRUE(hasInk(s, QRect(37, 134, 100, 12)));
}

TEST_F(MyDateTest, EachWeekdayNameLiesWholeInItsColumn)
{
    const QImage &background = MyDate::backgroundPicture();
    for (int c = 0; c < 7; ++c) {
        // Columns are scanned from left to right, so left keeps the first x with ink and right
        // ends on the last; -1 means that none was found.
        int left = -1, right = -1;
        for (int x = 38 * c; x < 38 * c + 38 && x < background.width(); ++x)
            for (int y = 33; y <= 44; ++y)
                if (QColor(background.pixel(x, y)) != Band) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        ASSERT_GE(left, 0) << "column " << c;
        // Ink on a column's edge is a name cut off or running into its neighbour.
        EXPECT_GT(left, 38 * c) << "column " << c;
        // Column 1, for example, covers x 38 to 75, so its ink has to lie within 39 to 74.
        EXPECT_LT(right, 38 * c + 37) << "column " << c;
    }
}

TEST_F(MyDateTest, PaintsTheSelectedDayAndGreyNeighbouringMonths)
{
    MyDate calendar;
    // March 2024 starts on a Friday: cells 0-4 are February, the 15th is cell 19.
    const QImage &s = calendar.surface();
    // Cell 19 is column 5, row 2. The two points are near opposite corners of its highlight, (198,
    // 89) and (234, 77), and the next check shows that cell 18 beside it stays white.
    EXPECT_EQ(pixel(s, 38 * 5 + 8, 14 * 2 + 61), Selected);
    EXPECT_EQ(pixel(s, 38 * 5 + 44, 14 * 2 + 49), Selected);
    EXPECT_EQ(pixel(s, 38 * 4 + 8, 14 * 2 + 61), QColor(Qt::white));
    // Both colours are tested, since finding grey alone would not rule out that black was used as
    // well.
    const auto feb = cellTextColours(calendar, 0);
    EXPECT_TRUE(feb.count(Grey.rgb()));
    EXPECT_FALSE(feb.count(QColor(Qt::black).rgb()));
    const auto march1 = cellTextColours(calendar, 5);
    EXPECT_TRUE(march1.count(QColor(Qt::black).rgb()));
    EXPECT_FALSE(march1.count(Grey.rgb()));
    // April 1st onwards (cell 36) is grey again.
    EXPECT_TRUE(cellTextColours(calendar, 36).count(Grey.rgb()));

    // An empty selection removes the highlight even though the 15th is still today, so the
    // highlight follows the selection and not the current date.
    calendar.setSelDate("");
    calendar.Draw();
    EXPECT_EQ(pixel(calendar.surface(), 38 * 5 + 8, 14 * 2 + 61), QColor(Qt::white));
}

// With no days of August to show, 1 September is cell 0 rather than starting a row lower, and its
// 30 days end in cell 29. The click at (20, 50) lands in cell 0 and shows that picking agrees with
// painting.
TEST_F(MyDateTest, MonthStartingOnSundayBeginsInTheTopLeftCell)
{
    MyDate calendar;
    CalendarHost host(calendar);
    calendar.setShowDate("2024-09-10");
    EXPECT_TRUE(cellTextColours(calendar, 0).count(QColor(Qt::black).rgb()));
    EXPECT_TRUE(cellTextColours(calendar, 30).count(Grey.rgb())); // October 1st
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(20, 50));
    EXPECT_EQ(host.picks, QStringList({"2024-09-01"}));
}

TEST_F(MyDateTest, NoDateAreaIsPaintedOnlyWhenOffered)
{
    MyDate calendar;
    const QRect area(187, 134, 60, 13);
    EXPECT_FALSE(hasInk(calendar.surface(), area));
    // Draw() is not called here, so the setter itself has to bring the surface up to date.
    calendar.setCanBeEmpty(true);
    EXPECT_TRUE(hasInk(calendar.surface(), area));
}

// One press and its outcome: picks lists the selected dates in the order they were signalled, with
// an empty string for no date, and shownAfter is the date that decides the month on view.
struct PressCase {
    const char *what;
    QPoint at;
    bool canBeEmpty;
    QStringList picks;
    const char *shownAfter;
};

class MyDatePress : public MyDateTest, public ::testing::WithParamInterface<PressCase> { };

// Wherever the press lands, even beside the surface, MouseDown is expected exactly once, with
// button 1 for left and shift 1 for the Shift key.
TEST_P(MyDatePress, ActsInTheOrderOfItsAreas)
{
    const auto &c = GetParam();
    MyDate calendar;
    calendar.setCanBeEmpty(c.canBeEmpty);
    CalendarHost host(calendar);
    QTest::mousePress(&calendar, Qt::LeftButton, Qt::ShiftModifier, c.at);
    EXPECT_EQ(host.picks, c.picks) << c.what;
    EXPECT_EQ(calendar.ShowDate(), c.shownAfter) << c.what;
    ASSERT_EQ(host.downs.size(), 1u) << c.what;
    EXPECT_EQ(host.downs[0].button, 1);
    EXPECT_EQ(host.downs[0].shift, 1);
    // The calendar reports plain pixels, with no conversion to another unit.
    EXPECT_FLOAT_EQ(host.downs[0].x, float(c.at.x()));
    EXPECT_FLOAT_EQ(host.downs[0].y, float(c.at.y()));
}

// The areas overlap, so one press can pick twice. At (160, 80) the cell is column 4, row 2, number
// 18, which is 13 days after the 1st in cell 5, hence the 14th. At (200, 132) it is column 5 of
// the last row, cell 40, and with 1 April in cell 36 that is 5 April; the no-date area then adds
// an empty pick if it is offered. Picking a day of another month leaves the shown month alone, and
// arrows pick nothing.
INSTANTIATE_TEST_SUITE_P(MyDate, MyDatePress,
    ::testing::Values(PressCase {"first cell", {20, 50}, false, {"2024-02-25"}, "2024-03-15"},
        PressCase {"a day of the month", {160, 80}, false, {"2024-03-14"}, "2024-03-15"},
        // Row 6 of the arithmetic is the last row (5).
        PressCase {"bottom rows with x below 155", {20, 131}, false, {"2024-03-31", "2024-03-15"}, "2024-03-15"},
        PressCase {"bottom rows right of today", {200, 132}, false, {"2024-04-05"}, "2024-03-15"},
        PressCase {"bottom rows over the no-date area", {200, 132}, true, {"2024-04-05", ""}, "2024-03-15"},
        PressCase {"today", {100, 140}, false, {"2024-03-15"}, "2024-03-15"},
        PressCase {"no date not offered", {200, 140}, false, {}, "2024-03-15"},
        PressCase {"no date", {200, 140}, true, {""}, "2024-03-15"},
        PressCase {"year back", {15, 20}, false, {}, "2023-03-15"},
        PressCase {"month back", {40, 20}, false, {}, "2024-02-15"},
        PressCase {"month on", {225, 20}, false, {}, "2024-04-15"},
        PressCase {"year on", {250, 20}, false, {}, "2025-03-15"},
        PressCase {"band between the arrows", {130, 20}, false, {}, "2024-03-15"},
        // Beside the surface (the open calendar holds the mouse): nothing is picked.
        PressCase {"beside the day cells", {275, 100}, true, {}, "2024-03-15"},
        PressCase {"beside the no-date area", {275, 140}, true, {}, "2024-03-15"}));

// A day the target month lacks becomes that month's last day: 31 January plus a month is 29
// February 2024, and 29 February plus a year is 28 February 2025.
TEST_F(MyDateTest, ArrowStepsUseTheCalendarsDateAddition)
{
    MyDate calendar;
    calendar.setShowDate("2024-01-31");
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(225, 20));
    EXPECT_EQ(calendar.ShowDate(), "2024-02-29");
    calendar.setShowDate("2024-02-29");
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_EQ(calendar.ShowDate(), "2025-02-28");
}

TEST_F(MyDateTest, DoubleClickRepeatsThePressSoAnArrowStepsTwice)
{
    MyDate calendar;
    CalendarHost host(calendar);
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(225, 20));
    QTest::mouseDClick(&calendar, Qt::LeftButton, {}, QPoint(225, 20));
    // The click moves March to April and the double click moves April to May.
    EXPECT_EQ(calendar.ShowDate(), "2024-05-15");
    ASSERT_EQ(host.downs.size(), 2u);
    EXPECT_EQ(host.downs[1].shift, 0);
}

// Text that is no date is ignored and the old value stays. A valid date is kept as it was written,
// so "2024/1/5" is not rewritten, and an empty string clears the selection.
TEST_F(MyDateTest, SelDateAndShowDateAcceptOnlyDates)
{
    MyDate calendar;
    calendar.setSelDate("abc");
    EXPECT_EQ(calendar.SelDate(), "2024-03-15");
    calendar.setSelDate("2024/1/5");
    EXPECT_EQ(calendar.SelDate(), "2024/1/5");
    calendar.setSelDate("");
    EXPECT_EQ(calendar.SelDate(), "");
    calendar.setShowDate("nonsense");
    EXPECT_EQ(calendar.ShowDate(), "2024-03-15");
    // The today line picks the date given to setToday(), in year-month-day form with leading
    // zeros.
    calendar.setToday(QDate(2024, 1, 2));
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(100, 140));
    EXPECT_EQ(calendar.SelDate(), "2024-01-02");
}

// A resize has no effect, because the cell arithmetic depends on the fixed size.
TEST_F(MyDateTest, KeepsItsSizeAndForwardsMovesAndReleases)
{
    MyDate calendar;
    calendar.resize(100, 300);
    EXPECT_EQ(calendar.size(), QSize(269, 155));
    std::vector<RecordedEvent> moves, ups;
    QObject::connect(
        &calendar, &MyDate::MouseMove, &calendar,
        [&](short &b, short &s, float &x, float &y) {
            moves.push_back({"", 0, 0, b, s, x, y});
        },
        Qt::DirectConnection);
    QObject::connect(
        &calendar, &MyDate::MouseUp, &calendar,
        [&](short &b, short &s, float &x, float &y) {
            ups.push_back({"", 0, 0, b, s, x, y});
        },
        Qt::DirectConnection);
    // The pointer is left of the widget, and the negative x has to arrive unclamped.
    movePointer(&calendar, QPointF(-5, 10));
    QTest::mouseRelease(&calendar, Qt::RightButton, {}, QPoint(30, 40));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FLOAT_EQ(moves[0].x, -5);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].button, 2);
    EXPECT_FLOAT_EQ(ups[0].y, 40);
}

} // namespace
