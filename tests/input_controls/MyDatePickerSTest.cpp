#include "InputControlsFixture.h"

#include "CPublic.h"
#include "DTPicker.h"
#include "MyDatePickerS.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QPushButton>

using namespace kovra;

namespace {

// Creates controls on a chosen day and counts their DateChange events in changes. Tests set the
// counter back to 0 before the action they measure.
class MyDatePickerSTest : public InputControlsTest {
protected:
    // A control created on the given day, shown in a window, counting its DateChange events.
    std::unique_ptr<MyDatePickerS> make(const QDate &today = QDate(2024, 3, 15))
    {
        // The day must be set before the control is created, because both dates start on the
        // clock's current day.
        setToday(today);
        auto control = std::make_unique<MyDatePickerS>();
        QObject::connect(control.get(), &MyDatePickerS::DateChange, control.get(), [this] { ++changes; });
        control->show();
        return control;
    }
    QStringList period(const MyDatePickerS &c) const { return {c.SelDate(0), c.SelDate(1)}; }
    int changes = 0;
};

TEST_F(MyDatePickerSTest, NewControlHasTheStartSwitchOnAndBothDatesToday)
{
    auto c = make();
    EXPECT_TRUE(c->DateEnable(0));
    EXPECT_FALSE(c->DateEnable(1));
    EXPECT_EQ(period(*c), QStringList({"2024-03-15", "2024-03-15"}));
    EXPECT_EQ(c->Chk[0]->text(), "起始日期:");
    EXPECT_EQ(c->Chk[1]->text(), "截止日期:");
    EXPECT_EQ(c->cmdLastMonth->text(), "上月全月");
    EXPECT_EQ(c->cmdAll->text(), "全部");
    EXPECT_EQ(changes, 0);
    // The switches and pickers are control arrays by name and index.
    CPublic pub;
    // The lookup goes by name and index; with two pickers the valid indices are 0 and 1, so index
    // 2 is not found.
    EXPECT_TRUE(pub.fChkControls(c.get(), "Chk", 1));
    EXPECT_TRUE(pub.fChkControls(c.get(), "DTPicker", 0));
    EXPECT_FALSE(pub.fChkControls(c.get(), "DTPicker", 2));
}

TEST_F(MyDatePickerSTest, CaptionsAreTraditionalOrSimplifiedByTheSystemLanguage)
{
    platform.languageId = kovra::LangTraditionalChinese;
    kovra::reloadLibStrings();
    auto traditional = make();
    EXPECT_EQ(traditional->NextDay->text(), "後一天");
    platform.languageId = 1033;
    kovra::reloadLibStrings();
    auto other = make();
    EXPECT_EQ(other->Chk[0]->text(), "起始日期:");
}

// One button press: the day on which the control is created, the start date set beforehand, and
// the start and end date expected afterwards.
struct PeriodCase {
    const char *button;
    QDate today;
    const char *startShown; // nullptr: as created
    QStringList period;
};

class MyDatePickerSPeriod : public MyDatePickerSTest, public ::testing::WithParamInterface<PeriodCase> { };

TEST_P(MyDatePickerSPeriod, ButtonSetsThePeriodWithBothSwitchesOn)
{
    const auto &p = GetParam();
    auto c = make(p.today);
    if (p.startShown)
        c->setSelDate(0, p.startShown);
    // Creating the control and setting a date raise nothing, but the counter is cleared so that
    // the check below covers the click alone.
    changes = 0;
    auto *button = c->findChild<QPushButton *>(p.button);
    ASSERT_NE(button, nullptr);
    // Some of these buttons are hidden in the initial style; click() works on them all the same,
    // as it needs an enabled button and not a visible one.
    button->click();
    EXPECT_EQ(period(*c), p.period) << p.button;
    EXPECT_TRUE(c->DateEnable(0));
    EXPECT_TRUE(c->DateEnable(1));
    // Once for the end switch turned on, once at the end.
    EXPECT_EQ(changes, 2) << p.button;
    EXPECT_TRUE(platform.messages.empty());
}

// The month and day steps start from the start date shown, not from today: with 2024-01-20 shown,
// cmdLastMonth gives December 2023. cmdNextMonth from 2024-01-31 gives all of February, whose 29
// days also cover the leap year. cmdToday ignores the date shown and uses the clock.
INSTANTIATE_TEST_SUITE_P(MyDatePickerS, MyDatePickerSPeriod,
    ::testing::Values(PeriodCase {"cmdMonth", {2024, 3, 15}, nullptr, {"2024-03-01", "2024-03-15"}},
        PeriodCase {"cmdYear", {2024, 3, 15}, nullptr, {"2024-01-01", "2024-03-15"}},
        PeriodCase {"cmdLastMonth", {2024, 3, 15}, nullptr, {"2024-02-01", "2024-02-29"}},
        PeriodCase {"cmdLastMonth", {2024, 3, 15}, "2024-01-20", {"2023-12-01", "2023-12-31"}},
        PeriodCase {"cmdNextMonth", {2024, 3, 15}, "2024-01-31", {"2024-02-01", "2024-02-29"}},
        PeriodCase {"cmdNextMonth", {2024, 3, 15}, "2024-12-05", {"2025-01-01", "2025-01-31"}},
        PeriodCase {"LastDay", {2024, 3, 15}, "2024-03-01", {"2024-02-29", "2024-02-29"}},
        PeriodCase {"NextDay", {2024, 3, 15}, "2024-12-31", {"2025-01-01", "2025-01-01"}},
        PeriodCase {"CmdYestoday", {2024, 1, 1}, nullptr, {"2023-12-31", "2023-12-31"}},
        PeriodCase {"cmdToday", {2024, 1, 31}, "2023-05-05", {"2024-01-31", "2024-01-31"}}));

// Every press replaces the start date, and the next one goes on from there: March to February to
// January, then from 2024-01-01 two days on to 2024-01-03.
TEST_F(MyDatePickerSTest, RepeatedPressesWalkFromTheStartDateShown)
{
    auto c = make();
    c->cmdLastMonth->click();
    c->cmdLastMonth->click();
    EXPECT_EQ(period(*c), QStringList({"2024-01-01", "2024-01-31"}));
    c->setStyle(1);
    c->NextDay->click();
    c->NextDay->click();
    EXPECT_EQ(period(*c), QStringList({"2024-01-03", "2024-01-03"}));
}

TEST_F(MyDatePickerSTest, AllClearsBothSwitchesKeepsTheDatesAndStillRaises)
{
    auto c = make();
    c->cmdLastMonth->click();
    changes = 0;
    c->setStyle(1);
    c->cmdAll->click();
    EXPECT_FALSE(c->DateEnable(0));
    EXPECT_FALSE(c->DateEnable(1));
    EXPECT_EQ(period(*c), QStringList({"2024-02-01", "2024-02-29"}));
    // Both switches were on, so each raises the event when it goes off, and the button adds one at
    // its end. On the next press no switch changes and one event is left.
    EXPECT_EQ(changes, 3);
    changes = 0;
    c->cmdAll->click();
    EXPECT_EQ(changes, 1);
}

TEST_F(MyDatePickerSTest, TodayWithBothSwitchesOffRaisesThreeTimes)
{
    auto c = make();
    c->setDateEnable(0, false);
    changes = 0;
    c->setStyle(1);
    c->cmdToday->click();
    // Two for the switches turned on and one at the end of the button's procedure.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(period(*c), QStringList({"2024-03-15", "2024-03-15"}));
}

TEST_F(MyDatePickerSTest, DateEnableRaisesOnceMoreWhenItChangesTheSwitch)
{
    auto c = make();
    c->setDateEnable(1, false);
    // Setting the value a switch already has still raises one event. A real change raises two, one
    // from the switch and one from the setter, which makes 3 in total below.
    EXPECT_EQ(changes, 1);
    c->setDateEnable(1, true);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(c->DateEnable(1));
    // An index out of range is thrown to the caller here, whereas SelDate reports it as a message.
    EXPECT_THROW(c->DateEnable(2), std::out_of_range);
    // The operator's click on a switch raises it too.
    changes = 0;
    c->Chk[0]->click();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(c->DateEnable(0));
}

// Dates set by the program are padded, the empty text is accepted, and other text is ignored
// without a message or an event.
TEST_F(MyDatePickerSTest, SelDateAcceptsDatesOnlyAndRaisesNothing)
{
    auto c = make();
    c->setSelDate(0, "abc");
    c->setSelDate(1, "2024/2/3");
    EXPECT_EQ(period(*c), QStringList({"2024-03-15", "2024-02-03"}));
    c->setSelDate(0, "");
    EXPECT_EQ(c->SelDate(0), "");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(MyDatePickerSTest, APickedOrCommittedDateRaisesDateChange)
{
    auto c = make();
    DTPicker *end = c->DTPickers[1];
    end->Txt->setFocus();
    // The text is only pending after setText; Enter expands the eight digits and commits them,
    // which raises the single event.
    end->Txt->setText("20240220");
    QTest::keyClick(end->Txt->TB, Qt::Key_Return);
    EXPECT_EQ(c->SelDate(1), "2024-02-20");
    EXPECT_EQ(changes, 1);
}

TEST_F(MyDatePickerSTest, DestroyingTheControlWithAPickerHoldingTheFocusRaisesNothing)
{
    QWidget window;
    auto *control = new MyDatePickerS(&window);
    QObject::connect(control, &MyDatePickerS::DateChange, [this] { ++changes; });
    window.show();
    QApplication::setActiveWindow(&window);
    control->DTPickers[1]->Txt->setFocus();
    // A valid date is left pending in the focused box. Deleting the control takes the focus away,
    // and that must not commit the date.
    control->DTPickers[1]->Txt->setText("2024-02-20");
    delete control;
    EXPECT_EQ(changes, 0);
}

TEST_F(MyDatePickerSTest, StylesLayOutTheirButtons)
{
    auto c = make();
    // The layout is given in twips at 15 to the pixel: 4305 / 15 = 287 wide and 660 / 15 = 44
    // high, room for two rows of 22.
    EXPECT_EQ(c->size(), QSize(4305 / 15, 660 / 15));
    for (QPushButton *b : {c->cmdLastMonth, c->cmdNextMonth, c->cmdYear, c->cmdMonth})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (QPushButton *b : {c->cmdToday, c->CmdYestoday, c->cmdAll, c->LastDay, c->NextDay})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    // The button starts at 3315 / 15 = 221 and is 66 wide, so it ends at 287, the right edge of
    // the control.
    EXPECT_EQ(c->cmdYear->geometry(), QRect(3315 / 15, 0, 66, 22));
    EXPECT_EQ(c->cmdMonth->pos(), QPoint(3315 / 15, 330 / 15));

    c->setStyle(1);
    EXPECT_EQ(c->size(), QSize(6285 / 15, 44));
    EXPECT_FALSE(c->cmdYear->isVisible());
    for (QPushButton *b :
        {c->LastDay, c->NextDay, c->cmdLastMonth, c->cmdNextMonth, c->cmdToday, c->CmdYestoday, c->cmdAll, c->cmdMonth})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(c->cmdAll->pos(), QPoint(5295 / 15, 0));
    EXPECT_EQ(c->cmdMonth->pos(), QPoint(5295 / 15, 22));
    EXPECT_EQ(c->LastDay->pos(), QPoint(2325 / 15, 0));

    // Another style keeps the layout; the height is always 660 twips.
    c->setStyle(7);
    EXPECT_EQ(c->size(), QSize(419, 44));
    c->resize(500, 100);
    // A larger width is accepted, while the height goes back to 44.
    EXPECT_EQ(c->size(), QSize(500, 44));
    EXPECT_TRUE(c->cmdAll->isVisible());

    QVariantMap bag;
    c->WriteProperties(bag);
    // The style is stored with the value that was set, even though 7 has no layout of its own.
    EXPECT_EQ(bag, QVariantMap({{"style", 7}}));
    c->ReadProperties({});
    EXPECT_EQ(c->Style(), 0);
    EXPECT_EQ(c->width(), 500); // applies at the next layout
    c->resize(10, 10);
    // The layout of style 0 is applied now, and the width does not go below its 287 pixels.
    EXPECT_EQ(c->size(), QSize(287, 44));
}

TEST_F(MyDatePickerSTest, FailuresAreReportedWithTheProcedureAndStep)
{
    auto c = make();
    // An empty start date cannot be converted to a date, so the month step based on it fails.
    c->setSelDate(0, "");
    c->setDateEnable(1, false);
    changes = 0;
    c->cmdLastMonth->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Type mismatch\r\nin MyDatePickerS.cmdLastMonth_Click at line 20");
    EXPECT_EQ(platform.messages[0].title, "Application Error");
    EXPECT_EQ(platform.messages[0].icon, kovra::MsgIcon::Exclamation);
    // The switches were turned on before the failing step; the dates stay.
    EXPECT_EQ(changes, 1);
    // The single event came from the end switch; the event at the end of the button's procedure
    // was not reached.
    EXPECT_EQ(period(*c), QStringList({"", "2024-03-15"}));

    platform.clearMessages();
    // An index that does not exist gives an empty date and a message instead of an exception. The
    // setter below reports under the same procedure name.
    EXPECT_EQ(c->SelDate(2), "");
    c->setSelDate(-1, "2024-01-01");
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(
        platform.messages[0].text, "Control array element '2' doesn't exist\r\nin MyDatePickerS.SelDate at line 10");
    EXPECT_EQ(
        platform.messages[1].text, "Control array element '-1' doesn't exist\r\nin MyDatePickerS.SelDate at line 10");
}

TEST_F(MyDatePickerSTest, AFailingHostHandlerIsReportedByThePickersEvent)
{
    auto c = make();
    // The exception passes through whatever raised DateChange, so the procedure named in the
    // message shows where it was caught.
    QObject::connect(c.get(), &MyDatePickerS::DateChange, c.get(), [] { throw std::runtime_error("host failed"); });
    DTPicker *start = c->DTPickers[0];
    start->Txt->setFocus();
    start->Txt->setText("2024-01-02");
    QTest::keyClick(start->Txt->TB, Qt::Key_Return);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "host failed\r\nin MyDatePickerS.DTPicker_PickDate at line 40");

    // Within a button the failure ends the button's procedure at its step.
    platform.clearMessages();
    c->cmdToday_Click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "host failed\r\nin MyDatePickerS.cmdToday_Click at line 10");
    // Turning on the end switch raised the event and so ended the procedure at its first step,
    // before the dates were set to today.
    EXPECT_EQ(c->SelDate(0), "2024-01-02");
    // The operator's click on a switch, and the year button, report instead of ending the program.
    platform.clearMessages();
    c->Chk[0]->click();
    c->cmdYear->click();
    EXPECT_EQ(platform.messageTexts(),
        QStringList({"host failed\r\nin MyDatePickerS.Chk_Click at line 40",
            "host failed\r\nin MyDatePickerS.cmdYear_Click at line 10"}));
    // The setter is called by the host's own code, so the exception goes back to the caller and is
    // not turned into a message.
    EXPECT_THROW(c->setDateEnable(0, false), std::runtime_error);
}

} // namespace
