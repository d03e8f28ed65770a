#include "clsHookWindowMsg.h"

#include <QCoreApplication>
#include <QMetaMethod>

namespace kovra {

clsHookWindowMsg::clsHookWindowMsg(QObject *parent)
    : QObject(parent)
{
}

clsHookWindowMsg::~clsHookWindowMsg()
{
    SetMsgUnHook();
}

qintptr clsHookWindowMsg::SetMsgHook(QWidget *cHwnd)
{
    if (m_hooked || !cHwnd)
        return 0;
    m_window = cHwnd;
    cHwnd->installEventFilter(this);
    // A window that goes away is no longer hooked.
    connect(cHwnd, &QObject::destroyed, this, &clsHookWindowMsg::forgetWindow);
    m_hooked = true;
    return reinterpret_cast<qintptr>(cHwnd);
}

void clsHookWindowMsg::SetMsgUnHook()
{
    if (!m_hooked)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, &QObject::destroyed, this, &clsHookWindowMsg::forgetWindow);
    }
    m_window = nullptr;
    m_hooked = false;
}

qint32 clsHookWindowMsg::CallDefaultWindowProc(QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam)
{
    for (auto it = m_dispatching.rbegin(); it != m_dispatching.rend(); ++it) {
        if (cHwnd == m_window && it->message.message == Message && it->message.wParam == wParam
            && it->message.lParam == lParam) {
            it->passOn = true;
            return 0;
        }
    }
    auto event = kovra::input::eventForMessage(cHwnd, {Message, wParam, lParam});
    if (!event)
        return 0;
    // Our own filter lets this event through untouched: it is the default handling, not a new message.
    m_delivering = event.get();
    QCoreApplication::sendEvent(cHwnd, event.get());
    m_delivering = nullptr;
    return event->isAccepted() ? 1 : 0;
}

void clsHookWindowMsg::forgetWindow()
{
    m_window = nullptr;
    m_hooked = false;
}

bool clsHookWindowMsg::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_hooked || watched != m_window || event == m_delivering)
        return false;
    if (!isSignalConnected(QMetaMethod::fromSignal(&clsHookWindowMsg::GetWindowMessage)))
        return false;
    m_dispatching.push_back({kovra::input::windowMessageOf(*event), false});
    const auto message = m_dispatching.back().message;
    qint32 result = 0;
    emit GetWindowMessage(result, m_window, message.message, message.wParam, message.lParam);
    const bool passOn = m_dispatching.back().passOn;
    m_dispatching.pop_back();
    return !passOn;
}

} // namespace kovra
