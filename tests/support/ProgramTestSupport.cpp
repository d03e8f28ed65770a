#include "ProgramTestSupport.h"

#include "shell/FrmMDI.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "shop_file/SchemaVersion.h"
#include "users/FrmLogin.h"
#include "users/LoginUser.h"

#include "UTextbox.h"
#include "cIniFile.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <utility>

namespace kovra::test {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

ProgramTest::ProgramTest(Backend backend)
    : m_backend(backend)
    , shop(backend == Backend::Server && testServerConnectionString().isEmpty() ? Backend::File : backend)
{
    resetProgram();
    LoginUser() = {};
    desktop.folder = shop.folder();
    shop->execute(QStringLiteral("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (1, '管理员', '')"));
    // A shop of this release: an older one is upgraded at the start, behind a copy of the day.
    if (shop.backend() == Backend::File) {
        shop->execute(QStringLiteral("PRAGMA user_version = %1").arg(shop_file::CurrentSchemaVersion));
        return;
    }
    shop->execute(QStringLiteral("COMMENT ON TABLE 流水清单 IS '%1'").arg(shop_file::CurrentSchemaVersion));
    shop->execute(
        QStringLiteral("INSERT INTO 压缩记录 (上次压缩日期) VALUES (?)"), {QDateTime(desktop.today(), QTime(0, 0))});
    writeSetting(QStringLiteral("Main"), QStringLiteral("Server"), shop.serverConnectionString());
}

ProgramTest::~ProgramTest()
{
    resetProgram();
    LoginUser() = {};
}

void ProgramTest::addUser(
    qint32 number, const QString &name, const QString &storedPassword, std::initializer_list<int> powers)
{
    shop->execute(QStringLiteral("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (?, ?, ?)"),
        {number, name, storedPassword});
    for (int power : powers)
        setPower(number, power, true);
}

void ProgramTest::setPower(qint32 user, int power, bool granted)
{
    shop->execute(QStringLiteral("DELETE FROM 用户权限设置表 WHERE 用户编号=? AND 权限编号=?"), {user, power});
    shop->execute(QStringLiteral("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (?, ?, ?)"),
        {user, power, granted ? -1 : 0});
}

QString ProgramTest::readText(const QString &sql, const QVariantList &params) const
{
    auto db = openShop();
    auto rs = db->openRecordset(sql, params);
    return rs->EOF() ? QString() : rs->text(0);
}

void ProgramTest::writeSetting(const QString &section, const QString &key, const QString &value) const
{
    cIniFile ini;
    ini.INIFile = shop.folder() + QStringLiteral("/Setting.ini");
    ini.WriteFile(section, key, value);
}

bool ProgramTest::startProgram()
{
    releaseShop();
    return Main();
}

bool ProgramTest::logIn(const QString &number, const QString &password)
{
    if (program().mainWindow) {
        resetProgram();
        LoginUser() = {};
        if (!Main())
            return false;
    }
    FrmLogin *login = program().loginScreen;
    QApplication::setActiveWindow(login);
    for (auto [box, text] : {std::pair {login->txtUserNum, number}, {login->txtPassword, password}}) {
        box->TB->setFocus();
        box->TB->selectAll();
        QTest::keyClick(box->TB, Qt::Key_Delete);
        QTest::keyClicks(box->TB, text);
        QTest::keyClick(box->TB, Qt::Key_Return);
    }
    return program().mainWindow && program().mainWindow->isVisible();
}

} // namespace kovra::test
