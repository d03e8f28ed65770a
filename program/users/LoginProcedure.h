#pragma once

// Checking a user number and password against the user table, and filling the operator record.

#include "LoginUser.h"

#include <QString>

#include <optional>

namespace kovra {

class ClsDBFunction;
class Connection;

inline const QString BadUserNumberText = QStringLiteral("用户编号错误!");
inline const QString BadLoginText = QStringLiteral("用户编号或密码错误!");
inline constexpr int LoginPermission = 72;

// The user number a typed text stands for: a numeric text rounded (half to even) to a whole
// number that fits in 32 bits; nothing otherwise.
std::optional<qint32> userNumberFromText(const QString &text);

enum class LoginResult { Success, BadUserNumber, Refused };

// Steps 2 to 7.2 of logging in with an already trimmed user number: on success `user` holds the
// operator, and a password that was still stored in the clear has been replaced by its hash.
// Shows no message.
// A user number that no user has costs the same verification as a wrong password.
LoginResult checkLogin(
    ClsDBFunction &db, const QString &userNumberText, const QString &password, LoginUserRecord &user);

// Replaces every password of "用户信息表" that is still stored in the clear by its hash, in one
// transaction; an empty password stays empty. Returns the number replaced; throws when they
// cannot be stored (a read-only database), leaving every value as it was.
int hashStoredPlainPasswords(Connection &connection);

} // namespace kovra
