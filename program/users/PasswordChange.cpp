#include "PasswordChange.h"

#include "PasswordHash.h"

#include "ClsDBFunction.h"
#include "Platform.h"

namespace kovra {

PasswordChange::PasswordChange(ClsDBFunction &db, qint32 user)
    : m_db(db)
    , m_user(user)
{
}

int PasswordChange::changeOwn(const QString &current, const QString &newPassword, const QString &repeated)
{
    QString stored;
    if (m_db.GetDBByOpenstr(sql::UserPassword + QString::number(m_user), stored) == -1)
        return -1;
    if (!passwordMatches(current, stored)) {
        platform().messageBox(WrongCurrentPasswordText, MsgButtons::Ok, MsgIcon::Critical);
        return -1;
    }
    return store(newPassword, repeated);
}

int PasswordChange::setNew(const QString &newPassword, const QString &repeated)
{
    return store(newPassword, repeated);
}

bool PasswordChange::hasNoPassword()
{
    QString stored;
    // A login with the empty password may already have replaced it by its hash.
    return m_db.GetDBByOpenstr(sql::UserPassword + QString::number(m_user), stored) >= 0
        && (stored.isEmpty() || passwordMatches(QString(), stored));
}

int PasswordChange::store(const QString &newPassword, const QString &repeated)
{
    if (newPassword.isEmpty()) {
        platform().messageBox(EmptyNewPasswordText, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    if (newPassword != repeated) {
        platform().messageBox(NewPasswordsDifferText, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    // The helper's report of a failure names the query, never the value written.
    if (m_db.SetDBByOpenstr(sql::UserPassword + QString::number(m_user), hashPassword(newPassword)) == -1)
        return -1;
    platform().messageBox(PasswordChangedText, MsgButtons::Ok, MsgIcon::Information);
    return 0;
}

} // namespace kovra
