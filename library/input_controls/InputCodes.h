#pragma once

// The classic key, button and shift codes that the controls' events carry, and the window-message
// numbers the window-message hook reports, translated from Qt's events.

#include <QEvent>
#include <QString>
#include <QtGlobal>

#include <memory>

class QKeyEvent;
class QWidget;

namespace kovra::input {

// Names of the key and mouse events the controls raise to their hosts.
inline const QString EvDblClick = QStringLiteral("DblClick");
inline const QString EvKeyDown = QStringLiteral("KeyDown");
inline const QString EvKeyPress = QStringLiteral("KeyPress");
inline const QString EvMouseDown = QStringLiteral("MouseDown");

// Button values of the mouse events.
inline constexpr short ButtonLeft = 1;
inline constexpr short ButtonRight = 2;
inline constexpr short ButtonMiddle = 4;

// Shift values of the key and mouse events.
inline constexpr short ShiftMask = 1;
inline constexpr short CtrlMask = 2;
inline constexpr short AltMask = 4;

inline constexpr short KeyBack = 8;
inline constexpr short KeyTab = 9;
inline constexpr short KeyReturn = 13;
inline constexpr short KeyLineFeed = 10;
inline constexpr short KeyEscape = 27;

short buttonCode(Qt::MouseButton button);
short buttonsCode(Qt::MouseButtons buttons);
short shiftCode(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers modifiersOf(short shift);

// The virtual-key code of a key (65 for A, 13 for Enter, 37-40 for the arrows ...); 0 when the key
// has none.
short virtualKeyOf(const QKeyEvent &event);
// Qt's key for a virtual-key code, Qt::Key_unknown when there is none.
Qt::Key qtKeyOf(short virtualKey);
// The character code a key types (13 for Enter, 27 for Esc, 1-26 for Ctrl+A..Z ...); 0 for none.
short characterCodeOf(const QKeyEvent &event);

// Window-message numbers the hook reports. Events without a classic message get
// MessageFromQtEvent + their QEvent type.
namespace msg {
inline constexpr qint32 Destroy = 2;
inline constexpr qint32 Move = 3;
inline constexpr qint32 Size = 5;
inline constexpr qint32 SetFocus = 7;
inline constexpr qint32 KillFocus = 8;
inline constexpr qint32 Enable = 10;
inline constexpr qint32 Paint = 15;
inline constexpr qint32 Close = 16;
inline constexpr qint32 ShowWindow = 24;
inline constexpr qint32 KeyDown = 256;
inline constexpr qint32 KeyUp = 257;
inline constexpr qint32 MouseMove = 512;
inline constexpr qint32 LButtonDown = 513;
inline constexpr qint32 LButtonUp = 514;
inline constexpr qint32 LButtonDblClk = 515;
inline constexpr qint32 RButtonDown = 516;
inline constexpr qint32 RButtonUp = 517;
inline constexpr qint32 RButtonDblClk = 518;
inline constexpr qint32 MButtonDown = 519;
inline constexpr qint32 MButtonUp = 520;
inline constexpr qint32 MButtonDblClk = 521;
inline constexpr qint32 MouseWheel = 522;
inline constexpr qint32 MouseLeave = 675;
inline constexpr qint32 MessageFromQtEvent = 0x8000;
} // namespace msg

// Key-state flags in the wParam of mouse messages.
inline constexpr qint32 MkLButton = 1;
inline constexpr qint32 MkRButton = 2;
inline constexpr qint32 MkShift = 4;
inline constexpr qint32 MkControl = 8;
inline constexpr qint32 MkMButton = 16;

struct WindowMessage {
    qint32 message = 0;
    qint32 wParam = 0;
    qint32 lParam = 0;
};

// The message for a Qt event. Mouse messages carry the key state in wParam and the position,
// in pixels, as y << 16 | x in lParam (screen position for the wheel, local otherwise); the wheel
// message carries its signed distance (120 a notch, positive away from the operator) in the high
// 16 bits of wParam; key messages carry the virtual-key code in wParam.
WindowMessage windowMessageOf(const QEvent &event);

// The signed wheel distance of a wheel message's wParam.
constexpr int wheelDistanceOf(qint32 wParam)
{
    return static_cast<qint16>((static_cast<quint32>(wParam) >> 16) & 0xFFFF);
}

// A Qt event that has the effect of the message on a widget (wheel, mouse and key messages);
// nothing for other messages.
std::unique_ptr<QEvent> eventForMessage(QWidget *widget, const WindowMessage &message);

} // namespace kovra::input
