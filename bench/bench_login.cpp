// A refused login against the user table: a wrong password and a user number that no user has.
// The two figures stand side by side and must be alike, or the delay tells which numbers exist.
//
//   BM_LoginWrongPassword   user 2 exists, its password is a salted hash, the typed one is wrong
//   BM_LoginMissingUser     user 99 does not exist (verified against the fixed dummy hash)

#include "users/LoginProcedure.h"
#include "users/PasswordHash.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kovra;

namespace {

struct UserTable {
    UserTable()
    {
        const QString path = dir.filePath(QStringLiteral("users.mdb"));
        createDatabase(path,
            QStringLiteral("CREATE TABLE 用户信息表 (用户编号 LONG PRIMARY KEY, 用户姓名 TEXT, 密码 TEXT);"
                           "CREATE TABLE 用户权限设置表 (用户编号 LONG, 权限编号 LONG, 权限值 YESNO);"));
        connection = openDatabase(path);
        connection->execute(QStringLiteral("INSERT INTO 用户信息表 VALUES (2, '张三', ?)"),
            {hashPassword(QStringLiteral("the right one"))});
        connection->execute(QStringLiteral("INSERT INTO 用户权限设置表 VALUES (2, 72, -1)"));
        pub.setCdb(connection.get());
    }
    ~UserTable() { pub.setCdb(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    CPublic pub;
};

UserTable &users()
{
    static UserTable table;
    return table;
}

void refuse(benchmark::State &state, const QString &number)
{
    users();
    ClsDBFunction db;
    for (auto _ : state) {
        LoginUserRecord user;
        if (checkLogin(db, number, QStringLiteral("a wrong one"), user) != LoginResult::Refused)
            state.SkipWithError("the login was not refused");
    }
}

void BM_LoginWrongPassword(benchmark::State &state)
{
    refuse(state, QStringLiteral("2"));
}
BENCHMARK(BM_LoginWrongPassword)->Unit(benchmark::kMillisecond);

void BM_LoginMissingUser(benchmark::State &state)
{
    refuse(state, QStringLiteral("99"));
}
BENCHMARK(BM_LoginMissingUser)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
