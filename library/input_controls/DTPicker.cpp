#include "DTPicker.h"

#include "InputCodes.h"
#include "MyDate.h"
#include "Platform.h"
#include "TextRules.h"
#include "UTextbox.h"
#include "clsHookWindowMsg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace kovra {

namespace {

using input::EvKeyDown;
const QString EvLostFocus = QStringLiteral("LostFocus");
const QString EvMouseMove = QStringLiteral("MouseMove");
const QString PropEnabled = QStringLiteral("Enabled");
const QString PropBorderStyle = QStringLiteral("BorderStyle");

constexpr int DropButtonTop = 2;
// Measured from the box's right edge to the button's left edge: with a 17 pixel button, 3 pixels
// of the box stay free beside it.
constexpr int DropButtonFromRight = 20;

// The order matters: wheelUnitAt casts its count of digit runs straight to this type, so None must
// be 0 and the year, month and day 1, 2 and 3.
enum class WheelUnit { None, Year, Month, Day };

// The wheel's unit by the pointer's x over the box (twips): the year, the month or the day where
// the box's font draws them, as the first three runs of digits of the shown text. Over a dash, a
// margin or past the day there is none.
WheelUnit wheelUnitAt(const UTextbox &box, qint32 x)
{
    const QString shown = box.Text();
    // The pointer comes in twips but is compared with spans in pixels, so it is divided by the
    // twips of one pixel.
    const qreal pointer = qreal(x) / pixelsToTwips(1);
    auto isDigit = [&shown](qsizetype i) { return shown[i] >= u'0' && shown[i] <= u'9'; };
    int part = 0;
    for (qsizetype i = 0; i < shown.size() && part < 3;) {
        if (!isDigit(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < shown.size() && isDigit(end))
            ++end;
        // For "2024-03-15" the runs are the positions 0-4, 5-7 and 8-10; a pointer within the
        // second span gives part 2, the month.
        const auto [left, right] = box.textSpan(int(i), int(end));
        ++part;
        if (pointer >= left && pointer < right)
            return WheelUnit(part);
        i = end;
    }
    return WheelUnit::None;
}

// The drop button: a white square with a small black triangle pointing down.
class DropButton : public QWidget {
public:
    DropButton(DTPicker *picker)
        : QWidget(picker)
        , m_picker(picker)
    {
        setFixedSize(DTPicker::DropButtonSize, DTPicker::DropButtonSize);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? Qt::black : Qt::gray);
        p.drawPolygon(QPolygon({QPoint(5, 7), QPoint(11, 7), QPoint(8, 10)}));
    }
    // While the calendar holds the mouse grab, a press over this button goes to the calendar
    // instead, so m_pressed stays false and the release that follows is no click. A press of
    // another button clears the flag too.
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->button() == Qt::LeftButton; }
    // A click is a press and a release on the button: the release of a press that closed the open
    // calendar does not open it again.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool click = m_pressed && event->button() == Qt::LeftButton;
        m_pressed = false;
        // A press that is dragged off the button and released elsewhere opens nothing.
        if (click && rect().contains(event->position().toPoint()))
            m_picker->openCalendar();
    }

private:
    DTPicker *m_picker;
    bool m_pressed = false;
};

// Brings a date text to the form the box shows, dropping any time of day. Text that does not parse
// gives the empty text, so the box is then cleared.
QString asShownDate(const QString &dateText)
{
    if (auto d = kovra::parseDateText(dateText))
        return kovra::formatDate(d->date());
    return QString();
}

} // namespace

// Only cuts the digits and puts dashes between them; whether the result is a real date is left to
// the caller, as commitTyped does with isDateText.
QString dateTextOfDigits(const QString &digits)
{
    if (!IsStringNumeric(digits))
        return QString();
    const QString dash = QStringLiteral("-");
    switch (digits.size()) {
    case 8:
        return digits.mid(0, 4) + dash + digits.mid(4, 2) + dash + digits.mid(6, 2);
    case 7:
        // Seven digits can be read in two ways, and a two-digit month is tried first: "2024123"
        // has 12 there and gives "2024-12-3", while "2024315" has 31, too large for a month, and
        // gives "2024-03-15".
        if (digits.mid(4, 2).toDouble() <= 12)
            return digits.mid(0, 4) + dash + digits.mid(4, 2) + dash + digits.mid(6, 1);
        return digits.mid(0, 4) + dash + QStringLiteral("0") + digits.mid(4, 1) + dash + digits.mid(5, 2);
    case 6:
        // Six digits leave one each for month and day, so "202435" gives "2024-03-05".
        return digits.mid(0, 4) + dash + QStringLiteral("0") + digits.mid(4, 1) + dash + QStringLiteral("0")
            + digits.mid(5, 1);
    default:
        return QString();
    }
}

DTPicker::DTPicker(QWidget *parent)
    : QWidget(parent)
    , Txt(new UTextbox(this))
    , Picture1(new DropButton(this))
    , MyDate1(new MyDate(this))
{
    setObjectName(QStringLiteral("DTPicker"));
    Txt->setObjectName(QStringLiteral("Txt"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    MyDate1->setObjectName(QStringLiteral("MyDate1"));
    Txt->setBorderStyle(1);
    Txt->setBackColor(kovra::systemWindowBackColor());
    Txt->setText(QString());
    Txt->move(0, 0);
    // The box spans the full width of the picker, so the button has to lie above it to be seen and
    // clicked.
    Picture1->raise();
    MyDate1->hide();
    setFocusProxy(Txt);
    setFocusPolicy(Qt::StrongFocus);

    // The handler gets the event's arguments by reference and may change them, so it has to run
    // inside the emit; a queued call could not hand a changed KeyCode back.
    connect(Txt, &UTextbox::Events, this, &DTPicker::onTxtEvents, Qt::DirectConnection);
    connect(MyDate1, &MyDate::PickDate, this, &DTPicker::onCalendarPick, Qt::DirectConnection);
    connect(MyDate1, &MyDate::MDExitFocus, this, &DTPicker::closeCalendar, Qt::DirectConnection);
    connect(MyDate1, &MyDate::MDLostFocus, this, &DTPicker::closeCalendar, Qt::DirectConnection);
    connect(MyDate1, &MyDate::MouseMove, this, &DTPicker::onCalendarMouseMove, Qt::DirectConnection);
    connect(MyDate1, &MyDate::MouseDown, this, &DTPicker::onCalendarMouseDown, Qt::DirectConnection);
    connect(MyDate1, &MyDate::MouseUp, this, &DTPicker::onCalendarMouseUp, Qt::DirectConnection);

    m_hook = new clsHookWindowMsg(this);
    connect(m_hook, &clsHookWindowMsg::GetWindowMessage, this, &DTPicker::C_HookWindowMsg_GetWindowMessage,
        Qt::DirectConnection);
    m_hook->SetMsgHook(Txt->hWnd());
    setSelDate(kovra::formatDate(kovra::platform().today()));
    showSelDate();
    setEnabled(m_enabled);
    resize(sizeHint());
}

DTPicker::~DTPicker()
{
    // Unhooked first, so that no window message of the box reaches a picker that is being taken
    // apart.
    if (m_hook)
        m_hook->SetMsgUnHook();
    // The focus leaves the box only once this picker is gone; that is no commit.
    Txt->disconnect(this);
    // The calendar is a child and is deleted by the QWidget destructor, after this class's part is
    // gone; a signal it raised then would otherwise still call closeCalendar here.
    MyDate1->disconnect(this);
}

QSize DTPicker::sizeHint() const
{
    return QSize(100, Txt->sizeHint().height());
}

bool DTPicker::CanBeEmpty() const
{
    return MyDate1->CanBeEmpty();
}
void DTPicker::setCanBeEmpty(bool value)
{
    MyDate1->setCanBeEmpty(value);
}
short DTPicker::BorderStyle() const
{
    return Txt->BorderStyle();
}
void DTPicker::setBorderStyle(short value)
{
    Txt->setBorderStyle(value);
}

// QWidget::setEnabled is not virtual, so a call through a QWidget pointer skips this method and
// leaves m_enabled and the signal out. m_enabled keeps what was asked for, while isEnabled() is
// also false under a disabled parent.
void DTPicker::setEnabled(bool value)
{
    m_enabled = value;
    QWidget::setEnabled(value);
    Txt->setEnabled(value);
    emit PropertyChanged(PropEnabled);
}

void DTPicker::setSelDate(const QString &value)
{
    if (value.isEmpty()) {
        Txt->setText(QString());
    } else if (kovra::isDateText(value)) {
        Txt->setText(asShownDate(value));
    } else {
        return;
    }
    // Read back from the box, so the stored text has the shown form and no time of day.
    m_selDate = Txt->Text();
}

// Throws away whatever was typed and shows the committed date again; m_selDate itself is not
// touched.
void DTPicker::showSelDate()
{
    Txt->setText(asShownDate(m_selDate));
}

// A key absent from the bag gives the defaults, enabled and a single border. The date is not among
// the saved properties.
void DTPicker::ReadProperties(const QVariantMap &PropBag)
{
    setEnabled(PropBag.value(PropEnabled, true).toBool());
    setBorderStyle(short(PropBag.value(PropBorderStyle, 1).toInt()));
}

void DTPicker::WriteProperties(QVariantMap &PropBag) const
{
    PropBag.insert(PropEnabled, m_enabled);
    PropBag.insert(PropBorderStyle, int(BorderStyle()));
}

void DTPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DTPicker::setAccessibleName(const QString &name)
{
    QWidget::setAccessibleName(name);
    Txt->setAccessibleName(name);
}

void DTPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOut();
}

void DTPicker::hideEvent(QHideEvent *event)
{
    // An open calendar would otherwise stay on screen holding the mouse.
    closeCalendar();
    QWidget::hideEvent(event);
}

void DTPicker::layOut()
{
    // Step 1: the text box takes the control's height; a box that keeps another height gives
    // the control its height, and the resize that causes lays out again.
    Txt->resize(Txt->width(), height());
    if (Txt->height() != height()) {
        // This resize can call layOut again from inside itself; that inner call finds equal
        // heights and does the remaining steps, so the outer one just returns.
        resize(width(), Txt->height());
        return;
    }
    // Step 2
    Txt->resize(width(), Txt->height());
    Picture1->move(Txt->width() - DropButtonFromRight, DropButtonTop);
    // Step 3: while the calendar is still the picker's child it waits below the box.
    if (!MyDate1->isWindow()) {
        // A calendar at least as wide as the box starts at its left edge, a narrower one ends at
        // its right edge: a box of 300 and a calendar of 200 give 100.
        const int left = MyDate1->width() >= Txt->width() ? 0 : Txt->width() - MyDate1->width();
        MyDate1->move(left, Txt->height());
    }
}

void DTPicker::openCalendar()
{
    if (!isEnabled())
        return;
    // Step 1
    const int left = MyDate1->width() >= Txt->width() ? Txt->x() : Txt->width() - MyDate1->width();
    // Global coordinates are needed because the calendar is moved as a window, not as a child.
    QPoint at = mapToGlobal(QPoint(left, Txt->y() + Txt->height()));
    // Step 2: kept on the screen; near the bottom it is moved up, not flipped above the box.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    if (at.x() < screenRect.left())
        at.setX(screenRect.left());
    // On a screen from 0 to 1920, a calendar 200 wide wanted at 1800 goes to 1720. This check
    // comes after the left one, so a calendar wider than the screen loses its left part.
    if (at.x() + MyDate1->width() > screenRect.left() + screenRect.width())
        at.setX(screenRect.left() + screenRect.width() - MyDate1->width());
    if (at.y() + MyDate1->height() > screenRect.top() + screenRect.height())
        at.setY(screenRect.top() + screenRect.height() - MyDate1->height());
    // Step 3: a window of its own that takes neither the focus nor the activation from the box.
    if (!MyDate1->isWindow()) {
        // Changing the flags turns the child into a window and hides it, so it is done once and
        // before the move and show. The picker stays its parent and owner.
        MyDate1->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        MyDate1->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    MyDate1->move(at);
    MyDate1->Draw();
    MyDate1->show();
    MyDate1->raise();
    // Qt grants a grab only to a visible widget, so it follows show(). With it the calendar gets
    // moves and presses outside its own area, which the handlers below use to close it.
    MyDate1->grabMouse();
    // The pointer usually starts on the drop button, outside the calendar, so leaving counts only
    // after it has been inside once.
    m_beenInside = false;
}

bool DTPicker::isCalendarOpen() const
{
    return MyDate1->isVisible();
}

// Releases the mouse only when the calendar is the grabber, so another widget's grab is left
// alone. It may be called with the calendar already hidden, as hideEvent does.
void DTPicker::closeCalendar()
{
    if (QWidget::mouseGrabber() == MyDate1)
        MyDate1->releaseMouse();
    MyDate1->hide();
}

// The calendar is closed and the mouse released before PickDate, so a host's slot can open other
// windows without the grab in its way.
void DTPicker::onCalendarPick()
{
    Txt->setText(asShownDate(MyDate1->SelDate()));
    m_selDate = MyDate1->SelDate();
    closeCalendar();
    emit PickDate();
}

void DTPicker::onCalendarMouseMove(short &, short &, float &x, float &y)
{
    const bool inside = x >= 0 && x <= float(MyDate1->width()) && y >= 0 && y <= float(MyDate1->height());
    if (inside)
        m_beenInside = true;
    else if (m_beenInside)
        closeCalendar();
}

void DTPicker::onCalendarMouseDown(short &, short &, float &x, float &y)
{
    const bool inside = x >= 0 && x <= float(MyDate1->width()) && y >= 0 && y <= float(MyDate1->height());
    if (!inside)
        closeCalendar();
}

// Takes the grab again after a button release while the calendar is still open, since closing on
// an outside move or press depends on it. After a pick has hidden the calendar, nothing is
// grabbed.
void DTPicker::onCalendarMouseUp(short &, short &, float &, float &)
{
    if (MyDate1->isVisible())
        MyDate1->grabMouse();
}

// Acts on the event first and then passes the same references on to the host, which therefore sees
// KeyCode 0 for Esc but still 13 for Enter.
void DTPicker::onTxtEvents(
    QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y)
{
    if (EventName == EvKeyDown && KeyCode == kovra::input::KeyReturn) {
        commitTyped();
    } else if (EventName == EvKeyDown && KeyCode == kovra::input::KeyEscape) {
        showSelDate();
        KeyCode = 0;
    } else if (EventName == EvLostFocus) {
        const QString typed = Txt->Text();
        // Leaving the box commits a date text but does not try the compact digit forms, which
        // belong to commitTyped. PickDate is raised even when the date is the same as before, so a
        // host must bear repeats.
        if (kovra::isDateText(typed)) {
            m_selDate = typed;
            showSelDate();
            emit PickDate();
        } else {
            showSelDate();
        }
    } else if (EventName == EvMouseMove) {
        // Kept in twips for the wheel handler, which takes the unit from the last move over the
        // box and not from the position in the wheel message.
        m_pointerX = qint32(std::lround(x));
    }
    emit TxtEvents(EventName, KeyCode, KeyAscii, Button, Shift, x, y);
}

// A text that already is a date is taken as typed; only otherwise is it read as compact digits, so
// the digit rules cannot change a date text.
void DTPicker::commitTyped()
{
    const QString typed = Txt->Text();
    // Step 1
    if (kovra::isDateText(typed)) {
        m_selDate = typed;
        showSelDate();
        emit PickDate();
        return;
    }
    // Step 2
    const QString built = kovra::dateTextOfDigits(typed);
    if (!built.isEmpty() && kovra::isDateText(built)) {
        m_selDate = built;
        showSelDate();
        emit PickDate();
    }
    // Step 3: nothing changes.
}

void DTPicker::C_HookWindowMsg_GetWindowMessage(
    qint32 &Result, QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam)
{
    // The signed distance fills the high half of wParam, so the sign of the whole number is the
    // direction: 120 gives 0x00780000, above zero, and -120 gives a negative number. One message
    // moves one step whatever its distance.
    if (Message == kovra::input::msg::MouseWheel) {
        // Step 1
        const int direction = wParam > 0 ? 1 : -1;
        // Step 2
        const WheelUnit unit = wheelUnitAt(*Txt, m_pointerX);
        // Step 3: a step needs a date to step from; an empty date stays empty.
        const auto current = kovra::parseDateText(m_selDate);
        if (unit != WheelUnit::None && current) {
            // Qt moves a day that does not exist back to the month's last one: 2024-03-31 one
            // month back is 2024-02-29, and a step forward then gives 2024-03-29, not the 31st.
            QDateTime next = *current;
            if (unit == WheelUnit::Year)
                next = next.addYears(direction);
            else if (unit == WheelUnit::Month)
                next = next.addMonths(direction);
            else
                next = next.addDays(direction);
            // Formatted from the whole date and time, while showSelDate puts just the date part
            // into the box.
            m_selDate = kovra::formatShortDateTime(next);
            showSelDate();
            emit PickDate();
        }
    }
    // Step 4
    Result = m_hook->CallDefaultWindowProc(cHwnd, Message, wParam, lParam);
}

} // namespace kovra
