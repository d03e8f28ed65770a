/*
 * Holds a start and an end date with a switch each, and fills them from buttons for common
 * periods. A button's click goes through choosePeriod(), which turns the switches on, computes the
 * dates, writes them and emits DateChange. guarded() runs such work, catches its failure and
 * reports it with the procedure's name and the step reached. While it runs, m_procedureDepth is
 * above zero, which tells Chk_Click() that a switch was flipped by code and not by the operator.
 * layOut() places the buttons according to m_style and forces the control's size.
 */
#include "MyDatePickerS.h"

#include "AccessibleNames.h"
#include "DTPicker.h"
#include "LibStrings.h"
#include "Platform.h"
#include "TextRules.h"

#include <QCheckBox>
#include <QPushButton>

#include <stdexcept>
#include <utility>

namespace kovra {

using kovra::twipsToPixels;

namespace {

const QString PropStyle = QStringLiteral("style");
const QString WherePrefix = QStringLiteral("MyDatePickerS.");
// The description of the failure to compute a period from a start date that is no date.
const char *const TypeMismatch = "Type mismatch";

constexpr int ButtonWidthTwips = 990;
constexpr int ButtonHeightTwips = 330;

// Steps of the period buttons, for the failure report.
constexpr int StepSwitches = 10;
constexpr int StepDates = 20;
constexpr int StepWriteDates = 30;
constexpr int StepRaise = 40;
// Steps of the SelDate property.
constexpr int StepIndex = 10;
constexpr int StepPicker = 20;

// The relative buttons count from the start date. A text that does not parse throws here, and
// guarded() in choosePeriod() turns that into a report.
QDate startDateOf(const DTPicker *picker)
{
    auto start = kovra::parseDateText(picker->SelDate());
    if (!start)
        throw std::runtime_error(TypeMismatch);
    return start->date();
}

QString dateText(const QDate &d)
{
    return kovra::formatDate(d);
}

// Month and day are not padded: 15 March 2024 gives "2024-3-1".
QString yearMonthFirst(const QDate &d)
{
    return QString::number(d.year()) + QStringLiteral("-") + QString::number(d.month()) + QStringLiteral("-1");
}

// Has to run before Chk or DTPickers is indexed, since std::array's operator[] does not check. The
// exception derives from std::exception, so guarded() can catch it.
void checkIndex(qint32 index)
{
    if (index < 0 || index > 1)
        throw std::out_of_range("Control array element '" + std::to_string(index) + "' doesn't exist");
}

} // namespace

// The step is taken by reference because the body advances it as it goes; a copy would report the
// first step whatever failed.
template <typename Body> void MyDatePickerS::guarded(const char *procedure, const int &step, Body body)
{
    ++m_procedureDepth;
    try {
        body();
        --m_procedureDepth;
    } catch (const std::exception &e) {
        // Lowered before the report, so that the procedure no longer counts as running during it.
        --m_procedureDepth;
        kovra::reportApplicationError(QString::fromUtf8(e.what()), WherePrefix + QLatin1String(procedure), step);
    }
}

MyDatePickerS::MyDatePickerS(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyDatePickerS"));
    const auto &texts = kovra::LibStrings();
    for (int i = 0; i < 2; ++i) {
        Chk[i] = new QCheckBox(this);
        Chk[i]->setObjectName(QStringLiteral("Chk"));
        // Both elements of a pair share one object name; this property tells them apart.
        Chk[i]->setProperty("Index", i);
        DTPickers[i] = new DTPicker(this);
        DTPickers[i]->setObjectName(QStringLiteral("DTPicker"));
        DTPickers[i]->setProperty("Index", i);
        DTPickers[i]->setBorderStyle(1);
        // The direct connection runs Chk_Click() inside setChecked(), while m_procedureDepth still
        // shows the calling procedure.
        connect(Chk[i], &QCheckBox::toggled, this, &MyDatePickerS::Chk_Click, Qt::DirectConnection);
        connect(DTPickers[i], &DTPicker::PickDate, this, &MyDatePickerS::DTPicker_PickDate, Qt::DirectConnection);
    }
    Chk[0]->setText(texts.StrStartDate);
    Chk[1]->setText(texts.StrEndDate);
    // Each date is named after its switch, so that a screen reader tells the start from the end.
    for (int i = 0; i < 2; ++i)
        DTPickers[i]->setAccessibleName(accessibleCaption(Chk[i]->text()));
    Chk[0]->setGeometry(0, twipsToPixels(-15), twipsToPixels(1080), twipsToPixels(360));
    Chk[1]->setGeometry(0, twipsToPixels(315), twipsToPixels(1080), twipsToPixels(360));
    DTPickers[0]->setGeometry(twipsToPixels(1080), 0, twipsToPixels(1230), twipsToPixels(330));
    DTPickers[1]->setGeometry(twipsToPixels(1080), twipsToPixels(330), twipsToPixels(1215), twipsToPixels(330));

    // Gives every button the same size and leaves its place to layOut().
    auto button = [this](const char *name, const QString &caption, void (MyDatePickerS::*click)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->resize(twipsToPixels(ButtonWidthTwips), twipsToPixels(ButtonHeightTwips));
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    cmdYear = button("cmdYear", texts.StrYearToDate, &MyDatePickerS::cmdYear_Click);
    cmdMonth = button("cmdMonth", texts.StrMonthToDate, &MyDatePickerS::cmdMonth_Click);
    cmdLastMonth = button("cmdLastMonth", texts.StrLastMonthAll, &MyDatePickerS::cmdLastMonth_Click);
    cmdNextMonth = button("cmdNextMonth", texts.StrNextMonthAll, &MyDatePickerS::cmdNextMonth_Click);
    LastDay = button("LastDay", texts.StrPrevDay, &MyDatePickerS::LastDay_Click);
    NextDay = button("NextDay", texts.StrNextDay, &MyDatePickerS::NextDay_Click);
    CmdYestoday = button("CmdYestoday", texts.StrYesterday, &MyDatePickerS::CmdYestoday_Click);
    cmdToday = button("cmdToday", texts.StrTodayButton, &MyDatePickerS::cmdToday_Click);
    cmdAll = button("cmdAll", texts.StrAllDates, &MyDatePickerS::cmdAll_Click);
    for (QPushButton *hidden : {LastDay, NextDay, CmdYestoday, cmdToday, cmdAll})
        hidden->setVisible(false);

    {
        // Without the blockers, setting the initial state would run Chk_Click() during
        // construction.
        const QSignalBlocker block0(Chk[0]);
        const QSignalBlocker block1(Chk[1]);
        Chk[0]->setChecked(true);
        Chk[1]->setChecked(false);
    }
    layOut();
}

MyDatePickerS::~MyDatePickerS()
{
    // A picker that loses the focus while the control goes away commits nothing to it.
    for (int i = 0; i < 2; ++i) {
        // The children are deleted by the base class's destructor, after this class's own part is
        // gone, so the connections have to end here.
        Chk[i]->disconnect(this);
        DTPickers[i]->disconnect(this);
    }
}

void MyDatePickerS::setStyle(qint32 value)
{
    m_style = value;
    layOut();
}

bool MyDatePickerS::DateEnable(qint32 Index) const
{
    checkIndex(Index);
    return Chk[Index]->isChecked();
}

void MyDatePickerS::setDateEnable(qint32 Index, bool value)
{
    // Checked before the depth is raised, so that a bad index throws with the count untouched.
    checkIndex(Index);
    // A failure of the host's handler goes back to the caller.
    ++m_procedureDepth;
    try {
        // A switch that really flips emits DateChange through Chk_Click() as well, so the host
        // hears it twice; a switch already in the wanted state gives one.
        Chk[Index]->setChecked(value);
        emit DateChange();
    } catch (...) {
        --m_procedureDepth;
        throw;
    }
    --m_procedureDepth;
}

void MyDatePickerS::Chk_Click()
{
    // Inside a procedure of the control a failure belongs to that procedure; the operator's
    // click is reported here instead of ending the program.
    if (m_procedureDepth > 0) {
        emit DateChange();
        return;
    }
    int step = StepRaise;
    guarded("Chk_Click", step, [&] { emit DateChange(); });
}

QString MyDatePickerS::SelDate(qint32 Index) const
{
    QString value;
    int step = StepIndex;
    // The cast is there because guarded() counts the depth in a member. Index 2 throws while the
    // step is still 10; the value then stays empty and is returned so.
    const_cast<MyDatePickerS *>(this)->guarded("SelDate", step, [&] {
        checkIndex(Index);
        step = StepPicker;
        value = DTPickers[Index]->SelDate();
    });
    return value;
}

void MyDatePickerS::setSelDate(qint32 Index, const QString &value)
{
    int step = StepIndex;
    guarded("SelDate", step, [&] {
        checkIndex(Index);
        step = StepPicker;
        if (value.isEmpty() || kovra::isDateText(value))
            DTPickers[Index]->setSelDate(value);
    });
}

// A bag without the entry gives style 0.
void MyDatePickerS::ReadProperties(const QVariantMap &PropBag)
{
    // Applies at the next layout.
    m_style = PropBag.value(PropStyle, 0).toInt();
}

// The style is all that is stored; switches and dates are not part of the properties.
void MyDatePickerS::WriteProperties(QVariantMap &PropBag) const
{
    PropBag.insert(PropStyle, m_style);
}

void MyDatePickerS::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Each resize here can bring resizeEvent() and so this method again. That settles, because a
// resize to the size already held sends no event.
void MyDatePickerS::layOut()
{
    struct Place {
        QPushButton *button;
        int left, top;
    };
    auto apply
        = [this](int widthTwips, std::initializer_list<Place> shown, std::initializer_list<QPushButton *> hidden) {
              resize(twipsToPixels(widthTwips), height());
              for (const Place &p : shown) {
                  p.button->move(twipsToPixels(p.left), twipsToPixels(p.top));
                  p.button->setVisible(true);
              }
              for (QPushButton *b : hidden)
                  b->setVisible(false);
          };
    // A style other than 0 and 1 leaves the buttons and the width as they are; the height is still
    // set below.
    if (m_style == 0) {
        // The columns are one button width (990) apart, and the last one ends at the control's
        // width: 3315 + 990 = 4305. In style 1 it is 5295 + 990 = 6285. A wider button needs new
        // positions and new widths.
        apply(Style0WidthTwips,
            {{cmdLastMonth, 2325, 0}, {cmdNextMonth, 2325, 330}, {cmdYear, 3315, 0}, {cmdMonth, 3315, 330}},
            {cmdToday, CmdYestoday, cmdAll, LastDay, NextDay});
    } else if (m_style == 1) {
        apply(Style1WidthTwips,
            {{LastDay, 2325, 0}, {NextDay, 2325, 330}, {cmdLastMonth, 3315, 0}, {cmdNextMonth, 3315, 330},
                {cmdToday, 4305, 0}, {CmdYestoday, 4305, 330}, {cmdAll, 5295, 0}, {cmdMonth, 5295, 330}},
            {cmdYear});
    }
    resize(width(), twipsToPixels(HeightTwips));
}

// Each switch that changes emits DateChange by itself, before any new dates are written.
void MyDatePickerS::bothSwitches(bool on)
{
    Chk[0]->setChecked(on);
    Chk[1]->setChecked(on);
}

void MyDatePickerS::setPeriod(const QString &start, const QString &end)
{
    DTPickers[0]->setSelDate(start);
    DTPickers[1]->setSelDate(end);
}

// A picked date leaves the switches as they are.
void MyDatePickerS::DTPicker_PickDate()
{
    int step = StepRaise;
    guarded("DTPicker_PickDate", step, [&] { emit DateChange(); });
}

// The switches come first, so a failing compute() leaves both on, the dates unchanged and the
// closing DateChange unsent. With only the start switch on, a press that succeeds emits DateChange
// for the end switch with the old dates still in place, then once more with the new period.
template <typename Compute> void MyDatePickerS::choosePeriod(const char *procedure, Compute compute)
{
    int step = StepSwitches;
    guarded(procedure, step, [&] {
        bothSwitches(true);
        step = StepDates;
        // Both dates are computed before either is written, since compute() may read the start
        // picker that setPeriod() overwrites.
        const auto [start, end] = compute();
        step = StepWriteDates;
        setPeriod(start, end);
        step = StepRaise;
        emit DateChange();
    });
}

void MyDatePickerS::cmdYear_Click()
{
    choosePeriod("cmdYear_Click", [&] {
        // The day is read once, so both ends belong to the same day even around midnight.
        const QDate today = kovra::platform().today();
        return std::pair {QString::number(today.year()) + QStringLiteral("-1-1"), dateText(today)};
    });
}

void MyDatePickerS::cmdMonth_Click()
{
    choosePeriod("cmdMonth_Click", [&] {
        const QDate today = kovra::platform().today();
        return std::pair {yearMonthFirst(today), dateText(today)};
    });
}

// Counts from the start date and not from today, so repeated presses walk back month by month. A
// start of 2024-03-15 gives the base 2024-03-01 and the period 2024-02-01 to 2024-02-29.
void MyDatePickerS::cmdLastMonth_Click()
{
    choosePeriod("cmdLastMonth_Click", [&] {
        const QDate start = startDateOf(DTPickers[0]);
        const QDate base(start.year(), start.month(), 1);
        return std::pair {dateText(base.addMonths(-1)), dateText(base.addDays(-1))};
    });
}

void MyDatePickerS::cmdNextMonth_Click()
{
    choosePeriod("cmdNextMonth_Click", [&] {
        const QDate start = startDateOf(DTPickers[0]);
        const QDate base(start.year(), start.month(), 1);
        // The end is the day before the month after next, which fits any month length: from
        // 2024-01-31 the base is 2024-01-01 and the period 2024-02-01 to 2024-02-29.
        return std::pair {dateText(base.addMonths(1)), dateText(base.addMonths(2).addDays(-1))};
    });
}

// Moves a one-day period back from the start date; the end date is not looked at. A start of
// 2024-03-01 sets both dates to 2024-02-29.
void MyDatePickerS::LastDay_Click()
{
    choosePeriod("LastDay_Click", [&] {
        const QString day = dateText(startDateOf(DTPickers[0]).addDays(-1));
        return std::pair {day, day};
    });
}

void MyDatePickerS::NextDay_Click()
{
    choosePeriod("NextDay_Click", [&] {
        const QString day = dateText(startDateOf(DTPickers[0]).addDays(1));
        return std::pair {day, day};
    });
}

// Unlike LastDay_Click(), this counts from today, so pressing it again gives the same day.
void MyDatePickerS::CmdYestoday_Click()
{
    choosePeriod("CmdYestoday_Click", [&] {
        const QString day = dateText(kovra::platform().today().addDays(-1));
        return std::pair {day, day};
    });
}

void MyDatePickerS::cmdToday_Click()
{
    choosePeriod("cmdToday_Click", [&] {
        const QString day = dateText(kovra::platform().today());
        return std::pair {day, day};
    });
}

// No limit is expressed by both switches being off. The dates stay in the pickers, so there is
// nothing to compute and choosePeriod() is not used; DateChange comes even if both were off
// already.
void MyDatePickerS::cmdAll_Click()
{
    int step = StepSwitches;
    guarded("cmdAll_Click", step, [&] {
        bothSwitches(false);
        step = StepRaise;
        emit DateChange();
    });
}

} // namespace kovra
