#include "LoginThrottle.h"

#include "cIniFile.h"

#include <QtDebug>

#include <algorithm>

namespace kovra {

namespace {

const QString StoredTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QString loginWaitText(int seconds)
{
    return QStringLiteral("登入失败次数过多,请等待%1秒后再试!").arg(seconds);
}

int loginDelaySeconds(int failures)
{
    if (failures < FreeLoginTries)
        return 0;
    return std::min(failures - FreeLoginTries + 1, MaxLoginDelaySeconds);
}

LoginThrottle::LoginThrottle(cIniFile *settings)
    : m_settings(settings)
{
    if (!m_settings)
        return;
    bool numeric = false;
    const int stored = m_settings->GetFile(LoginSection, LoginFailuresKey).toInt(&numeric);
    m_failures = numeric ? std::max(0, stored) : 0;
    m_lastFailure = QDateTime::fromString(m_settings->GetFile(LoginSection, LoginLastFailureKey), StoredTimeFormat);
}

int LoginThrottle::secondsToWait(const QDateTime &now) const
{
    const int delay = loginDelaySeconds(m_failures);
    if (delay == 0 || !m_lastFailure.isValid())
        return 0;
    const qint64 passed = std::max<qint64>(0, m_lastFailure.secsTo(now));
    return int(std::max<qint64>(0, delay - passed));
}

void LoginThrottle::recordFailure(const QDateTime &now)
{
    m_failures = std::min(m_failures + 1, FreeLoginTries + MaxLoginDelaySeconds); // the delay's limit is reached
    m_lastFailure = now;
    store();
}

void LoginThrottle::recordSuccess()
{
    if (m_failures == 0)
        return;
    m_failures = 0;
    m_lastFailure = QDateTime();
    store();
}

void LoginThrottle::store()
{
    if (!m_settings)
        return;
    const bool stored = m_settings->WriteFile(LoginSection, LoginFailuresKey, QString::number(m_failures))
        && m_settings->WriteFile(LoginSection, LoginLastFailureKey,
            m_lastFailure.isValid() ? m_lastFailure.toString(StoredTimeFormat) : QString());
    // The count still holds in this process; only a new start would not know it.
    if (!stored)
        qWarning().noquote() << "the count of wrong passwords could not be stored in" << m_settings->INIFile;
}

} // namespace kovra
