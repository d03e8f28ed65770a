#include "ProgramTestSupport.h"

#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"

#include "Engine.h"
#include "StartupPaths.h"
#include "cIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kovra {
namespace {

using test::u;

mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

// An installed copy: its program folder is read-only, and the user's data folder is a new one.
class DataFolderTest : public test::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installed.isValid() && home.isValid());
        desktop.folder = installed.path();
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }
    void makeReadOnly(const QString &folder)
    {
        ASSERT_TRUE(QFile::setPermissions(folder,
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::ExeOther));
    }
    QString userShop() const { return home.path() + QStringLiteral("/Kovra/kovraDB.mdb"); }
    bool loginShown() const { return program().loginScreen && program().loginScreen->isVisible(); }

    QTemporaryDir installed;
    QTemporaryDir home;

private:
    QByteArray m_savedDataHome;
};

TEST_F(DataFolderTest, AnInstalledProgramMakesTheUsersShopOnceAndOpensIt)
{
    makeReadOnly(installed.path());
    ASSERT_TRUE(startProgram());
    ASSERT_EQ(desktop.messages.size(), 1u) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(desktop.messages[0].text, u("已新建信息库文件:") + userShop());
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(program().SQLPath, userShop());
    EXPECT_EQ(program().settingsFile->INIFile, home.path() + QStringLiteral("/Kovra/Setting.ini"));
    EXPECT_TRUE(loginShown());
    auto shop = openDatabase(userShop());
    EXPECT_EQ(shop->openRecordset(u("select 用户姓名 from 用户信息表 where 用户编号=1"))->text(0), u("管理员"));
    shop->close();
    EXPECT_EQ(QDir(installed.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Another account on the PC reads none of it: the folder, the shop and the day's copy that the
    // first start's compaction made are the owner's alone.
    EXPECT_EQ(modeOf(home.path() + QStringLiteral("/Kovra")), mode_t(0700));
    EXPECT_EQ(modeOf(userShop()), mode_t(0600));
    EXPECT_EQ(modeOf(userShop() + desktop.today().toString(QStringLiteral("MM-dd-yyyy"))), mode_t(0600));

    // The next start opens the same shop and says nothing.
    resetProgram();
    desktop.clearMessages();
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(program().SQLPath, userShop());
}

TEST_F(DataFolderTest, ANamedDatabaseThatIsMissingIsNeverMade)
{
    // The user's Setting.ini names a database elsewhere: missing, it ends the start as before.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Kovra")));
    {
        cIniFile ini;
        ini.INIFile = home.path() + QStringLiteral("/Kovra/Setting.ini");
        ini.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"),
            QString::fromLatin1(QByteArray("/nowhere/kovraDB.mdb").toBase64()));
    }
    makeReadOnly(installed.path());
    EXPECT_FALSE(startProgram());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("没有找到信息库文件!\r\n")});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nowhere/kovraDB.mdb")));
    EXPECT_FALSE(QFileInfo::exists(userShop()));
}

TEST_F(DataFolderTest, AWritableOrConfiguredProgramFolderKeepsEverythingThere)
{
    // A portable copy without a database: as ever, the missing file ends the start-up.
    EXPECT_FALSE(startProgram());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("没有找到信息库文件!\r\n")});
    EXPECT_FALSE(QFileInfo::exists(userShop()));

    // A Setting.ini beside a read-only program is used, and nothing is made for the user.
    resetProgram();
    desktop.clearMessages();
    {
        cIniFile ini;
        ini.INIFile = installed.path() + QStringLiteral("/Setting.ini");
        ini.WriteFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName"), QStringLiteral("P1"));
    }
    makeReadOnly(installed.path());
    EXPECT_FALSE(startProgram());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("没有找到信息库文件!\r\n")});
    EXPECT_FALSE(QFileInfo::exists(userShop()));
    EXPECT_EQ(dataFolder(installed.path()), installed.path());
}

// The books must not split in two: a shop beside a read-only program is the shop, opened read-only
// and said so, and no new one is made in the data folder.
TEST_F(DataFolderTest, AShopBesideAReadOnlyProgramIsOpenedReadOnly)
{
    const QString beside = installed.path() + QStringLiteral("/kovraDB.mdb");
    shop.connection().close();
    ASSERT_TRUE(QFile::copy(databasePath(), beside));
    makeReadOnly(installed.path());
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(program().SQLPath, beside);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("信息库文件不能写入,将以只读方式打开:") + beside});
    EXPECT_TRUE(loginShown());
    EXPECT_FALSE(QFileInfo::exists(userShop()));
    EXPECT_FALSE(QFileInfo::exists(beside + desktop.today().toString(QStringLiteral("MM-dd-yyyy"))));
}

// The package marks its folder: whoever may write there (root may), an installed copy keeps his
// data in his own folder.
TEST_F(DataFolderTest, AMarkedInstalledFolderUsesTheDataFolderEvenWhenWritable)
{
    QFile marker(installed.path() + QStringLiteral("/installed-copy"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(folderMayBeWritten(installed.path()));
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(program().SQLPath, userShop());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("已新建信息库文件:") + userShop()});
    EXPECT_EQ(QDir(installed.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {QStringLiteral("installed-copy")});
}

TEST(DataFolder, AFolderWithoutAnyWriteBitCountsAsReadOnly)
{
    QTemporaryDir dir;
    EXPECT_TRUE(folderMayBeWritten(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(folderMayBeWritten(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(folderMayBeWritten(dir.path() + QStringLiteral("/missing")));
}

} // namespace
} // namespace kovra
