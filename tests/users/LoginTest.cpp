#include "ProgramTestSupport.h"

#include "shell/FrmAbout.h"
#include "shell/FrmMDI.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "shop_file/SchemaVersion.h"
#include "users/FrmLogin.h"
#include "users/LoginProcedure.h"
#include "users/LoginThrottle.h"
#include "users/LoginUser.h"
#include "users/PasswordHash.h"
#include "users/UCUser.h"

#include "UTextbox.h"

#include "StartupPaths.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cmath>

namespace kovra {
namespace {

using test::u;

class LoginTest : public test::BackendProgramTest {
protected:
    void SetUp() override
    {
        BackendProgramTest::SetUp();
        if (IsSkipped())
            return;
        addUser(2, u("张三"), QStringLiteral("Pass2"), {72, 1, 25, 49});
        addUser(3, u("李四"), hashPassword(QStringLiteral("hashed")), {72});
        addUser(4, u("王五"), QStringLiteral("pw4"), {1});
        addUser(5, u("赵六"), QStringLiteral("pw5"));
        setPower(5, 72, false);
        addUser(7, u("孙七"), QString(), {72});
        ASSERT_TRUE(startProgram());
        login = program().loginScreen;
        ASSERT_TRUE(login);
        desktop.clearMessages();
        QApplication::setActiveWindow(login);
        ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    }

    // Types into a box as the operator does, ending with Enter.
    void typeInto(UTextbox *box, const QString &text, bool enter = true)
    {
        box->TB->setFocus();
        box->TB->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box->TB, Qt::Key_Delete);
        else
            QTest::keyClicks(box->TB, text);
        if (enter)
            QTest::keyClick(box->TB, Qt::Key_Return);
    }

    void logInWith(const QString &number, const QString &password)
    {
        typeInto(login->txtUserNum, number);
        typeInto(login->txtPassword, password);
    }

    bool mainWindowShown() const { return program().mainWindow && program().mainWindow->isVisible(); }

    QPointer<FrmLogin> login;
};

TEST_P(LoginTest, ScreenShowsItsControls)
{
    EXPECT_EQ(login->windowTitle(), u("Kovra进销存"));
    EXPECT_EQ(login->size(), QSize(576, 319));
    EXPECT_EQ(login->cmd_ok->text(), u("登入"));
    EXPECT_EQ(login->cmd_Cancel->text(), u("取消"));
    EXPECT_EQ(login->LabUserNum->text(), u("用户编号:"));
    EXPECT_EQ(login->LabPassword->text(), u("密        码:"));
    EXPECT_EQ(login->LabVersion->text(), QStringLiteral("Ver1.0.0"));
    EXPECT_EQ(login->txtPassword->PasswordChar(), QStringLiteral("*"));
    for (const char *name : {"txtUserNum", "txtPassword", "cmd_ok", "cmd_Cancel", "LabVersion"})
        EXPECT_NE(login->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The picture is taken from the program folder when there is one.
    EXPECT_TRUE(login->background().isNull());
}

// WCAG's contrast ratio between the caption's text and what lies around it, as painted.
double captionContrast(QWidget &screen, QLabel *caption)
{
    const QImage image = screen.grab(caption->geometry()).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double groundLight = luminance(ground);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double light = luminance(it.key());
        best = std::max(best, (std::max(light, groundLight) + 0.05) / (std::min(light, groundLight) + 0.05));
    }
    return best;
}

TEST_P(LoginTest, CaptionsAreReadableWithAndWithoutTheBackgroundPicture)
{
    for (const bool picture : {false, true}) {
        if (picture) {
            ASSERT_TRUE(QFile::copy(test::sourcePath(QStringLiteral("data/BackGround1.jpg")),
                programFolder() + QStringLiteral("/BackGround1.jpg")));
        }
        FrmLogin screen(*program().db);
        ASSERT_EQ(screen.background().isNull(), !picture);
        for (QLabel *caption : {screen.LabUserNum, screen.LabPassword, screen.LabVersion})
            EXPECT_GE(captionContrast(screen, caption), 4.5)
                << caption->objectName().toStdString() << (picture ? " on the picture" : " without the picture");
    }
}

TEST_P(LoginTest, EnterMovesToThePasswordAndThenLogsIn)
{
    typeInto(login->txtUserNum, QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), login->txtPassword->TB);
    EXPECT_EQ(login->txtUserNum->Text(), QStringLiteral("2"));
    EXPECT_FALSE(mainWindowShown());

    typeInto(login->txtPassword, QStringLiteral("Pass2"));
    ASSERT_TRUE(mainWindowShown());
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(login->txtUserNum->Text().isEmpty());
    EXPECT_TRUE(login->txtPassword->Text().isEmpty());
    EXPECT_EQ(program().mainWindow->windowTitle(), u("Kovra进销存   当前操作员:张三"));
    EXPECT_TRUE(program().mainWindow->isMaximized());
    EXPECT_EQ(LoginUser().OperatorNo, 2);
    EXPECT_EQ(LoginUser().OperatorName, u("张三"));
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(LoginUser().Powers[p], p == 72 || p == 1 || p == 25 || p == 49) << p;
}

// The main window works with what the start-up read and the operator who logged in.
TEST_P(LoginTest, LoginMakesTheContextOfTheScreens)
{
    writeSetting(QStringLiteral("About"), QStringLiteral("Contact1"), u("电话: 123"));
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    ASSERT_TRUE(mainWindowShown());
    const ShopContext &shop = program().shop;
    EXPECT_EQ(shop.user.OperatorName, u("张三"));
    EXPECT_EQ(&shop.connection(), program().connection.get());
    EXPECT_EQ(shop.db, program().db.get());
    EXPECT_FALSE(shop.ItemExtraMnemonicCols.list.isEmpty());
    const AboutInfo about = aboutInfo(shop, programFolder());
    EXPECT_EQ(about.contactLine1, u("电话: 123"));
    EXPECT_EQ(about.contactLine2, u("使用说明: 点击下面的\"帮助\"按钮"));
    EXPECT_EQ(about.shopPath, databasePath());
    EXPECT_EQ(about.schemaVersion, shop_file::CurrentSchemaVersion);
    // A server's daily dumps are kept in the user's data folder.
    EXPECT_EQ(about.backupFolder, onServer() ? userDataFolder() : programFolder());
}

TEST_P(LoginTest, EnterOnTheLoginButtonLogsIn)
{
    desktop.answers = {MsgAnswer::No};
    typeInto(login->txtUserNum, QStringLiteral("7"));
    login->cmd_ok->setFocus();
    QTest::keyClick(login->cmd_ok, Qt::Key_Return);
    EXPECT_TRUE(mainWindowShown());
    EXPECT_EQ(LoginUser().OperatorName, u("孙七"));
}

TEST_P(LoginTest, UserNumbersAreReadAsTheRulesSay)
{
    struct Case {
        const char *typed;
        const char *password;
        const char *message; // nullptr: logs in
        qint32 user;
    };
    const Case cases[] = {
        {"  2  ", "Pass2", nullptr, 2},
        {"7.4", "", nullptr, 7},
        {"abc", "x", "用户编号错误!", 0},
        {"12345678901", "x", "用户编号错误!", 0},
        {"2147483648", "x", "用户编号错误!", 0},
        {"", "", "用户编号错误!", 0},
        {"99", "x", "用户编号或密码错误!", 0},
    };
    for (const Case &c : cases) {
        resetProgram();
        LoginUser() = {};
        desktop.clearMessages();
        desktop.answers = {MsgAnswer::No};
        ASSERT_TRUE(Main());
        login = program().loginScreen;
        QApplication::setActiveWindow(login);
        logInWith(QString::fromUtf8(c.typed), QString::fromUtf8(c.password));
        if (c.message) {
            ASSERT_EQ(desktop.messages.size(), 1u) << c.typed;
            EXPECT_EQ(desktop.messages[0].text, u(c.message)) << c.typed;
            EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
            EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::Ok);
            EXPECT_FALSE(mainWindowShown()) << c.typed;
        } else {
            // A user without a password is offered to set one.
            EXPECT_EQ(desktop.messageTexts(),
                *c.password ? QStringList() : QStringList {u("当前用户尚未设置密码,是否现在设置?")})
                << c.typed;
            EXPECT_EQ(LoginUser().OperatorNo, c.user) << c.typed;
        }
    }
    EXPECT_EQ(userNumberFromText(QStringLiteral("6.5")), 6);
    EXPECT_EQ(userNumberFromText(QStringLiteral("7.5")), 8);
    EXPECT_EQ(userNumberFromText(QStringLiteral("-3")), -3);
    EXPECT_EQ(userNumberFromText(QStringLiteral("2147483647.4")), 2147483647);
}

TEST_P(LoginTest, RefusalKeepsThePasswordAndFocusesTheNumber)
{
    logInWith(QStringLiteral("   2 "), QStringLiteral("pass2"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("用户编号或密码错误!")});
    EXPECT_EQ(login->txtUserNum->Text(), QStringLiteral("2"));
    EXPECT_EQ(login->txtPassword->Text(), QStringLiteral("pass2"));
    EXPECT_EQ(QApplication::focusWidget(), login->txtUserNum->TB);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(LoginUser().OperatorNo, 0);
}

TEST_P(LoginTest, LoginPermissionIsNeededByAllButTheManager)
{
    const std::pair<const char *, const char *> refused[] = {{"4", "pw4"}, {"5", "pw5"}};
    for (const auto &[number, password] : refused) {
        desktop.clearMessages();
        logInWith(QString::fromLatin1(number), QString::fromLatin1(password));
        EXPECT_EQ(desktop.messageTexts(), QStringList {u("用户编号或密码错误!")}) << number;
        EXPECT_FALSE(mainWindowShown());
    }
    // The manager needs no permission row and holds every permission.
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::No};
    logInWith(QStringLiteral("1"), QString());
    ASSERT_TRUE(mainWindowShown());
    EXPECT_FALSE(LoginUser().Powers[0]);
    for (int p = 1; p <= 100; ++p)
        EXPECT_TRUE(LoginUser().Powers[p]) << p;
    EXPECT_TRUE(program().mainWindow->menuEntry(menu::About)->isEnabled());
}

TEST_P(LoginTest, PermissionRowsOutsideOneToHundredAreIgnored)
{
    auto db = openShop();
    db->execute(u("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (6, '周八', 'pw6')"));
    for (const auto &[power, granted] : {std::pair {72, -1}, {0, -1}, {101, -1}, {250, -1}, {73, -1}, {49, 0}})
        db->execute(u("INSERT INTO 用户权限设置表 (用户编号, 权限编号, 权限值) VALUES (6, ?, ?)"), {power, granted});
    db.reset();
    logInWith(QStringLiteral("6"), QStringLiteral("pw6"));
    ASSERT_TRUE(mainWindowShown()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(LoginUser().Powers[p], p == 72 || p == 73) << p;
}

// The program lives while a screen is open: the hidden login screen does not keep it alive, and
// only a Yes to the question ends it.
TEST_P(LoginTest, ClosingTheMainWindowEndsTheProgramOnlyAfterYes)
{
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    ASSERT_TRUE(mainWindowShown());
    desktop.clearMessages();
    QTimer::singleShot(0, [&] {
        desktop.answers = {MsgAnswer::No};
        EXPECT_FALSE(program().mainWindow->close());
        EXPECT_TRUE(mainWindowShown());
        desktop.answers = {MsgAnswer::Yes};
        program().mainWindow->close();
    });
    // Only a program that failed to end meets this.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(desktop.messageTexts(), QStringList({u("确认要退出系统吗?"), u("确认要退出系统吗?")}));
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
}

TEST_P(LoginTest, PlainPasswordIsReplacedByItsHashAndStillWorks)
{
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    ASSERT_TRUE(mainWindowShown());
    const QString stored = readText(u("select 密码 from 用户信息表 where 用户编号=2"));
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(passwordMatches(QStringLiteral("Pass2"), stored));

    resetProgram();
    LoginUser() = {};
    ASSERT_TRUE(Main());
    login = program().loginScreen;
    QApplication::setActiveWindow(login);
    logInWith(QStringLiteral("2"), QStringLiteral("pass2"));
    EXPECT_EQ(desktop.messageTexts().last(), u("用户编号或密码错误!"));
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    EXPECT_TRUE(mainWindowShown());
    EXPECT_EQ(readText(u("select 密码 from 用户信息表 where 用户编号=2")), stored);
}

// Whether a user number exists must not show in the time a refusal takes: every refusal of a
// typed password runs one verification with the parameters of the stored hashes.
TEST_P(LoginTest, AMissingUserRunsTheVerificationOfAWrongPassword)
{
    const QString made = hashPassword(QStringLiteral("x"));
    const QString parameters = made.left(made.lastIndexOf(u'$', made.lastIndexOf(u'$') - 1) + 1);
    QStringList verified;
    setPasswordVerificationObserver([&](const QString &hash) { verified << hash; });
    struct ObserverRemoved {
        ~ObserverRemoved() { setPasswordVerificationObserver({}); }
    } removed;
    const std::pair<const char *, const char *> cases[] = {
        {"3", "wrong"}, // a hashed password
        {"2", "wrong"}, // hashed at start-up
        {"99", "wrong"}, // no such user
        {"99", ""},
    };
    for (const auto &[number, password] : cases) {
        verified.clear();
        LoginUserRecord user;
        EXPECT_EQ(checkLogin(*program().db, QString::fromUtf8(number), QString::fromUtf8(password), user),
            LoginResult::Refused);
        ASSERT_EQ(verified.size(), 1) << number;
        EXPECT_TRUE(verified[0].startsWith(parameters)) << verified[0].toStdString();
    }
    verified.clear();
    logInWith(QStringLiteral("98"), QStringLiteral("Pass2"));
    EXPECT_EQ(verified, QStringList {dummyPasswordHash()});
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("用户编号或密码错误!")});
}

TEST_P(LoginTest, HashedPasswordLogsIn)
{
    logInWith(QStringLiteral("3"), QStringLiteral("Hashed"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("用户编号或密码错误!")});
    logInWith(QStringLiteral("3"), QStringLiteral("hashed"));
    EXPECT_TRUE(mainWindowShown());
    EXPECT_EQ(LoginUser().OperatorName, u("李四"));
}

TEST_P(LoginTest, FailingQueryIsReportedAndRefusesTheLogin)
{
    auto db = openShop();
    db->execute(u("DROP TABLE 用户权限设置表"));
    db.reset();
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QStringLiteral("GetDBByOpenstr")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(desktop.messages[1].text, u("用户编号或密码错误!"));
    EXPECT_FALSE(mainWindowShown());
    // The manager's login does not read the permission table.
    desktop.answers = {MsgAnswer::No};
    logInWith(QStringLiteral("1"), QString());
    EXPECT_TRUE(mainWindowShown());
}

TEST_P(LoginTest, EscLeavesTheProgram)
{
    login->txtUserNum->TB->setFocus();
    QTest::keyClick(login->txtUserNum->TB, Qt::Key_Escape);
    EXPECT_FALSE(login->isVisible());
    EXPECT_FALSE(mainWindowShown());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_P(LoginTest, CancelAndTheCloseBoxLeaveTheProgram)
{
    QWidget other;
    other.setAttribute(Qt::WA_QuitOnClose, false);
    other.show();
    QTest::mouseClick(login->cmd_Cancel, Qt::LeftButton);
    EXPECT_FALSE(login->isVisible());
    EXPECT_FALSE(other.isVisible());

    login->show();
    other.show();
    EXPECT_TRUE(login->close());
    EXPECT_FALSE(other.isVisible());
}

TEST(LoginDelay, GrowsBySecondsAfterThreeWrongTriesUpToTheLimit)
{
    const std::pair<int, int> cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {10, 8}, {32, 30}, {1000, 30}};
    for (const auto &[failures, seconds] : cases)
        EXPECT_EQ(loginDelaySeconds(failures), seconds) << failures;
}

// Time comes from the recording platform's clock: nothing waits. The delay holds for user numbers
// that exist and those that do not, holds for a login screen made anew, and a login clears it.
TEST_P(LoginTest, WrongPasswordsDelayTheNextTryAcrossANewLoginScreen)
{
    const QString wrong = u("用户编号或密码错误!");
    logInWith(QStringLiteral("2"), QStringLiteral("x1"));
    logInWith(QStringLiteral("99"), QStringLiteral("x2"));
    logInWith(QStringLiteral("3"), QStringLiteral("x3"));
    EXPECT_EQ(desktop.messageTexts(), (QStringList {wrong, wrong, wrong}));

    // The fourth try waits a second, and is not checked before: the right password is refused too.
    desktop.clearMessages();
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("登入失败次数过多,请等待1秒后再试!")});
    EXPECT_FALSE(mainWindowShown());
    desktop.fixedNow = desktop.fixedNow.addMSecs(999);
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    EXPECT_EQ(desktop.messageTexts().last(), u("登入失败次数过多,请等待1秒后再试!"));
    desktop.fixedNow = desktop.fixedNow.addMSecs(1);
    logInWith(QStringLiteral("2"), QStringLiteral("x4"));
    EXPECT_EQ(desktop.messageTexts().last(), wrong);

    // A new start of the program and its login screen knows the count: the fifth try waits 2 s.
    resetProgram();
    ASSERT_TRUE(startProgram());
    login = program().loginScreen;
    desktop.clearMessages();
    desktop.fixedNow = desktop.fixedNow.addSecs(1);
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("登入失败次数过多,请等待1秒后再试!")});
    desktop.fixedNow = desktop.fixedNow.addSecs(1);
    desktop.clearMessages();
    logInWith(QStringLiteral("2"), QStringLiteral("Pass2"));
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(mainWindowShown());

    // The login cleared the count: three wrong tries again before any wait.
    resetProgram();
    ASSERT_TRUE(startProgram());
    login = program().loginScreen;
    desktop.clearMessages();
    for (int i = 0; i < 3; ++i)
        logInWith(QStringLiteral("2"), QStringLiteral("wrong"));
    EXPECT_EQ(desktop.messageTexts(), (QStringList {wrong, wrong, wrong}));
}

TEST_P(LoginTest, OperatorLabelShowsAUserByNumber)
{
    UCUser label(*program().db);
    label.setUserID(2);
    EXPECT_EQ(label.UserID(), 2);
    EXPECT_EQ(label.UserName(), u("张三"));
    EXPECT_EQ(label.size(), label.LabUserName->size());
    // No such user: nothing changes.
    label.setUserID(42);
    EXPECT_EQ(label.UserID(), 2);
    EXPECT_EQ(label.UserName(), u("张三"));
    label.setUserID(0);
    EXPECT_EQ(label.UserID(), 0);
    EXPECT_TRUE(label.UserName().isEmpty());
    EXPECT_TRUE(desktop.messages.empty());
}

KOVRA_ON_BOTH_BACKENDS(LoginTest);

} // namespace
} // namespace kovra
