#pragma once

// A window-message hook: takes over one widget's event handling and hands every event of that
// widget, as a window message, to its owner first. The owner decides: an event it passes on
// with CallDefaultWindowProc reaches the widget's own handling; one it does not is consumed.

#include "InputCodes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace kovra {

class clsHookWindowMsg : public QObject {
    Q_OBJECT
public:
    explicit clsHookWindowMsg(QObject *parent = nullptr);
    ~clsHookWindowMsg() override;

    // Hooks cHwnd and returns a non-zero value standing for the replaced handling; returns 0 and
    // changes nothing when this object already hooks a window (or cHwnd is null).
    qintptr SetMsgHook(QWidget *cHwnd);
    // Gives the window its own handling back; nothing when not hooked.
    void SetMsgUnHook();
    // Passes a message to the window's own handling. The message being dispatched is handed on
    // once the owner returns (Qt gives no result earlier, so 0 is returned); another message is
    // delivered at once as the event it stands for, and 1 is returned when the widget accepted it.
    qint32 CallDefaultWindowProc(QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam);

    bool isHooked() const { return m_hooked; }
    QWidget *hookedWindow() const { return m_window; }

signals:
    // Raised for every event that reaches the hooked window. Connect with Qt::DirectConnection.
    void GetWindowMessage(qint32 &Result, QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetWindow();

    struct Dispatch {
        kovra::input::WindowMessage message;
        bool passOn = false;
    };

    QPointer<QWidget> m_window;
    bool m_hooked = false;
    std::vector<Dispatch> m_dispatching;
    QEvent *m_delivering = nullptr;
};

} // namespace kovra
