#include "LoginProcedure.h"

#include "PasswordHash.h"

#include "ClsDBFunction.h"
#include "Currency.h"
#include "Engine.h"
#include "TextRules.h"

#include <QtDebug>

#include <limits>
#include <vector>

namespace kovra {

namespace {

QString userSql(const char *prefix, qint32 n)
{
    return QString::fromUtf8(prefix) + QString::number(n);
}

std::int64_t roundHalfToEven(std::int64_t units)
{
    const std::int64_t scale = Currency::Scale;
    std::int64_t whole = units / scale;
    std::int64_t rest = units % scale;
    if (rest < 0) {
        rest += scale;
        --whole;
    }
    if (rest * 2 > scale || (rest * 2 == scale && whole % 2 != 0))
        ++whole;
    return whole;
}

// A plain stored password becomes its hash once it has been typed correctly. A failure to store
// the hash is not a failure of the login: the plain value keeps working.
void upgradeStoredPassword(ClsDBFunction &db, qint32 n, const QString &password)
{
    try {
        db.SetDBByOpenstr(userSql("Select 密码 From 用户信息表 Where 用户编号   = ", n), hashPassword(password));
    } catch (const std::exception &e) {
        qWarning().noquote() << "the password of user" << n << "stays unhashed:" << e.what();
    }
}

} // namespace

std::optional<qint32> userNumberFromText(const QString &text)
{
    if (!IsStringNumeric(text))
        return std::nullopt;
    const auto amount = Currency::parse(text);
    if (!amount)
        return std::nullopt;
    const std::int64_t whole = roundHalfToEven(amount->units());
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(whole);
}

LoginResult checkLogin(ClsDBFunction &db, const QString &userNumberText, const QString &password, LoginUserRecord &user)
{
    const auto number = userNumberFromText(userNumberText);
    if (!number)
        return LoginResult::BadUserNumber;
    const qint32 n = *number;

    QString stored;
    if (db.GetDBByOpenstr(userSql("Select 密码 From 用户信息表 Where 用户编号   = ", n), stored) == -1) {
        // As long as a wrong password takes: the delay must not tell which user numbers exist.
        passwordMatches(password, dummyPasswordHash());
        return LoginResult::Refused;
    }
    if (!passwordMatches(password, stored))
        return LoginResult::Refused;

    if (n != ManagerUserNo) {
        QString mayLogIn;
        if (db.GetDBByOpenstr(
                userSql("Select 权限值 From 用户权限设置表 Where 权限编号 =72 and 用户编号   = ", n), mayLogIn)
                == -1
            || mayLogIn != QStringLiteral("True"))
            return LoginResult::Refused;
    }

    if (!isPasswordHash(stored))
        upgradeStoredPassword(db, n, password);

    user.OperatorNo = n;
    QString name;
    db.GetDBByOpenstr(userSql("Select 用户姓名 From 用户信息表 Where 用户编号 = ", n), name);
    user.OperatorName = name;

    user.Powers.fill(false);
    if (n == ManagerUserNo) {
        for (int i = FirstPermission; i <= LastPermission; ++i)
            user.Powers[i] = true;
    } else {
        ClsDBFunction::TextTable rows;
        long ii = -1;
        long jj = -1;
        if (db.GetDBByOpenstr3(userSql("Select 权限编号,权限值 From 用户权限设置表 where 用户编号=", n), rows, ii, jj)
                == 0
            && jj >= 1) {
            for (long r = 0; r <= ii; ++r) {
                bool numeric = false;
                const int power = rows[r][0].toInt(&numeric);
                if (numeric && power >= FirstPermission && power <= LastPermission)
                    user.Powers[power] = rows[r][1] == QStringLiteral("True");
            }
        }
    }
    return LoginResult::Success;
}

int hashStoredPlainPasswords(Connection &connection)
{
    auto rs = connection.openRecordset(QStringLiteral("Select 用户编号, 密码 From 用户信息表"));
    std::vector<std::pair<QVariant, QString>> plain;
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString stored = rs->text(1);
        if (!stored.isEmpty() && !isPasswordHash(stored))
            plain.emplace_back(rs->value(0), stored);
    }
    rs->Close();
    if (plain.empty())
        return 0;
    Transaction transaction(connection);
    for (const auto &[user, stored] : plain)
        connection.execute(QStringLiteral("UPDATE 用户信息表 SET 密码 = ? WHERE 用户编号 = ? AND 密码 = ?"),
            {hashPassword(stored), user, stored});
    transaction.commit();
    return static_cast<int>(plain.size());
}

} // namespace kovra
