/*
 * Translates Qt's keys, buttons, modifiers and events into classic key codes and window messages,
 * and part of them back again. The bit tables drive codeOf in one direction and flagsOf in the
 * other, so a flag is paired with its bit in a single place. windowMessageOf packs key state,
 * position and wheel distance into wParam and lParam, and eventForMessage unpacks them into a new
 * event. The way back is narrower: Alt, the modifiers of keys and the keypad mark are lost. No
 * state is kept between calls.
 */
#include "InputCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWheelEvent>
#include <QWidget>

#include <array>
#include <utility>

namespace kovra::input {

namespace {

// A Qt flag and the bit of a code that stands for it.
template <typename Flag, typename Code> struct FlagBit {
    Flag flag;
    Code bit;
};

// Each entry is a separate bit, so held buttons add up: left and middle give 1 + 4 = 5.
constexpr FlagBit<Qt::MouseButton, short> ButtonBits[]
    = {{Qt::LeftButton, ButtonLeft}, {Qt::RightButton, ButtonRight}, {Qt::MiddleButton, ButtonMiddle}};
constexpr FlagBit<Qt::KeyboardModifier, short> ShiftBits[]
    = {{Qt::ShiftModifier, ShiftMask}, {Qt::ControlModifier, CtrlMask}, {Qt::AltModifier, AltMask}};
// Mouse messages number the buttons differently from ButtonBits: here 4 means Shift, and the
// middle button is 16. The two sets must not be mixed.
constexpr FlagBit<Qt::MouseButton, qint32> KeyStateButtonBits[]
    = {{Qt::LeftButton, MkLButton}, {Qt::RightButton, MkRButton}, {Qt::MiddleButton, MkMButton}};
// Alt has no bit here, so a mouse message does not carry it and modifiersOfKeyState cannot restore
// it.
constexpr FlagBit<Qt::KeyboardModifier, qint32> KeyStateModifierBits[]
    = {{Qt::ShiftModifier, MkShift}, {Qt::ControlModifier, MkControl}};

// Flags without an entry in the table are dropped without notice. With ShiftBits, Shift and Ctrl
// give 1 + 2 = 3.
template <typename Flags, typename Flag, typename Code, std::size_t N>
Code codeOf(Flags flags, const FlagBit<Flag, Code> (&bits)[N])
{
    Code code = 0;
    for (const auto &b : bits)
        if (flags & b.flag)
            code |= b.bit;
    return code;
}

// The inverse of codeOf; bits outside the table are ignored. Flags appears only in the result, so
// the caller has to name it.
template <typename Flags, typename Flag, typename Code, std::size_t N>
Flags flagsOf(Code code, const FlagBit<Flag, Code> (&bits)[N])
{
    Flags flags;
    for (const auto &b : bits)
        if (code & b.bit)
            flags |= b.flag;
    return flags;
}

} // namespace

// For the one button that caused an event; buttonsCode is for the set held down. No button, or a
// further one such as back or forward, gives 0.
short buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return ButtonLeft;
    case Qt::RightButton:
        return ButtonRight;
    case Qt::MiddleButton:
        return ButtonMiddle;
    default:
        return 0;
    }
}

short buttonsCode(Qt::MouseButtons buttons)
{
    return codeOf(buttons, ButtonBits);
}

short shiftCode(Qt::KeyboardModifiers modifiers)
{
    return codeOf(modifiers, ShiftBits);
}

Qt::KeyboardModifiers modifiersOf(short shift)
{
    return flagsOf<Qt::KeyboardModifiers>(shift, ShiftBits);
}

namespace {

// Keys whose virtual-key code is not their own character code.
constexpr std::pair<int, short> SpecialKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Print, 44},
    {Qt::Key_Menu, 93},
    {Qt::Key_Plus, 187},
};

// The operator keys of the numeric keypad have codes of their own.
constexpr std::pair<int, short> KeypadKeys[] = {
    {Qt::Key_Asterisk, 106},
    {Qt::Key_Plus, 107},
    {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},
    {Qt::Key_Comma, 110},
    {Qt::Key_Slash, 111},
};

} // namespace

// The order of the tests counts: plus, minus, period, comma and slash stand in both tables, and
// the keypad table must be asked first when the keypad modifier is set. Minus is 109 on the keypad
// and 189 elsewhere.
short virtualKeyOf(const QKeyEvent &event)
{
    const int key = event.key();
    // Qt's values for the letter and digit keys are their character codes, which are also the
    // virtual-key codes, so they pass unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<short>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Keypad digits have a range of their own from 96: a keypad 5 gives 101, the 5 of the main
        // row 53.
        if (event.modifiers() & Qt::KeypadModifier)
            return static_cast<short>(96 + key - Qt::Key_0);
        return static_cast<short>(key);
    }
    // Both numberings run without gaps, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<short>(112 + key - Qt::Key_F1);
    // A keypad key missing from this table, such as Enter, falls through to SpecialKeys and gets
    // its ordinary code.
    if (event.modifiers() & Qt::KeypadModifier)
        for (const auto &[qtKey, vk] : KeypadKeys)
            if (qtKey == key)
                return vk;
    for (const auto &[qtKey, vk] : SpecialKeys)
        if (qtKey == key)
            return vk;
    return 0;
}

// Several keys can share a code, and the keypad mark has no place in a Qt::Key: 101 and 53 both
// come back as Key_5.
Qt::Key qtKeyOf(short virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<Qt::Key>(virtualKey);
    if (virtualKey >= 96 && virtualKey <= 105)
        return static_cast<Qt::Key>(Qt::Key_0 + virtualKey - 96);
    if (virtualKey >= 112 && virtualKey <= 135)
        return static_cast<Qt::Key>(Qt::Key_F1 + virtualKey - 112);
    for (const auto &[qtKey, vk] : KeypadKeys)
        if (vk == virtualKey)
            return static_cast<Qt::Key>(qtKey);
    // The first entry with the code wins, so the order of SpecialKeys decides: 9 gives Tab, not
    // Backtab, 13 gives Return, not Enter, and 187 gives Equal, not Plus.
    for (const auto &[qtKey, vk] : SpecialKeys)
        if (vk == virtualKey)
            return static_cast<Qt::Key>(qtKey);
    return Qt::Key_unknown;
}

short characterCodeOf(const QKeyEvent &event)
{
    const int key = event.key();
    // These keys are settled by their key value, so the result does not hang on the text Qt
    // attached to the event.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter types a line feed, as the classic text box reports it.
        return (event.modifiers() & Qt::ControlModifier) ? KeyLineFeed : KeyReturn;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Backspace:
        return KeyBack;
    case Qt::Key_Tab:
        return KeyTab;
    default:
        break;
    }
    // Ctrl+C gives 3. Some codes meet those of other keys: Ctrl+H is 8 like Backspace. Ctrl with
    // Alt is left out because AltGr is reported that way on Windows and types real characters,
    // which are then taken from the text.
    if ((event.modifiers() & Qt::ControlModifier) && !(event.modifiers() & Qt::AltModifier) && key >= Qt::Key_A
        && key <= Qt::Key_Z)
        return static_cast<short>(key - Qt::Key_A + 1);
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Control characters and 127 that are still in the text, as for Delete, count as typing
    // nothing.
    if (c < 32 || c == 127)
        return 0;
    // Only the first UTF-16 unit is returned, and units above 32767 come out negative: U+AC00 is
    // 44032 and becomes -21504. A caller has to cast back to char16_t to get the character.
    return static_cast<short>(c);
}

namespace {

// Each coordinate keeps its low 16 bits, so it must lie in -32768 to 32767. The point (10, 20)
// gives 20 * 65536 + 10 = 1310730. The shift is done unsigned so that a negative y does not
// overflow.
qint32 packPoint(QPoint p)
{
    return static_cast<qint32>((static_cast<quint32>(p.y() & 0xFFFF) << 16) | (p.x() & 0xFFFF));
}

// The casts to qint16 bring the sign back: x = -5 was packed as 0xFFFB and is -5 again. Positions
// left of or above a widget, or on a screen left of the main one, need this.
QPoint unpackPoint(qint32 lParam)
{
    return {static_cast<qint16>(lParam & 0xFFFF), static_cast<qint16>((static_cast<quint32>(lParam) >> 16) & 0xFFFF)};
}

// All the bits together make 31, so the result stays in the low half of wParam and leaves the high
// half free for the wheel distance.
qint32 keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return codeOf(buttons, KeyStateButtonBits) | codeOf(modifiers, KeyStateModifierBits);
}

// Tests only the table's bits, so a wheel message's whole wParam can be passed without masking off
// the distance.
Qt::MouseButtons buttonsOfKeyState(qint32 state)
{
    return flagsOf<Qt::MouseButtons>(state, KeyStateButtonBits);
}

Qt::KeyboardModifiers modifiersOfKeyState(qint32 state)
{
    return flagsOf<Qt::KeyboardModifiers>(state, KeyStateModifierBits);
}

// The down, up and double-click numbers follow each other for one button, so the same message of
// the right button is 3 higher and of the middle one 6: 514, 517 and 520 for up. Other buttons
// give 0, which the caller replaces.
qint32 buttonMessage(Qt::MouseButton button, qint32 leftMessage)
{
    switch (button) {
    case Qt::LeftButton:
        return leftMessage;
    case Qt::RightButton:
        return leftMessage + 3;
    case Qt::MiddleButton:
        return leftMessage + 6;
    default:
        return 0;
    }
}

} // namespace

// The casts rely on the event's type matching its class. Fields that a case does not set stay 0.
WindowMessage windowMessageOf(const QEvent &event)
{
    WindowMessage m;
    switch (event.type()) {
    case QEvent::Wheel: {
        const auto &e = static_cast<const QWheelEvent &>(event);
        // The vertical distance wins; a purely sideways turn is reported with its horizontal
        // distance, which eventForMessage later gives back as a vertical one.
        const int distance = e.angleDelta().y() != 0 ? e.angleDelta().y() : e.angleDelta().x();
        m.message = msg::MouseWheel;
        // The mask keeps a negative distance out of the other bits: -120 becomes 0xFF88 in the
        // high half, and wheelDistanceOf turns it back into -120.
        m.wParam = static_cast<qint32>((static_cast<quint32>(distance & 0xFFFF) << 16)
            | static_cast<quint32>(keyState(e.buttons(), e.modifiers())));
        m.lParam = packPoint(e.globalPosition().toPoint());
        return m;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto &e = static_cast<const QMouseEvent &>(event);
        m.wParam = keyState(e.buttons(), e.modifiers());
        m.lParam = packPoint(e.position().toPoint());
        if (event.type() == QEvent::MouseMove)
            m.message = msg::MouseMove;
        else if (event.type() == QEvent::MouseButtonPress)
            m.message = buttonMessage(e.button(), msg::LButtonDown);
        else if (event.type() == QEvent::MouseButtonRelease)
            m.message = buttonMessage(e.button(), msg::LButtonUp);
        else
            m.message = buttonMessage(e.button(), msg::LButtonDblClk);
        // A press of a further button got 0 from buttonMessage and takes the general number
        // instead: 0x8000 + 2 = 32770.
        if (m.message == 0)
            m.message = msg::MessageFromQtEvent + event.type();
        return m;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &e = static_cast<const QKeyEvent &>(event);
        m.message = event.type() == QEvent::KeyPress ? msg::KeyDown : msg::KeyUp;
        // Only the key travels: Shift, Ctrl and Alt are not in the message, and lParam stays 0.
        m.wParam = virtualKeyOf(e);
        return m;
    }
    case QEvent::FocusIn:
        m.message = msg::SetFocus;
        return m;
    case QEvent::FocusOut:
        m.message = msg::KillFocus;
        return m;
    case QEvent::Paint:
        m.message = msg::Paint;
        return m;
    case QEvent::Resize:
        m.message = msg::Size;
        return m;
    case QEvent::Move:
        m.message = msg::Move;
        return m;
    case QEvent::Show:
    case QEvent::Hide:
        m.message = msg::ShowWindow;
        // Showing and hiding share one number, so wParam alone tells them apart.
        m.wParam = event.type() == QEvent::Show ? 1 : 0;
        return m;
    case QEvent::Close:
        m.message = msg::Close;
        return m;
    case QEvent::Destroy:
        m.message = msg::Destroy;
        return m;
    case QEvent::EnabledChange:
        m.message = msg::Enable;
        return m;
    case QEvent::Leave:
        m.message = msg::MouseLeave;
        return m;
    default:
        // The offset lies far above the largest classic number used here, 675, so the two kinds
        // cannot meet.
        m.message = msg::MessageFromQtEvent + event.type();
        return m;
    }
}

// The caller owns the returned event. A null widget gives no event, since positions could not be
// mapped, and neither do messages without a case, the double clicks among them.
std::unique_ptr<QEvent> eventForMessage(QWidget *widget, const WindowMessage &message)
{
    if (!widget)
        return nullptr;
    // Meaningful for wheel and mouse messages only; in key messages wParam is the virtual-key
    // code, and that case uses neither value.
    const Qt::MouseButtons buttons = buttonsOfKeyState(message.wParam);
    const Qt::KeyboardModifiers modifiers = modifiersOfKeyState(message.wParam);
    switch (message.message) {
    case msg::MouseWheel: {
        const QPointF global = unpackPoint(message.lParam);
        // The wheel message holds a screen position, so the local one is derived here; the mouse
        // messages below hold a local position and go the other way.
        const QPointF local = widget->mapFromGlobal(global);
        return std::make_unique<QWheelEvent>(local, global, QPoint(), QPoint(0, wheelDistanceOf(message.wParam)),
            buttons, modifiers, Qt::NoScrollPhase, false);
    }
    case msg::MouseMove: {
        const QPointF local = unpackPoint(message.lParam);
        return std::make_unique<QMouseEvent>(
            QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, buttons, modifiers);
    }
    case msg::LButtonDown:
    case msg::LButtonUp:
    case msg::RButtonDown:
    case msg::RButtonUp:
    case msg::MButtonDown:
    case msg::MButtonUp: {
        // Counted from LButtonDown, each button has three numbers, down first: RButtonDown is 3,
        // so right and down; MButtonUp is 7, so middle, and 7 % 3 = 1 means up.
        const int offset = message.message - msg::LButtonDown;
        const Qt::MouseButton button = offset < 3 ? Qt::LeftButton : (offset < 6 ? Qt::RightButton : Qt::MiddleButton);
        const bool down = offset % 3 == 0;
        const QPointF local = unpackPoint(message.lParam);
        return std::make_unique<QMouseEvent>(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
            widget->mapToGlobal(local), button, buttons, modifiers);
    }
    case msg::KeyDown:
    case msg::KeyUp:
        // The event has no text and no modifiers, so characterCodeOf finds 13 for an Enter made
        // here but 0 for a letter. A code without a Qt key still makes an event, with Key_unknown.
        return std::make_unique<QKeyEvent>(message.message == msg::KeyDown ? QEvent::KeyPress : QEvent::KeyRelease,
            qtKeyOf(static_cast<short>(message.wParam)), Qt::NoModifier);
    default:
        return nullptr;
    }
}

} // namespace kovra::input
