#pragma once

// Wrong passwords slow the next try down: after three in a row, each further try waits one second
// more than the one before, up to a limit. The count lives in the settings file, so that starting
// the login screen (or the program) anew does not start it again; a login that succeeds clears it.

#include <QDateTime>
#include <QString>

namespace kovra {

class cIniFile;

inline constexpr int FreeLoginTries = 3;
inline constexpr int MaxLoginDelaySeconds = 30;

inline const QString LoginSection = QStringLiteral("Login");
inline const QString LoginFailuresKey = QStringLiteral("Failures");
inline const QString LoginLastFailureKey = QStringLiteral("LastFailure");

// "登入失败次数过多,请等待" + seconds + "秒后再试!"
QString loginWaitText(int seconds);

// The wait before the next try after `failures` wrong tries in a row: none before the third, then
// one second for the fourth try, two for the fifth, and so on up to MaxLoginDelaySeconds.
int loginDelaySeconds(int failures);

class LoginThrottle {
public:
    // `settings` may be null: the count then lasts as long as the object. A count stored without a
    // readable time makes the next try wait nothing, but still counts on.
    explicit LoginThrottle(cIniFile *settings);

    int failures() const { return m_failures; }
    // Seconds still to wait at `now` before the next try; 0 when a try may be made. A clock set
    // back before the last failure waits the whole delay again, never longer.
    int secondsToWait(const QDateTime &now) const;
    void recordFailure(const QDateTime &now);
    void recordSuccess();

private:
    void store();

    cIniFile *m_settings;
    int m_failures = 0;
    QDateTime m_lastFailure;
};

} // namespace kovra
