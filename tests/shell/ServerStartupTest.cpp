// The start-up of a counter whose Setting.ini names a shop on the database server: the refusals of
// the setting, the day's maintenance and backup in the user's data folder, and the login there.
#include "shell/DailyCompaction.h"
#include "shell/FrmMDI.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "shell/ServerShop.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"
#include "users/FrmLogin.h"
#include "users/LoginUser.h"

#include "Engine.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"
#include "UTextbox.h"
#include "cIniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

// A program folder with its Setting.ini, a data folder of its own, and a shop in a database of its
// own on the test server (the day's pg_dump takes a whole database).
class ServerStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgram();
        LoginUser() = {};
        desktop.folder = programDir.path();
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        if (testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
        name = QStringLiteral("kovra_start_%1_%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::global()->generate(), 0, 36);
        openServerDatabase(testServerConnectionString())->execute(QStringLiteral("CREATE DATABASE ") + name);
        shop = testServerConnectionString() + QStringLiteral(" dbname=") + name;
        auto db = openServerDatabase(shop);
        shop_file::createServerShop(*db);
        db->execute(QStringLiteral("DELETE FROM 用户信息表 WHERE 用户编号=1"));
        db->execute(QStringLiteral("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (1, '管理员', '')"));
        writeSetting(QStringLiteral("Main"), ServerKey, shop);
        program().askServerPassword = [this](ServerPasswordLogic &) {
            ++asked;
            return std::optional<QString>();
        };
    }
    void TearDown() override
    {
        resetProgram();
        LoginUser() = {};
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        if (!name.isEmpty())
            openServerDatabase(testServerConnectionString())
                ->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
    }
    void writeSetting(const QString &section, const QString &key, const QString &value) const
    {
        cIniFile ini;
        ini.INIFile = programDir.filePath(QStringLiteral("Setting.ini"));
        ini.WriteFile(section, key, value);
    }
    // A new start of the program, as the next day's or the next counter's.
    bool restart()
    {
        auto ask = program().askServerPassword;
        resetProgram();
        program().askServerPassword = ask;
        return Main();
    }
    QString read(const QString &sql) const
    {
        const auto rows = openServerDatabase(shop)->readTexts(sql).rows;
        return rows.isEmpty() ? QString() : rows.first().value(0);
    }
    QString backupOf(const QDate &day) const
    {
        return compactionBackupPath(serverBackupBase(userDataFolder(), shop), day);
    }
    QStringList backups() const
    {
        return QDir(userDataFolder()).entryList({name + QStringLiteral(".pgdump*")}, QDir::Files, QDir::Name);
    }
    bool loginShown() const { return program().loginScreen && program().loginScreen->isVisible(); }

    ScopedRecordingPlatform desktop;
    QTemporaryDir programDir, dataHome;
    QString name, shop;
    int asked = 0;

private:
    QByteArray m_savedDataHome;
};

TEST_F(ServerStartup, MaintainsOnceADayKeepsTheDumpAndPrunesAsForAFile)
{
    writeSetting(QStringLiteral("Backup"), QStringLiteral("Keep"), QStringLiteral("2"));
    ASSERT_TRUE(Main()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(loginShown());
    EXPECT_EQ(asked, 0); // the server took the connection without a password
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(read(QStringLiteral("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-15"));
    EXPECT_EQ(backups(), QStringList {QFileInfo(backupOf(desktop.today())).fileName()});
    EXPECT_TRUE(program().SQLPath.contains(QStringLiteral("dbname=") + name)) << program().SQLPath.toStdString();

    // The same day again: no second backup.
    ASSERT_TRUE(QFile::remove(backupOf(desktop.today())));
    ASSERT_TRUE(restart());
    EXPECT_EQ(backups(), QStringList());

    // Three more days: two dumps are kept.
    for (int day = 1; day <= 3; ++day) {
        desktop.fixedNow = desktop.fixedNow.addDays(1);
        ASSERT_TRUE(restart());
    }
    EXPECT_EQ(backups(),
        (QStringList {QFileInfo(backupOf(desktop.today().addDays(-1))).fileName(),
            QFileInfo(backupOf(desktop.today())).fileName()}));
    EXPECT_EQ(read(QStringLiteral("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-18"));
}

TEST_F(ServerStartup, TheOperatorLogsInAndTheMainWindowWorksOnTheServer)
{
    ASSERT_TRUE(Main());
    FrmLogin *login = program().loginScreen;
    ASSERT_TRUE(login);
    QApplication::setActiveWindow(login);
    desktop.answers = {MsgAnswer::No}; // not now to setting a password
    for (auto [box, text] : {std::pair {login->txtUserNum, QStringLiteral("1")}, {login->txtPassword, QString()}}) {
        box->TB->setFocus();
        QTest::keyClicks(box->TB, text);
        QTest::keyClick(box->TB, Qt::Key_Return);
    }
    ASSERT_TRUE(program().mainWindow && program().mainWindow->isVisible())
        << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(LoginUser().OperatorNo, 1);
}

// An older shop is brought up to date behind the day's dump, but never under another counter.
TEST_F(ServerStartup, AnOlderShopIsUpgradedOnlyWhileNoOtherCounterHasItOpen)
{
    const QString older = QString::number(shop_file::CurrentSchemaVersion - 1);
    const QString version = QStringLiteral("select obj_description(to_regclass('流水清单'), 'pg_class')");
    openServerDatabase(shop)->execute(QStringLiteral("COMMENT ON TABLE 流水清单 IS '%1'").arg(older));
    {
        auto otherCounter = openServerDatabase(shop);
        ASSERT_TRUE(tryServerLock(*otherCounter, ServerInUseLock, true));
        EXPECT_FALSE(Main());
        EXPECT_EQ(desktop.messageTexts(), QStringList {MsgServerInUse});
        EXPECT_FALSE(loginShown());
        EXPECT_EQ(read(version), older);
    }
    desktop.clearMessages();
    ASSERT_TRUE(restart()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(read(version), QString::number(shop_file::CurrentSchemaVersion));
    EXPECT_TRUE(QFileInfo::exists(backupOf(desktop.today())));
}

TEST_F(ServerStartup, AStringWithAPasswordOrAServerThatCannotBeReachedEndsTheStart)
{
    struct Case {
        QString setting;
        QString messageStart;
    };
    for (const Case &c : {Case {shop + QStringLiteral(" password=secret"), MsgServerHoldsPassword},
             Case {QStringLiteral("host='unclosed"), MsgServerMalformed},
             Case {QStringLiteral("host=/nonexistent/socket dbname=x"), MsgServerUnreachable}}) {
        desktop.clearMessages();
        writeSetting(QStringLiteral("Main"), ServerKey, c.setting);
        resetProgram();
        EXPECT_FALSE(Main()) << c.setting.toStdString();
        EXPECT_FALSE(loginShown());
        ASSERT_EQ(desktop.messageTexts().size(), 1) << c.setting.toStdString();
        EXPECT_TRUE(desktop.messageTexts().first().startsWith(c.messageStart))
            << desktop.messageTexts().first().toStdString();
        // Nothing of the password reaches a message.
        EXPECT_FALSE(desktop.messageTexts().first().contains(QStringLiteral("secret")));
    }
}

} // namespace
