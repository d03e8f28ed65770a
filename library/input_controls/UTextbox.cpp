#include "UTextbox.h"

#include "InputCodes.h"
#include "Platform.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace kovra::input;

namespace kovra {

QColor colorFromCode(qint32 code)
{
    const auto c = static_cast<quint32>(code);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

qint32 codeFromColor(const QColor &color)
{
    return static_cast<qint32>(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

qint32 systemWindowBackColor()
{
    return codeFromColor(QApplication::palette().color(QPalette::Base));
}

QFont controlFont()
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(8.25);
    return font;
}

namespace {

const QString EvChange = QStringLiteral("Change");
const QString EvClick = QStringLiteral("Click");
const QString EvGotFocus = QStringLiteral("GotFocus");
const QString EvLostFocus = QStringLiteral("LostFocus");
const QString EvKeyUp = QStringLiteral("KeyUp");
const QString EvMouseMove = QStringLiteral("MouseMove");
const QString EvMouseUp = QStringLiteral("MouseUp");

// Focus that leaves or comes back because a window or a menu was switched to: the window keeps
// its focus widget meanwhile, so this alone is no focus change of the box.
bool isWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

class UTextboxEdit : public QLineEdit {
public:
    explicit UTextboxEdit(UTextbox *owner)
        : QLineEdit(owner)
        , m_owner(owner)
    {
    }

    // A box whose control is going away raises nothing: its host may be gone already.
    void detach() { m_owner = nullptr; }

    std::pair<qreal, qreal> drawnSpan(int from, int to) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void raise(const QString &name, short &keyCode, short &keyAscii, short button = 0, short shift = 0, float x = 0,
        float y = 0)
    {
        if (m_owner)
            m_owner->raiseEvent(name, keyCode, keyAscii, button, shift, x, y);
    }
    void raiseMouse(const QString &name, QMouseEvent *event, short button)
    {
        short keyCode = 0, keyAscii = 0;
        short shift = shiftCode(event->modifiers());
        float x = float(kovra::pixelsToTwips(1) * event->position().x());
        float y = float(kovra::pixelsToTwips(1) * event->position().y());
        if (m_owner)
            m_owner->raiseEvent(name, keyCode, keyAscii, button, shift, x, y);
    }
    void typeCharacter(short keyAscii);
    void loseFocus();

    UTextbox *m_owner;
    bool m_afterDoubleClick = false;
    // The box holds its window's focus as its host was told (GotFocus raised, LostFocus not yet).
    bool m_holdsFocus = false;
};

void UTextboxEdit::typeCharacter(short keyAscii)
{
    if (keyAscii == KeyBack)
        backspace();
    else if (static_cast<char16_t>(keyAscii) >= 32)
        insert(QString(QChar(static_cast<char16_t>(keyAscii))));
}

void UTextboxEdit::keyPressEvent(QKeyEvent *event)
{
    const short originalKeyCode = virtualKeyOf(*event);
    const short originalAscii = characterCodeOf(*event);
    short keyCode = originalKeyCode;
    short keyAscii = 0;
    short shift = shiftCode(event->modifiers());
    short button = 0;
    float x = 0, y = 0;
    raise(EvKeyDown, keyCode, keyAscii, button, shift, x, y);
    keyAscii = originalAscii;
    if (originalAscii != 0) {
        short noKeyCode = 0;
        raise(EvKeyPress, noKeyCode, keyAscii);
    }
    if (keyCode == originalKeyCode && keyAscii == originalAscii) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The host changed the key: the box sees the changed key, and then the changed character.
    event->accept();
    if (originalAscii == 0) {
        if (keyCode != 0) {
            QKeyEvent changed(QEvent::KeyPress, qtKeyOf(keyCode), event->modifiers());
            QLineEdit::keyPressEvent(&changed);
        }
        return;
    }
    if (keyAscii == 0)
        return;
    if (keyCode == originalKeyCode && originalAscii < 32 && keyAscii == originalAscii) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    typeCharacter(keyAscii);
}

void UTextboxEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    const short originalKeyCode = virtualKeyOf(*event);
    short keyCode = originalKeyCode;
    short keyAscii = 0;
    short shift = shiftCode(event->modifiers());
    short button = 0;
    float x = 0, y = 0;
    raise(EvKeyUp, keyCode, keyAscii, button, shift, x, y);
    if (keyCode == originalKeyCode) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (keyCode != 0) {
        QKeyEvent changed(QEvent::KeyRelease, qtKeyOf(keyCode), event->modifiers());
        QLineEdit::keyReleaseEvent(&changed);
    }
}

void UTextboxEdit::mousePressEvent(QMouseEvent *event)
{
    const short button = buttonCode(event->button());
    if (button == ButtonMiddle && !isReadOnly()) {
        clear();
        setFocus(Qt::MouseFocusReason);
    }
    m_afterDoubleClick = false;
    raiseMouse(EvMouseDown, event, button);
    // The middle button has no further meaning here (no pasting of the selection).
    if (button == ButtonMiddle) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void UTextboxEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const short button = buttonCode(event->button());
    raiseMouse(EvMouseUp, event, button);
    if (button == ButtonMiddle) {
        event->accept();
    } else {
        QLineEdit::mouseReleaseEvent(event);
    }
    if (button == ButtonLeft && !m_afterDoubleClick && rect().contains(event->position().toPoint())) {
        short keyCode = 0, keyAscii = 0;
        raise(EvClick, keyCode, keyAscii);
    }
    m_afterDoubleClick = false;
}

void UTextboxEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button double-clicks; a quick second press of another button is a press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click is the double click itself, not another press.
    m_afterDoubleClick = true;
    short keyCode = 0, keyAscii = 0;
    raise(EvDblClick, keyCode, keyAscii);
    QLineEdit::mouseDoubleClickEvent(event);
}

void UTextboxEdit::mouseMoveEvent(QMouseEvent *event)
{
    raiseMouse(EvMouseMove, event, buttonsCode(event->buttons()));
    QLineEdit::mouseMoveEvent(event);
}

// A focus the program moves while its window is inactive (as it does right after a message box)
// reaches the boxes only when the window is active again, and then with the reason of a mere
// window switch. Whether the box held the focus before tells the two apart.
void UTextboxEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (isWindowSwitch(event->reason()) && m_holdsFocus)
        return;
    m_holdsFocus = true;
    setSelection(0, int(text().size()));
    short keyCode = 0, keyAscii = 0;
    raise(EvGotFocus, keyCode, keyAscii);
}

void UTextboxEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!isWindowSwitch(event->reason()))
        loseFocus();
}

void UTextboxEdit::loseFocus()
{
    if (!m_holdsFocus)
        return;
    m_holdsFocus = false;
    short keyCode = 0, keyAscii = 0;
    raise(EvLostFocus, keyCode, keyAscii);
}

bool UTextboxEdit::event(QEvent *event)
{
    // The window comes back with its focus moved elsewhere while it was away: the box has lost it,
    // and says so before the new holder gets it.
    if (event->type() == QEvent::WindowActivate && m_holdsFocus && window()->focusWidget() != this)
        loseFocus();
    return QLineEdit::event(event);
}

// Where QLineEdit lays its one line out: inside the style's contents rectangle less the text
// margins and its own 2-pixel margin, shifted by the alignment when the text fits, else scrolled
// so that the cursor stays in view.
std::pair<qreal, qreal> UTextboxEdit::drawnSpan(int from, int to) const
{
    constexpr int LineMargin = 2;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents
        = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const int lineWidth = contents.width() - 2 * LineMargin;
    const QString shown = displayText();
    const QFontMetricsF metrics(font());
    const int used = qRound(metrics.horizontalAdvance(shown)) + 1;
    int scroll = 0;
    if (used <= lineWidth) {
        const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignRight)
            scroll = used - lineWidth + 1;
        else if (h & Qt::AlignHCenter)
            scroll = (used - lineWidth) / 2;
    } else if (const int cursorX = qRound(metrics.horizontalAdvance(shown.left(cursorPosition())));
               cursorX >= lineWidth) {
        scroll = cursorX - lineWidth + 1;
    }
    const qreal origin = contents.x() + LineMargin - scroll;
    return {origin + metrics.horizontalAdvance(shown.left(from)), origin + metrics.horizontalAdvance(shown.left(to))};
}

// Characters committed by an input method (Chinese input) are typed characters too: each is
// reported as "KeyPress", and what the host changes is what the box receives.
void UTextboxEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString original = event->commitString();
    if (original.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString committed;
    for (QChar ch : original) {
        short keyCode = 0;
        short keyAscii = static_cast<short>(ch.unicode());
        raise(EvKeyPress, keyCode, keyAscii);
        if (keyAscii != 0)
            committed += QChar(static_cast<char16_t>(keyAscii));
    }
    if (committed == original) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(committed, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
}

void setPaletteColor(QWidget *w, QPalette::ColorRole role, qint32 code)
{
    QPalette p = w->palette();
    p.setColor(role, kovra::colorFromCode(code));
    w->setPalette(p);
}

} // namespace

UTextbox::UTextbox(QWidget *parent)
    : QWidget(parent)
    , TB(new UTextboxEdit(this))
{
    setObjectName(QStringLiteral("UTextbox"));
    TB->setObjectName(QStringLiteral("TB"));
    TB->setFont(kovra::controlFont());
    // The pointer's moves are events of the box even with no button down.
    TB->setMouseTracking(true);
    setFocusProxy(TB);
    setFocusPolicy(TB->focusPolicy());
    connect(TB, &QLineEdit::textChanged, this, [this] {
        short keyCode = 0, keyAscii = 0, button = 0, shift = 0;
        float x = 0, y = 0;
        raiseEvent(EvChange, keyCode, keyAscii, button, shift, x, y);
    });
    TB->setGeometry(0, 0, width(), height());
}

UTextbox::~UTextbox()
{
    // Destroying a box that holds the focus takes the focus away from it; that is no LostFocus
    // for a host, which may be in its own destructor.
    static_cast<UTextboxEdit *>(TB)->detach();
    TB->disconnect(this);
}

std::pair<qreal, qreal> UTextbox::textSpan(int from, int to) const
{
    return static_cast<const UTextboxEdit *>(TB)->drawnSpan(from, to);
}

void UTextbox::raiseEvent(
    const QString &name, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y)
{
    QString eventName = name;
    emit Events(eventName, KeyCode, KeyAscii, Button, Shift, x, y);
}

QString UTextbox::Text() const
{
    return TB->text();
}
void UTextbox::setText(const QString &value)
{
    TB->setText(value);
}
bool UTextbox::Enabled() const
{
    return TB->isEnabled();
}
void UTextbox::setEnabled(bool value)
{
    TB->setEnabled(value);
}
bool UTextbox::Locked() const
{
    return TB->isReadOnly();
}
void UTextbox::setLocked(bool value)
{
    TB->setReadOnly(value);
}
short UTextbox::BorderStyle() const
{
    return TB->hasFrame() ? 1 : 0;
}
void UTextbox::setBorderStyle(short value)
{
    TB->setFrame(value != 0);
}

short UTextbox::Alignment() const
{
    const Qt::Alignment a = TB->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

void UTextbox::setAlignment(short value)
{
    const Qt::Alignment h = value == 1 ? Qt::AlignRight : (value == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    TB->setAlignment(h | Qt::AlignVCenter);
}

qint32 UTextbox::ForeColor() const
{
    return kovra::codeFromColor(TB->palette().color(QPalette::Text));
}

void UTextbox::setForeColor(qint32 value)
{
    setPaletteColor(TB, QPalette::Text, value);
}

qint32 UTextbox::BackColor() const
{
    return kovra::codeFromColor(TB->palette().color(QPalette::Base));
}

void UTextbox::setBackColor(qint32 value)
{
    setPaletteColor(TB, QPalette::Base, value);
}

QString UTextbox::PasswordChar() const
{
    return m_passwordChar;
}

void UTextbox::setPasswordChar(const QString &value)
{
    m_passwordChar = value.left(1);
    if (m_passwordChar.isEmpty()) {
        TB->setEchoMode(QLineEdit::Normal);
        TB->setStyleSheet(QString());
        return;
    }
    TB->setEchoMode(QLineEdit::Password);
    TB->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(int(m_passwordChar.at(0).unicode())));
}

float UTextbox::FontSize() const
{
    return float(TB->font().pointSizeF());
}

void UTextbox::setFontSize(float value)
{
    QFont f = TB->font();
    f.setPointSizeF(value);
    TB->setFont(f);
}

void UTextbox::setSelStart(qint32 value)
{
    TB->setCursorPosition(std::clamp<int>(value, 0, int(TB->text().size())));
}

void UTextbox::setSelLength(qint32 value)
{
    const int start = TB->hasSelectedText() ? TB->selectionStart() : TB->cursorPosition();
    const int length = std::clamp<int>(value, 0, int(TB->text().size()) - start);
    TB->setSelection(start, length);
}

void UTextbox::ReadProperties(const QVariantMap &PropBag)
{
    setText(PropBag.value(QStringLiteral("Text"), QString()).toString());
    setPasswordChar(PropBag.value(QStringLiteral("PasswordChar"), QString()).toString());
    setAlignment(short(PropBag.value(QStringLiteral("Alignment"), 0).toInt()));
    setBackColor(PropBag.value(QStringLiteral("BackColor"), kovra::systemWindowBackColor()).toInt());
    setForeColor(PropBag.value(QStringLiteral("ForeColor"), 0).toInt());
    setBorderStyle(short(PropBag.value(QStringLiteral("BorderStyle"), 1).toInt()));
    setEnabled(PropBag.value(QStringLiteral("Enabled"), true).toBool());
    setLocked(PropBag.value(QStringLiteral("Locked"), false).toBool());
}

void UTextbox::WriteProperties(QVariantMap &PropBag) const
{
    PropBag.insert(QStringLiteral("Text"), Text());
    PropBag.insert(QStringLiteral("PasswordChar"), PasswordChar());
    PropBag.insert(QStringLiteral("Alignment"), int(Alignment()));
    PropBag.insert(QStringLiteral("BackColor"), BackColor());
    PropBag.insert(QStringLiteral("ForeColor"), ForeColor());
    PropBag.insert(QStringLiteral("BorderStyle"), int(BorderStyle()));
    PropBag.insert(QStringLiteral("Enabled"), Enabled());
    PropBag.insert(QStringLiteral("Locked"), Locked());
}

QSize UTextbox::sizeHint() const
{
    return TB->sizeHint();
}

void UTextbox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    TB->setGeometry(0, 0, width(), height());
    if (TB->width() != width())
        resize(TB->width(), height());
    else if (TB->height() != height())
        resize(width(), TB->height());
}

} // namespace kovra
