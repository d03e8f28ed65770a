/*
 * Drives a date picker with synthesized keys, wheel turns, mouse presses and focus changes, then
 * checks the date it holds, the text in its box, the events it raises and its drop-down calendar.
 * The base fixture fixes the clock first, so every picker here starts on 2024-03-15. A PickerHost
 * is connected after the picker exists and logs events from that moment on, in the order they
 * arrive. Value tables feed the Enter and wheel tests. The calendar tests open the calendar
 * through the drop button and then send mouse events to it, since it holds the mouse while open.
 */
#include "InputControlsFixture.h"

#include "DTPicker.h"
#include "MyDate.h"
#include "UTextbox.h"

#include <QLineEdit>
#include <QScreen>

#include <functional>

using namespace kovra;

namespace {

struct PickerHost {
    explicit PickerHost(DTPicker &picker)
    {
        // Reads SelDate inside the signal, so an entry in picks also proves that the new date was
        // already stored when PickDate was raised.
        QObject::connect(&picker, &DTPicker::PickDate, &picker, [this, &picker] { picks << picker.SelDate(); });
        QObject::connect(
            &picker, &DTPicker::TxtEvents, &picker,
            [this](QString &name, short &keyCode, short &keyAscii, short &button, short &shift, float &x, float &y) {
                // The handler runs before the event is recorded, and the arguments are references,
                // so the log holds the values as the handler left them. The direct connection
                // makes its changes visible to the picker as soon as the signal returns.
                if (handler)
                    handler(name, keyCode, keyAscii);
                txtEvents.push_back({name, keyCode, keyAscii, button, shift, x, y});
            },
            Qt::DirectConnection);
    }
    QStringList picks;
    std::vector<RecordedEvent> txtEvents;
    std::function<void(QString &, short &, short &)> handler;
};

// Puts a 120 x 22 picker and a plain line edit on one active window. Giving the line edit the
// focus is how the tests make the picker's box lose it.
class DTPickerTest : public InputControlsTest {
protected:
    void SetUp() override
    {
        // Must come before the picker is created: it fixes the clock from which the picker takes
        // its starting date.
        InputControlsTest::SetUp();
        window.setGeometry(100, 100, 300, 100);
        picker = new DTPicker(&window);
        picker->setGeometry(10, 10, 120, 22);
        next = new QLineEdit(&window);
        next->move(10, 60);
        window.show();
        // Focus changes are delivered as events only in the active window, and the commit on
        // leaving the box depends on them.
        QApplication::setActiveWindow(&window);
    }
    // Replaces the box's text through key events instead of setText, so the picker's key handling
    // and TxtEvents take part. Nothing is committed yet: the new text stays pending until Enter or
    // a loss of focus. An empty text just leaves the box cleared.
    void type(const QString &text)
    {
        picker->Txt->TB->setFocus();
        picker->Txt->TB->selectAll();
        QTest::keyClick(picker->Txt->TB, Qt::Key_Delete);
        typeText(picker->Txt->TB, text);
    }
    QWidget window;
    DTPicker *picker = nullptr;
    QLineEdit *next = nullptr;
};

TEST_F(DTPickerTest, StartsOnTodayWithItsChildren)
{
    EXPECT_EQ(picker->SelDate(), "2024-03-15");
    EXPECT_EQ(picker->Txt->Text(), "2024-03-15");
    EXPECT_TRUE(picker->Enabled());
    EXPECT_FALSE(picker->CanBeEmpty());
    EXPECT_EQ(picker->Txt->objectName(), "Txt");
    EXPECT_EQ(picker->Picture1->objectName(), "Picture1");
    EXPECT_EQ(picker->MyDate1->objectName(), "MyDate1");
    EXPECT_EQ(picker->Txt->geometry(), QRect(0, 0, 120, 22));
    // The button is 17 pixels wide and ends 3 pixels before the right edge: 100 + 17 + 3 = 120.
    EXPECT_EQ(picker->Picture1->geometry(), QRect(100, 2, 17, 17));
    EXPECT_FALSE(picker->isCalendarOpen());
    // Hidden below the box, left-aligned while the calendar is wider than the box.
    EXPECT_EQ(picker->MyDate1->pos(), QPoint(0, 22));
    picker->resize(400, 22);
    // The calendar is 269 pixels wide. Under a box of 400 its right edge meets the box's right
    // edge, so it starts at 400 - 269 = 131.
    EXPECT_EQ(picker->MyDate1->pos(), QPoint(400 - 269, 22));
}

// One text confirmed with Enter. The date kept and the text shown are separate columns because
// they can differ: SelDate keeps the form that was typed or built from digits, while the box shows
// the padded form, as in "2024-11-5" against "2024-11-05". The last column is the number of
// PickDate signals.
struct EnterCase {
    const char *typed;
    const char *selDate;
    const char *shown;
    int picks;
};

class DTPickerEnter : public DTPickerTest, public ::testing::WithParamInterface<EnterCase> { };

// A text that is no date leaves SelDate alone, raises no PickDate and stays in the box for
// correction. Leaving the box treats such a text differently and restores the old date.
TEST_P(DTPickerEnter, CommitsDatesAndCompactDigitForms)
{
    const auto &c = GetParam();
    PickerHost host(*picker);
    type(QString::fromUtf8(c.typed));
    QTest::keyClick(picker->Txt->TB, Qt::Key_Return);
    EXPECT_EQ(picker->SelDate(), c.selDate) << c.typed;
    EXPECT_EQ(picker->Txt->Text(), c.shown) << c.typed;
    EXPECT_EQ(host.picks.size(), c.picks) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(DTPicker, DTPickerEnter,
    ::testing::Values(EnterCase {"20240105", "2024-01-05", "2024-01-05", 1},
        EnterCase {"2024115", "2024-11-5", "2024-11-05", 1}, EnterCase {"2024015", "2024-01-5", "2024-01-05", 1},
        // 2024-01-35 is no date: nothing changes.
        EnterCase {"2024135", "2024-03-15", "2024135", 0}, EnterCase {"202415", "2024-01-05", "2024-01-05", 1},
        EnterCase {"2024/1/5", "2024/1/5", "2024-01-05", 1},
        // The long form of a Chinese system, with and without a time.
        EnterCase {"2024年3月5日", "2024年3月5日", "2024-03-05", 1},
        EnterCase {"2024年3月5日 10:30:00", "2024年3月5日 10:30:00", "2024-03-05", 1},
        EnterCase {"2024年13月5日", "2024-03-15", "2024年13月5日", 0},
        EnterCase {"20241301", "2024-03-15", "20241301", 0}, EnterCase {"12345", "2024-03-15", "12345", 0},
        EnterCase {"abc", "2024-03-15", "abc", 0}, EnterCase {"", "2024-03-15", "", 0}));

// Seven digits can be split two ways. A two-digit month is taken when it is possible, so "2024125"
// becomes month 12, day 5. In "2024135" the month would be 13, so it becomes month 1, day 35;
// whether that day exists is left to the caller. "2024ab" has a valid length but is refused for
// its letters.
TEST(DateTextOfDigits, BuildsByLength)
{
    EXPECT_EQ(kovra::dateTextOfDigits("20240105"), "2024-01-05");
    EXPECT_EQ(kovra::dateTextOfDigits("2024125"), "2024-12-5");
    EXPECT_EQ(kovra::dateTextOfDigits("2024135"), "2024-01-35");
    EXPECT_EQ(kovra::dateTextOfDigits("202415"), "2024-01-05");
    EXPECT_EQ(kovra::dateTextOfDigits("2024"), "");
    EXPECT_EQ(kovra::dateTextOfDigits("2024ab"), "");
}

// Unlike Enter, a loss of focus does not expand bare digits: "20240105" is dropped and the old
// date comes back, while "2024/1/5" is already a date and is committed.
TEST_F(DTPickerTest, LeavingTheBoxCommitsADateTextAndRestoresAnythingElse)
{
    PickerHost host(*picker);
    type("20240105");
    next->setFocus();
    EXPECT_EQ(picker->Txt->Text(), "2024-03-15");
    EXPECT_EQ(picker->SelDate(), "2024-03-15");
    EXPECT_TRUE(host.picks.isEmpty());

    type("2024/1/5");
    next->setFocus();
    EXPECT_EQ(picker->Txt->Text(), "2024-01-05");
    EXPECT_EQ(picker->SelDate(), "2024/1/5");
    EXPECT_EQ(host.picks, QStringList({"2024/1/5"}));

    // An unchanged date is committed again.
    picker->Txt->TB->setFocus();
    next->setFocus();
    // The second commit takes the text as the box now shows it, so the same day is reported in its
    // padded form.
    EXPECT_EQ(host.picks, QStringList({"2024/1/5", "2024-01-05"}));
    // LostFocus is the last event the host receives, after those caused by the commit.
    EXPECT_EQ(host.txtEvents.back().name, "LostFocus");

    type("2024年3月5日");
    next->setFocus();
    EXPECT_EQ(picker->Txt->Text(), "2024-03-05");
    EXPECT_EQ(picker->SelDate(), "2024年3月5日");
}

// The message box takes the activation away while a typed date is still pending. The date must
// then be committed exactly once, neither lost nor raised a second time when the window becomes
// active again.
TEST_F(DTPickerTest, ADateTypedBeforeAMessageBoxIsCommittedWhenTheFocusMovesOn)
{
    PickerHost host(*picker);
    type("2024/1/5");
    // The focus moves on before the window is activated again, so the picker's box does not get
    // the focus back in between.
    answerMessageBoxThen(window, [this] { next->setFocus(); });
    EXPECT_EQ(host.picks, QStringList({"2024/1/5"}));
    EXPECT_EQ(picker->Txt->Text(), "2024-01-05");
    EXPECT_TRUE(next->hasFocus());
}

// The pending text is a valid date that an ordinary focus change would commit, so a count of 0
// shows that destruction is not treated as leaving the box.
TEST_F(DTPickerTest, DestroyingAPickerThatHoldsTheFocusCommitsNothing)
{
    type("2024/1/5");
    int picks = 0;
    QObject::connect(picker, &DTPicker::PickDate, [&] { ++picks; });
    delete picker;
    // The window dropped the child when it was deleted; clearing the member keeps the fixture from
    // holding a dangling pointer.
    picker = nullptr;
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(next->isVisible());
}

TEST_F(DTPickerTest, EscRestoresTheBoxAndTheHostSeesKeyCodeZero)
{
    PickerHost host(*picker);
    type("2023");
    QTest::keyClick(picker->Txt->TB, Qt::Key_Escape);
    EXPECT_EQ(picker->Txt->Text(), "2024-03-15");
    // Searches from the back, because type() has already recorded KeyDown events before the one
    // for Esc.
    auto down = std::find_if(
        host.txtEvents.rbegin(), host.txtEvents.rend(), [](const RecordedEvent &e) { return e.name == "KeyDown"; });
    ASSERT_NE(down, host.txtEvents.rend());
    // No handler is set here, so the zero was in place before the host received the event.
    EXPECT_EQ(down->keyCode, 0);
    EXPECT_TRUE(host.picks.isEmpty());
}

TEST_F(DTPickerTest, HostChangesThroughTxtEventsReachTheBox)
{
    PickerHost host(*picker);
    // Setting keyAscii to 0 swallows the character. Typing "2091" therefore leaves "201", which
    // shows that a change made through the reference reaches the box.
    host.handler = [](QString &name, short &, short &keyAscii) {
        if (name == "KeyPress" && keyAscii == '9')
            keyAscii = 0;
    };
    type("2091");
    EXPECT_EQ(picker->Txt->Text(), "201");
    EXPECT_TRUE(std::any_of(
        host.txtEvents.begin(), host.txtEvents.end(), [](const RecordedEvent &e) { return e.name == "Change"; }));
}

// The pixel columns in which the box draws the character at `index` of `text`: those that take
// ink when that character is added to the text before it. The box must not hold the focus, or
// the caret would count as ink.
std::vector<int> inkColumns(UTextbox &box, const QString &text, int index)
{
    auto ink = [&box](const QString &shown) {
        box.setText(shown);
        const QImage image = box.TB->grab().toImage();
        std::vector<bool> columns(std::size_t(image.width()));
        // A column counts as inked when one of its pixels is darker than the threshold. Three rows
        // at the top and bottom are skipped so that a horizontal frame line cannot mark every
        // column.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                columns[std::size_t(x)] = columns[std::size_t(x)] || QColor(image.pixel(x, y)).lightness() < 160;
        return columns;
    };
    // Whatever is dark in both pictures cancels out, such as the sides of a frame or earlier
    // characters. For index 0 the first picture is the empty box. The box is left holding the
    // longer text, so callers must set their own text afterwards.
    const std::vector<bool> before = ink(text.left(index)), with = ink(text.left(index + 1));
    std::vector<int> out;
    for (std::size_t x = 0; x < with.size(); ++x)
        if (with[x] && !before[x])
            out.push_back(int(x));
    return out;
}

// One wheel turn over one character of the date. A positive distance steps forward and a negative
// one back; selDate equals the starting date where nothing may happen.
struct WheelCase {
    const char *what;
    int character; // the character of "2028-01-25" under the pointer, 10: past the day
    int distance;
    const char *selDate;
};

class DTPickerWheel : public DTPickerTest, public ::testing::WithParamInterface<WheelCase> { };

// Every pixel column the character is drawn in steps the same part (or none).
TEST_P(DTPickerWheel, StepsThePartDrawnUnderThePointer)
{
    const auto &c = GetParam();
    const QString start = QStringLiteral("2028-01-25");
    // Takes the focus away from the picker, as inkColumns requires.
    next->setFocus();
    std::vector<int> columns;
    if (c.character < 10) {
        columns = inkColumns(*picker->Txt, start, c.character);
        ASSERT_FALSE(columns.empty()) << c.what;
    } else {
        // Index 9 is the last digit; three pixels beyond its last inked column the pointer is to
        // the right of the text.
        columns = {inkColumns(*picker->Txt, start, 9).back() + 3};
    }
    // Connected after the measuring, which changes the box's text and would otherwise fill the
    // log.
    PickerHost host(*picker);
    for (int x : columns) {
        // Starts each column from the same date, since the previous turn may have stepped it.
        // Setting SelDate raises no PickDate.
        picker->setSelDate(start);
        host.picks.clear();
        const QPointF at(x + 0.5, 8);
        // The move goes first, so the picker has seen the pointer over this column before the
        // wheel turns.
        movePointer(picker->Txt->TB, at);
        turnWheel(picker->Txt->TB, at.toPoint(), c.distance);
        EXPECT_EQ(picker->SelDate(), c.selDate) << c.what << " at x " << x;
        EXPECT_EQ(picker->Txt->Text(), c.selDate) << c.what << " at x " << x;
        EXPECT_EQ(host.picks.size(), start == c.selDate ? 0 : 1) << c.what << " at x " << x;
    }
}

// Each of the four year digits steps the whole year, not its own decimal place: the second digit
// turned back gives 2027. Stepping the month back from January carries into the year and gives
// 2027-12-25. The dashes and the space past the day change nothing and raise no PickDate.
INSTANTIATE_TEST_SUITE_P(DTPicker, DTPickerWheel,
    ::testing::Values(WheelCase {"first year digit, away", 0, 120, "2029-01-25"},
        WheelCase {"second year digit, towards", 1, -120, "2027-01-25"},
        WheelCase {"third year digit", 2, 120, "2029-01-25"}, WheelCase {"last year digit", 3, 120, "2029-01-25"},
        WheelCase {"first dash", 4, 120, "2028-01-25"}, WheelCase {"first month digit, towards", 5, -120, "2027-12-25"},
        WheelCase {"second month digit", 6, 120, "2028-02-25"}, WheelCase {"second dash", 7, 120, "2028-01-25"},
        WheelCase {"first day digit", 8, 120, "2028-01-26"},
        WheelCase {"second day digit, towards", 9, -120, "2028-01-24"},
        WheelCase {"past the day", 10, 120, "2028-01-25"}));

TEST_F(DTPickerTest, WheelOverAnEmptyDateStepsNothing)
{
    picker->setSelDate("");
    PickerHost host(*picker);
    movePointer(picker->Txt->TB, QPointF(10, 8));
    turnWheel(picker->Txt->TB, QPoint(10, 8), 120);
    EXPECT_EQ(picker->SelDate(), "");
    EXPECT_TRUE(host.picks.isEmpty());
}

TEST_F(DTPickerTest, WheelMessagesGoOnToTheBoxsOwnHandling)
{
    // The box's own handling does not use the wheel and ignores it (a consumed event stays accepted),
    // so that the window system passes it on to the parents.
    movePointer(picker->Txt->TB, QPointF(10, 8));
    EXPECT_FALSE(turnWheel(picker->Txt->TB, QPoint(10, 8), 120));
    // The pointer at x 10 is over the year, so the date did step from 2024 to 2025 although the
    // event was left ignored.
    EXPECT_EQ(picker->SelDate(), "2025-03-15");
}

// A date set by the program is stored in padded form, unlike a typed one, and raises no PickDate.
// Text that is no date is ignored without a message. The empty text is accepted even though
// CanBeEmpty is false by default.
TEST_F(DTPickerTest, SelDateAcceptsDatesAndTheEmptyText)
{
    PickerHost host(*picker);
    picker->setSelDate("abc");
    EXPECT_EQ(picker->SelDate(), "2024-03-15");
    picker->setSelDate("2024/1/5");
    EXPECT_EQ(picker->SelDate(), "2024-01-05");
    EXPECT_EQ(picker->Txt->Text(), "2024-01-05");
    picker->setSelDate("");
    EXPECT_EQ(picker->SelDate(), "");
    EXPECT_EQ(picker->Txt->Text(), "");
    EXPECT_TRUE(host.picks.isEmpty());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DTPickerTest, EnabledBorderAndPersistedProperties)
{
    QStringList changed;
    QObject::connect(picker, &DTPicker::PropertyChanged, picker, [&](const QString &name) { changed << name; });
    picker->setEnabled(false);
    EXPECT_FALSE(picker->Txt->Enabled());
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(changed, QStringList({"Enabled"}));
    // An empty bag stands for the defaults, so the picker becomes enabled again and gets border
    // style 1.
    picker->ReadProperties({});
    EXPECT_TRUE(picker->Enabled());
    EXPECT_EQ(picker->BorderStyle(), 1);
    picker->ReadProperties({{"Enabled", false}, {"BorderStyle", 0}});
    QVariantMap bag;
    picker->WriteProperties(bag);
    EXPECT_EQ(bag, QVariantMap({{"Enabled", false}, {"BorderStyle", 0}}));
    EXPECT_FALSE(picker->Txt->TB->hasFrame());
}

// Opens the calendar through the drop button at chosen places on the screen and gives the
// coordinates its position is compared with.
class DTPickerCalendar : public DTPickerTest {
protected:
    void openAt(QPoint windowPos, int pickerWidth, int pickerX = 10)
    {
        window.move(windowPos);
        picker->setGeometry(pickerX, 10, pickerWidth, 22);
        QTest::mouseClick(picker->Picture1, Qt::LeftButton, {}, QPoint(8, 8));
        // A failed assertion here ends only this helper; the calling test goes on.
        ASSERT_TRUE(picker->isCalendarOpen());
    }
    QRect screenRect() const { return picker->screen()->geometry(); }
    // The picker is 22 pixels high, so row 22 is the first row beneath it.
    QPoint boxBottomLeft() const { return picker->mapToGlobal(QPoint(0, 22)); }
};

TEST_F(DTPickerCalendar, OpensUnderTheBoxAsAWindowHoldingTheMouse)
{
    openAt({100, 100}, 120);
    MyDate *calendar = picker->MyDate1;
    EXPECT_TRUE(calendar->isWindow());
    EXPECT_TRUE(calendar->windowFlags() & Qt::Tool);
    EXPECT_EQ(calendar->pos(), boxBottomLeft());
    // Holding the mouse is what lets the calendar receive presses and moves outside its own area,
    // which the closing tests rely on.
    EXPECT_EQ(QWidget::mouseGrabber(), calendar);
    EXPECT_EQ(calendar->ShowDate(), "2024-03-15");
    // Focus stays in the box.
    EXPECT_FALSE(calendar->hasFocus());
}

TEST_F(DTPickerCalendar, OpensRightAlignedUnderAWideBox)
{
    openAt({20, 100}, 300);
    EXPECT_EQ(picker->MyDate1->pos(), boxBottomLeft() + QPoint(300 - 269, 0));
}

TEST_F(DTPickerCalendar, StaysOnTheScreen)
{
    const QRect screen = screenRect();
    openAt({screen.right() - 150, 100}, 120);
    // QRect::right() is the last column inside the screen, so 1 is added before taking off the
    // width of 269. The calendar then ends exactly on that last column.
    EXPECT_EQ(picker->MyDate1->x(), screen.right() + 1 - 269);
    EXPECT_EQ(picker->MyDate1->y(), boxBottomLeft().y());
    // Closes the calendar first, because a click on the drop button while it is open would close
    // it instead of opening it at the new place.
    picker->MyDate1->hide();

    // Too few rows remain under the box here, so the calendar moves up until it ends on the last
    // row of the screen.
    openAt({100, screen.bottom() - 60}, 120);
    EXPECT_EQ(picker->MyDate1->x(), boxBottomLeft().x());
    EXPECT_EQ(picker->MyDate1->geometry().bottom(), screen.bottom());
    picker->MyDate1->hide();

    openAt({0, 100}, 120, 0);
    EXPECT_GE(picker->MyDate1->x(), screen.left());
}

TEST_F(DTPickerCalendar, PickingADayCommitsItAndCloses)
{
    PickerHost host(*picker);
    openAt({100, 100}, 120);
    // The point lies in the Sunday column of the first week shown. 1 March 2024 is a Friday, so
    // that cell is 25 February: days of the neighbouring month can be picked too.
    QTest::mouseClick(picker->MyDate1, Qt::LeftButton, {}, QPoint(20, 50));
    EXPECT_FALSE(picker->isCalendarOpen());
    EXPECT_EQ(picker->SelDate(), "2024-02-25");
    EXPECT_EQ(picker->Txt->Text(), "2024-02-25");
    EXPECT_EQ(host.picks, QStringList({"2024-02-25"}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The calendar keeps its place as a window of its own for the next opening.
    QTest::mouseClick(picker->Picture1, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(picker->isCalendarOpen());
}

TEST_F(DTPickerCalendar, BottomRowsWithTodayEndOnToday)
{
    PickerHost host(*picker);
    openAt({100, 100}, 120);
    // The point is on the cell of Sunday 31 March, in the sixth week, and that row also carries
    // the choice of today. One click raises PickDate twice, first for the cell and then for today,
    // and the last one stands.
    QTest::mouseClick(picker->MyDate1, Qt::LeftButton, {}, QPoint(20, 131));
    EXPECT_EQ(host.picks, QStringList({"2024-03-31", "2024-03-15"}));
    EXPECT_EQ(picker->SelDate(), "2024-03-15");
}

TEST_F(DTPickerCalendar, NoDateEmptiesTheBox)
{
    picker->setCanBeEmpty(true);
    EXPECT_TRUE(picker->MyDate1->CanBeEmpty());
    PickerHost host(*picker);
    openAt({100, 100}, 120);
    QTest::mouseClick(picker->MyDate1, Qt::LeftButton, {}, QPoint(200, 140));
    EXPECT_EQ(picker->SelDate(), "");
    EXPECT_EQ(picker->Txt->Text(), "");
    // Choosing no date still raises PickDate once, with an empty date.
    EXPECT_EQ(host.picks, QStringList({""}));
}

TEST_F(DTPickerCalendar, ClosesWhenThePointerLeavesAfterHavingBeenInside)
{
    openAt({100, 100}, 120);
    MyDate *calendar = picker->MyDate1;
    // The calendar opens while the pointer is still on the drop button, so a position outside must
    // not close it until the pointer has been inside once.
    movePointer(calendar, QPointF(-20, 30));
    EXPECT_TRUE(picker->isCalendarOpen());
    movePointer(calendar, QPointF(100, 100));
    // 269 is the calendar's width and so one past its last column 268; the edge itself still
    // counts as inside.
    movePointer(calendar, QPointF(269, 155));
    EXPECT_TRUE(picker->isCalendarOpen());
    movePointer(calendar, QPointF(300, 30));
    EXPECT_FALSE(picker->isCalendarOpen());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(picker->SelDate(), "2024-03-15");
}

TEST_F(DTPickerCalendar, DropButtonClickedAgainClosesTheCalendar)
{
    openAt({100, 100}, 120);
    // Clicks through the window system, so that the open calendar holds the mouse.
    const QPoint button = picker->Picture1->mapTo(&window, QPoint(8, 8));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button);
    // The open calendar takes this press as one outside its area and closes. The same click must
    // not go on to the drop button, or the calendar would open again at once.
    EXPECT_FALSE(picker->isCalendarOpen());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(picker->isCalendarOpen());
}

TEST_F(DTPickerCalendar, PressOutsideClosesWithoutPicking)
{
    PickerHost host(*picker);
    openAt({100, 100}, 120);
    QTest::mousePress(picker->MyDate1, Qt::LeftButton, {}, QPoint(-30, -10));
    EXPECT_FALSE(picker->isCalendarOpen());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The release reaches a calendar that is already closed. It must not take the mouse again, as
    // a release does while the calendar is open.
    QTest::mouseRelease(picker->MyDate1, Qt::LeftButton, {}, QPoint(-30, -10));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(host.picks.isEmpty());
}

TEST_F(DTPickerCalendar, ArrowPressesKeepItOpenAndHoldingTheMouse)
{
    openAt({100, 100}, 120);
    MyDate *calendar = picker->MyDate1;
    QTest::mousePress(calendar, Qt::LeftButton, {}, QPoint(225, 20));
    // Drops the hold on the mouse between press and release, so the check below proves that the
    // release takes it back.
    calendar->releaseMouse();
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, QPoint(225, 20));
    EXPECT_TRUE(picker->isCalendarOpen());
    EXPECT_EQ(QWidget::mouseGrabber(), calendar);
    EXPECT_EQ(calendar->ShowDate(), "2024-04-15");
    // Hiding the picker takes its open calendar away too.
    picker->hide();
    EXPECT_FALSE(picker->isCalendarOpen());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

} // namespace
