/*
 * Paints a month calendar into a retained image and turns presses on that image into a picked date
 * or another month. Draw() composes the picture from a shared background, the shown month, the
 * selection and today's date; paintEvent() just copies it, so a state change becomes visible with
 * the next Draw(). pressAt() maps a point back to a cell, and stores the choice in m_selDate
 * before it emits PickDate, so that a handler can read it at once. The arrows step m_shown and
 * redraw instead.
 */
#include "MyDate.h"

#include "InputCodes.h"
#include "LibStrings.h"
#include "Platform.h"
#include "TextRules.h"
#include "UTextbox.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <optional>

namespace kovra {

namespace {

const QColor BandColor(156, 212, 255);
const QColor OtherMonthColor(149, 149, 149);
const QColor SelectedDayColor(230, 242, 255);
const QColor TodayEllipseColor(255, 0, 0);

constexpr int BandRows = 47;
// Draw() and pressAt() must agree on this grid. Draw() also spells the offsets 7, 45, 48 and 62 as
// literals for the highlight, so a change here has to be carried over there, or the painted cells
// and the press areas drift apart.
constexpr int CellWidth = 38;
constexpr int CellHeight = 14;
constexpr int CellLeft = 7;
constexpr int CellTop = 48;
// Six weeks of seven days: a month of 31 days with 6 cells before its first needs 37 cells, which
// five rows (35) cannot hold.
constexpr int Cells = 42;

// Steps of the press handling, in the order they run.
enum PressStep { PressDayCells = 1, PressToday = 2, PressNoDate = 3, PressArrows = 4, PressForward = 5 };

QFont calendarFont()
{
    QFont font = kovra::controlFont();
    // Plain pixels: the surface's colours stay exactly the ones it is painted with.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The rectangle is as large as the surface and starts at the text's corner, so it reaches past the
// surface's edge and never cuts the text earlier than the surface does.
void writeText(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(QRect(x, y, MyDate::SurfaceWidth, MyDate::SurfaceHeight), Qt::AlignLeft | Qt::AlignTop, text);
}

// A one-pixel outline that fills exactly the pixel rows and columns of the box (the raster
// engine's aliased ellipse is not symmetric for flat shapes).
void drawEllipseOutline(QImage &image, QRect box, const QColor &color)
{
    // Centre and radii are halves of the pixel box, which keeps the shape symmetric. For the box
    // 0-155 x 131-150 the centre is (77.5, 140.5) and the radii are 78 and 10, so column 0 is
    // reached in rows 140 and 141.
    const double cx = (box.left() + box.right()) / 2.0, cy = (box.top() + box.bottom()) / 2.0;
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    // A pixel belongs to the outline when it lies inside the ellipse and at least one of its four
    // direct neighbours does not.
    auto inside = [&](int x, int y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)))
                image.setPixel(x, y, color.rgb());
}

QImage makeBackground()
{
    QImage image(MyDate::BackgroundWidth, MyDate::BackgroundHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, MyDate::BackgroundWidth, BandRows, BandColor);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Arrow marks at rows 15-21: "<<" x 10-23, "<" x 40-45, ">" x 221-226, ">>" x 243-256.
    auto left = [&p](int x0, int x1) { p.drawPolygon(QPolygon({QPoint(x1, 15), QPoint(x0, 18), QPoint(x1, 21)})); };
    auto right = [&p](int x0, int x1) { p.drawPolygon(QPolygon({QPoint(x0, 15), QPoint(x1, 18), QPoint(x0, 21)})); };
    left(10, 16);
    left(17, 23);
    left(40, 45);
    right(221, 226);
    right(243, 249);
    right(250, 256);
    p.setPen(Qt::black);
    p.setFont(calendarFont());
    static const char16_t *const weekdays[7]
        = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    // Seven columns of 38 pixels fill the picture's width (7 x 38 = 266): the last name stays whole.
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(CellWidth * c, 33, CellWidth, 12), Qt::AlignCenter, QString::fromUtf16(weekdays[c]));
    // The painter lets go of the image before the ellipse is written into its pixels directly.
    p.end();
    drawEllipseOutline(image, QRect(QPoint(0, 131), QPoint(155, 150)), TodayEllipseColor);
    return image;
}

} // namespace

// Built at the first call and then shared by every calendar. It draws text, so the application
// object must exist by then.
const QImage &MyDate::backgroundPicture()
{
    static const QImage picture = makeBackground();
    return picture;
}

MyDate::MyDate(QWidget *parent)
    : QWidget(parent)
    , m_surface(SurfaceWidth, SurfaceHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("MyDate"));
    setFixedSize(SurfaceWidth, SurfaceHeight);
    setFont(calendarFont());
    // paintEvent() covers the whole widget with the surface, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every move of the pointer is an event of the calendar, with or without a button down.
    setMouseTracking(true);
    m_shown = kovra::platform().today();
    m_today = m_shown;
    m_selDate = kovra::formatShortDateTime(QDateTime(m_today, QTime(0, 0)));
    Draw();
    m_canBeEmpty = false;
}

MyDate::~MyDate() = default;

void MyDate::setCanBeEmpty(bool value)
{
    m_canBeEmpty = value;
    Draw();
}

// Stores the text without redrawing; the highlight follows at the next Draw().
void MyDate::setSelDate(const QString &value)
{
    if (value.isEmpty() || kovra::isDateText(value))
        m_selDate = value;
}

QString MyDate::ShowDate() const
{
    return kovra::formatDate(m_shown);
}

// A text that does not parse leaves the shown date as it was.
void MyDate::setShowDate(const QString &value)
{
    if (auto d = kovra::parseDateText(value))
        m_shown = d->date();
    Draw();
}

QDate MyDate::firstOfShownMonth() const
{
    return QDate(m_shown.year(), m_shown.month(), 1);
}

// The number of cells before the 1st in a week that starts on Sunday. Qt counts Monday as 1 and
// Sunday as 7, so the remainder turns Sunday into 0; a month that begins on a Wednesday gives 3.
int MyDate::leadOfShownMonth() const
{
    return firstOfShownMonth().dayOfWeek() % 7;
}

void MyDate::Draw()
{
    const auto &texts = kovra::LibStrings();
    // The background picture is 2 columns and 4 rows smaller than the surface, and this fill
    // covers the rest.
    m_surface.fill(Qt::white);
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(0, 0, backgroundPicture());
    p.setFont(calendarFont());
    p.setPen(Qt::black);
    writeText(p, 105, 10,
        QString::number(m_shown.year()) + texts.StrYear + QString::number(m_shown.month()) + texts.StrMonth);

    const QDate first = firstOfShownMonth();
    const int lead = leadOfShownMonth();
    std::optional<QDate> selected;
    if (!m_selDate.isEmpty())
        if (auto d = kovra::parseDateText(m_selDate))
            selected = d->date();
    for (int i = 0; i < Cells; ++i) {
        const int c = i % 7, r = i / 7;
        // A negative offset reaches into the previous month: with a lead of 3, cell 0 is three
        // days before the 1st and cell 3 is the 1st.
        const QDate d = first.addDays(i - lead);
        const bool otherMonth = d.month() != first.month() || d.year() != first.year();
        // Filled before the number is written, or it would hide it. In the last column the box
        // runs to x 273 and is clipped at the surface's edge.
        if (selected && *selected == d)
            p.fillRect(
                QRect(QPoint(CellWidth * c + 7, CellHeight * r + 48), QPoint(CellWidth * c + 45, CellHeight * r + 62)),
                SelectedDayColor);
        p.setPen(otherMonth ? OtherMonthColor : QColor(Qt::black));
        writeText(p, CellWidth * c + 15, CellHeight * r + CellTop, QString::number(d.day()));
    }
    p.setPen(Qt::black);
    writeText(p, 37, 134, texts.StrToday + kovra::formatDate(m_today));
    if (m_canBeEmpty)
        writeText(p, 187, 134, texts.StrDonotFill);
    // The border of the calendar's window.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // Drawn last, so that neither the background nor a highlight covers it; the rectangle's
    // outline takes one pixel more than its width and height.
    p.drawRect(0, 0, SurfaceWidth - 1, SurfaceHeight - 1);
    p.end();
    update();
}

void MyDate::pressAt(short Button, short Shift, float x, float y)
{
    // A press beside the surface (the calendar holds the mouse while it is open) picks nothing:
    // the rows and columns of the areas end at the surface's edges.
    const bool onSurface = x >= 0 && y >= 0 && x < SurfaceWidth && y < SurfaceHeight;

    // PressDayCells
    if (onSurface && x >= 15 && x <= 281 && y >= 47 && y <= 132) {
        // The inverse of the layout in Draw(). Point (100, 80) gives column 93 / 38 = 2 and row 33
        // / 14 = 2; with a lead of 3 that is the 1st plus 13 days, the 14th.
        const int column = int(std::nearbyint(x) - CellLeft) / CellWidth;
        // Rows 131 and 132 would divide to 6, so they are held to the last row, 5.
        const int row = std::min(int(std::nearbyint(y) - BandRows) / CellHeight, 5);
        const QDate d = firstOfShownMonth().addDays(7 * row + column - leadOfShownMonth());
        m_selDate = kovra::formatShortDateTime(QDateTime(d, QTime(0, 0)));
        emit PickDate();
    }
    // PressToday
    if (x > 0 && x < 155 && y > 130 && y < 151) {
        m_selDate = kovra::formatDate(m_today);
        emit PickDate();
    }
    // PressNoDate
    if (m_canBeEmpty && onSurface && x > 159 && y > 130 && y < 151) {
        m_selDate.clear();
        emit PickDate();
    }
    // PressArrows
    if (y > 9 && y <= 27) {
        // Qt keeps the day when it steps and shortens it where the month is too short: 31 March
        // goes back to the last day of February, and later steps go on from that day.
        bool stepped = true;
        if (x > 4 && x <= 30)
            m_shown = m_shown.addYears(-1);
        else if (x > 30 && x <= 56)
            m_shown = m_shown.addMonths(-1);
        else if (x > 221 && x <= 237)
            m_shown = m_shown.addMonths(1);
        else if (x > 237 && x <= 263)
            m_shown = m_shown.addYears(1);
        else
            stepped = false;
        if (stepped)
            Draw();
    }
    // PressForward
    emit MouseDown(Button, Shift, x, y);
}

void MyDate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface);
}

void MyDate::mousePressEvent(QMouseEvent *event)
{
    pressAt(kovra::input::buttonCode(event->button()), kovra::input::shiftCode(event->modifiers()),
        float(event->position().x()), float(event->position().y()));
}

void MyDate::mouseMoveEvent(QMouseEvent *event)
{
    // The signal passes references, so handlers get local copies they may write to; nothing is
    // read back.
    short button = kovra::input::buttonsCode(event->buttons());
    short shift = kovra::input::shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseMove(button, shift, x, y);
}

void MyDate::mouseReleaseEvent(QMouseEvent *event)
{
    // Kept for mouseDoubleClickEvent(): Qt sends press, release, double click, release, so the
    // values there are those of the first release.
    m_lastButton = kovra::input::buttonCode(event->button());
    m_lastX = float(event->position().x());
    m_lastY = float(event->position().y());
    short button = m_lastButton;
    short shift = kovra::input::shiftCode(event->modifiers());
    float x = m_lastX, y = m_lastY;
    emit MouseUp(button, shift, x, y);
}

void MyDate::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a quick double click counts as a press: an arrow steps twice.
    pressAt(m_lastButton, 0, m_lastX, m_lastY);
}

void MyDate::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    emit MDExitFocus();
    emit MDLostFocus();
}

// Puts back the fixed size; the nested resize event then finds it matching and stops.
void MyDate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() != SurfaceWidth || height() != SurfaceHeight)
        resize(SurfaceWidth, SurfaceHeight);
}

} // namespace kovra
