#pragma once

// Setting and changing passwords: an operator changes his own (knowing the current one), the
// manager sets anyone's. Only the salted hash is stored; no password reaches a message or a log.

#include <QString>

namespace kovra {

class ClsDBFunction;

inline const QString ChangePasswordTitle = QStringLiteral("修改密码");
inline const QString SetPasswordTitle = QStringLiteral("设置密码");
inline const QString WrongCurrentPasswordText = QStringLiteral("原密码错误!");
inline const QString NewPasswordsDifferText = QStringLiteral("两次输入的新密码不一致!");
inline const QString EmptyNewPasswordText = QStringLiteral("新密码不能为空!");
inline const QString PasswordChangedText = QStringLiteral("密码已修改!");
inline const QString OnlyManagerSetsPasswordsText = QStringLiteral("只有管理员可以设置密码!");
inline const QString NoPasswordYetText = QStringLiteral("当前用户尚未设置密码,是否现在设置?");

namespace sql {
inline const QString UserPassword = QStringLiteral("Select 密码 From 用户信息表 Where 用户编号   = ");
} // namespace sql

class PasswordChange {
public:
    PasswordChange(ClsDBFunction &db, qint32 user);

    qint32 user() const { return m_user; }

    // The operator's own password: the current one must match what is stored. Returns 0 when the
    // new one is stored ("密码已修改!" shown), -1 after a refusal or a failure the helper reported.
    int changeOwn(const QString &current, const QString &newPassword, const QString &repeated);
    // The manager's setting of the user's password, without the old one; returns as changeOwn.
    int setNew(const QString &newPassword, const QString &repeated);

    // Whether the user logs in with the empty password (a user who never set one).
    bool hasNoPassword();

private:
    int store(const QString &newPassword, const QString &repeated);

    ClsDBFunction &m_db;
    qint32 m_user;
};

} // namespace kovra
