#include "ProgramTestSupport.h"
#include "ScratchMount.h"

#include "shell/BackgroundCompaction.h"
#include "shell/BackupCheck.h"
#include "shell/DailyCompaction.h"
#include "shell/ModMain.h"
#include "shell/ModProjectMain.h"
#include "shell/ProgramState.h"
#include "shop_file/SchemaVersion.h"
#include "users/FrmLogin.h"
#include "users/LoginProcedure.h"
#include "users/PasswordChange.h"
#include "users/PasswordHash.h"

#include "CodePage936.h"
#include "Engine.h"
#include "LibStrings.h"
#include "UTextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kovra {
namespace {

using test::fileBytes;
using test::u;

class StartupTest : public test::ProgramTest {
protected:
    void pointSettingsAt(const QString &path) const
    {
        writeSetting(QStringLiteral("Main"), QStringLiteral("SQLPath"), QString::fromLatin1(toCp936(path).toBase64()));
    }
    QString backupOf(const QDate &day) const { return compactionBackupPath(databasePath(), day); }
    QDate today() { return desktop.fixedNow.date(); }
    bool loginShown() const { return program().loginScreen && program().loginScreen->isVisible(); }
    static QString versionOf(const QString &file)
    {
        auto db = openDatabase(file);
        return db->openRecordset(QStringLiteral("PRAGMA user_version"))->text(0);
    }
    // Every table, index and view of the shop file as stored.
    QList<QStringList> storedSchema() const
    {
        return openShop()->readTexts(QStringLiteral("select type, name, sql from sqlite_master order by name")).rows;
    }
};

TEST_F(StartupTest, SettingsPathJoinsTheFolderOnce)
{
    EXPECT_EQ(settingsFilePath(QStringLiteral("/")), QStringLiteral("/Setting.ini"));
    EXPECT_EQ(settingsFilePath(QStringLiteral("/ab")), QStringLiteral("/ab/Setting.ini"));
    EXPECT_EQ(settingsFilePath(QStringLiteral("/opt/kovra")), QStringLiteral("/opt/kovra/Setting.ini"));
    // The default database always gets its separator, even after the root.
    EXPECT_EQ(defaultDatabasePath(QStringLiteral("/")), QStringLiteral("//kovraDB.mdb"));
    EXPECT_EQ(connectionTextFor(QStringLiteral("/d/kovraDB.mdb")),
        QStringLiteral("provider =Microsoft.jet.OLEDB.4.0;data source=/d/kovraDB.mdb;;Persist Security "
                       "Info=False;Jet OLEDB"));
}

TEST_F(StartupTest, WithoutSettingsOpensTheDatabaseBesideTheProgram)
{
    ASSERT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/Setting.ini")));
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(program().SQLPath, programFolder() + QStringLiteral("/kovraDB.mdb"));
    EXPECT_TRUE(program().connection->isOpen());
    EXPECT_TRUE(loginShown());
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, SettingsWithoutTheKeyOrWithBadBase64UseTheDefault)
{
    const QString cases[] = {QString(), QStringLiteral("   "), QStringLiteral("L3Rt*cC9h")};
    for (const QString &value : cases) {
        resetProgram();
        writeSetting(QStringLiteral("Printer"), QStringLiteral("DefPrinterName"), QStringLiteral("  Front desk  "));
        if (!value.isNull())
            writeSetting(QStringLiteral("Main"), QStringLiteral("SQLPath"), value);
        ASSERT_TRUE(startProgram()) << value.toStdString();
        EXPECT_EQ(program().SQLPath, programFolder() + QStringLiteral("/kovraDB.mdb"));
        EXPECT_EQ(program().shop.DefPrinterName, QStringLiteral("Front desk"));
    }
}

TEST_F(StartupTest, Base64PathInCodePage936ReachesChineseFolders)
{
    const QString shopFolder = programFolder() + u("/门店数据/总店");
    ASSERT_TRUE(QDir().mkpath(shopFolder));
    const QString elsewhere = shopFolder + u("/进销存.mdb");
    ASSERT_TRUE(QFile::rename(databasePath(), elsewhere));
    writeSetting(QStringLiteral("Main"), QStringLiteral("SQLPath"), QString::fromLatin1(toCp936(elsewhere).toBase64()));

    ASSERT_TRUE(startProgram());
    EXPECT_EQ(program().SQLPath, elsewhere);
    EXPECT_EQ(program().ConnectionText, connectionTextFor(elsewhere));
    EXPECT_TRUE(program().connection->isOpen());
    EXPECT_TRUE(QFileInfo::exists(compactionBackupPath(elsewhere, today())));
    EXPECT_TRUE(loginShown());
}

TEST_F(StartupTest, MissingDatabaseEndsWithoutAnyScreen)
{
    writeSetting(QStringLiteral("Main"), QStringLiteral("SQLPath"),
        QString::fromLatin1(toCp936(programFolder() + QStringLiteral("/gone.mdb")).toBase64()));
    EXPECT_FALSE(startProgram());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("没有找到信息库文件!\r\n"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(desktop.messages[0].title, QString());
    EXPECT_FALSE(program().loginScreen);
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/gone.mdb")));
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
}

// A file that is there is not "missing": damaged, empty or another program's database, it is
// named, and nothing is written to it.
TEST_F(StartupTest, AFileThatIsNoShopIsReportedAsDamagedWithItsPath)
{
    releaseShop();
    const QByteArray garbage(4096, 'x');
    const auto write = [&](const QByteArray &bytes) {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    QByteArray header = fileBytes(databasePath());
    header.truncate(100);
    QTemporaryDir other;
    const QString foreign = other.filePath(QStringLiteral("other.db"));
    createDatabase(foreign, QStringLiteral("CREATE TABLE notes (t TEXT);"));
    for (const QByteArray &bytes : {garbage, QByteArray(), header, fileBytes(foreign)}) {
        resetProgram();
        desktop.clearMessages();
        write(bytes);
        EXPECT_FALSE(Main());
        EXPECT_EQ(desktop.messageTexts(), QStringList {u("信息库文件已损坏或不是本程序的信息库:") + databasePath()});
        EXPECT_EQ(fileBytes(databasePath()), bytes);
    }
}

// A Setting.ini that never ends, or one of 100 MB, is refused with its number before it is read
// whole; the database it might name is not touched.
TEST_F(StartupTest, ASettingsFileBeyondTheLimitEndsTheStartWithItsNumber)
{
    const QString settings = programFolder() + QStringLiteral("/Setting.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), settings));
    EXPECT_FALSE(Main());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("27\r\n文件太大(超过4MB),不能读取:") + settings});
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);

    resetProgram();
    desktop.clearMessages();
    ASSERT_TRUE(QFile::remove(settings));
    {
        QFile large(settings);
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        large.write("[Main]\r\n");
        ASSERT_TRUE(large.resize(100 * 1024 * 1024));
    }
    EXPECT_FALSE(Main());
    EXPECT_EQ(desktop.messageTexts(), QStringList {u("27\r\n文件太大(超过4MB),不能读取:") + settings});
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
}

TEST_F(StartupTest, CompactsOnceADayAndKeepsTheDaysBackup)
{
    // First start: an empty record means compaction, and the day is recorded.
    ASSERT_TRUE(startProgram());
    const QString firstBackup = backupOf(today());
    EXPECT_TRUE(firstBackup.endsWith(QStringLiteral("kovraDB.mdb03-15-2024")));
    ASSERT_TRUE(QFileInfo::exists(firstBackup));
    EXPECT_TRUE(databaseFileIsSound(firstBackup));
    EXPECT_EQ(readText(u("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-15"));
    EXPECT_EQ(readText(u("select count(*) from 压缩记录")), QStringLiteral("1"));
    EXPECT_EQ(readText(u("select 用户姓名 from 用户信息表 where 用户编号=1")), u("管理员"));
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();

    // Second start the same day: nothing is compacted.
    resetProgram();
    ASSERT_TRUE(QFile::remove(firstBackup));
    ASSERT_TRUE(Main());
    EXPECT_FALSE(QFileInfo::exists(firstBackup));

    // The next day compacts again, replacing a backup of that day that is already there.
    resetProgram();
    desktop.fixedNow = desktop.fixedNow.addDays(1);
    QFile stale(backupOf(today()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older copy of the day");
    stale.close();
    ASSERT_TRUE(Main());
    EXPECT_TRUE(databaseFileIsSound(backupOf(today())));
    EXPECT_EQ(readText(u("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-16"));
    EXPECT_EQ(readText(u("select count(*) from 压缩记录")), QStringLiteral("1"));
    EXPECT_TRUE(program().connection->isOpen());
}

// A start whose compaction kept no copy of the day tells the operator once he has logged in, and
// leaves the day unrecorded, so that the next start makes the copy.
TEST_F(StartupTest, AMissedBackupIsToldAfterTheLoginAndTriedAgain)
{
    // Enough rows that a copy of the file cannot fit in the room left beside it.
    for (int i = 0; i < 400; ++i)
        shop->execute(u("INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES (?, ?)"),
            {QString::number(i), QString(1000, QLatin1Char('x'))});
    releaseShop();
    const qint64 size = QFileInfo(databasePath()).size();
    ASSERT_GT(size, 400000);

    struct Case {
        const char *name;
        bool fullDisk; // else a folder stands in the copy's place
        const char *told;
    };
    const Case cases[] = {
        {"a full disk", true, "今日备份失败:无法写入备份文件\r\n"},
        {"a folder in the copy's place", false, "今日备份失败:无法保存备份文件\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        desktop.clearMessages();
        QString shopPath = databasePath();
        std::unique_ptr<test::ScratchMount> disk;
        if (c.fullDisk) {
            disk = std::make_unique<test::ScratchMount>(programFolder() + QStringLiteral("/stick"), size + 65536);
            if (!disk->mounted()) {
                std::cout << "no tmpfs may be mounted here: the full disk is not tried\n";
                continue;
            }
            shopPath = programFolder() + QStringLiteral("/stick/kovraDB.mdb");
            ASSERT_TRUE(QFile::copy(databasePath(), shopPath));
            pointSettingsAt(shopPath);
        } else {
            QFile::remove(programFolder() + QStringLiteral("/Setting.ini"));
            ASSERT_TRUE(QDir().mkpath(backupOf(today()) + QStringLiteral("/kept")));
        }
        const QString backup = compactionBackupPath(shopPath, today());

        ASSERT_TRUE(Main());
        EXPECT_TRUE(desktop.messages.empty()) << "nothing is said before the login";
        desktop.answers = {MsgAnswer::Ok, MsgAnswer::No};
        ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
        ASSERT_EQ(desktop.messages.size(), 2u) << desktop.messageTexts().join(u'|').toStdString();
        const RecordedMessage &told = desktop.messages[0];
        EXPECT_TRUE(told.text.startsWith(u(c.told))) << told.text.toStdString();
        EXPECT_GT(told.text.size(), u(c.told).size()) << "the failure itself follows";
        EXPECT_EQ(told.icon, MsgIcon::Exclamation);
        EXPECT_EQ(openDatabase(shopPath)->openRecordset(u("select count(*) from 压缩记录"))->text(0), u("0"));
        EXPECT_FALSE(QFileInfo(backup).isFile());
        EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".compacting")));
        EXPECT_TRUE(databaseFileIsSound(shopPath));

        // Room again: the next start makes the copy, records the day and has nothing to tell.
        resetProgram();
        desktop.clearMessages();
        if (c.fullDisk)
            ASSERT_TRUE(disk->resize(4 * size));
        else
            ASSERT_TRUE(QDir(backupOf(today())).removeRecursively());
        desktop.answers = {MsgAnswer::No};
        ASSERT_TRUE(Main());
        ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
        EXPECT_EQ(desktop.messageTexts(), QStringList {u("当前用户尚未设置密码,是否现在设置?")});
        EXPECT_TRUE(databaseFileIsSound(backup));
        EXPECT_EQ(openDatabase(shopPath)->openRecordset(u("select 上次压缩日期 from 压缩记录"))->text(0),
            QStringLiteral("2024-03-15"));
        resetProgram();
    }
}

// As the program starts: the login window first, then the day's compaction under it, then the
// full check of the day's copy beside the program. An older shop is compacted before its upgrade.
TEST_F(StartupTest, TheFirstStartOfADayShowsTheLoginBeforeItCompacts)
{
    program().compactionBehindLogin = true;
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(program().loginScreen && program().loginScreen->isVisible());
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program().backupCheck != nullptr; }, 10000));
    EXPECT_TRUE(databaseFileIsSound(backupOf(today())));
    EXPECT_EQ(readText(u("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-15"));
    EXPECT_TRUE(program().connection->isOpen());
    program().backupCheck->wait();
    QTest::qWait(20);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();

    resetProgram();
    desktop.fixedNow = desktop.fixedNow.addDays(1);
    openShop()->execute(QStringLiteral("PRAGMA user_version = 1"));
    program().compactionBehindLogin = true;
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(QFileInfo::exists(backupOf(today())));
    EXPECT_EQ(versionOf(databasePath()), QString::number(shop_file::CurrentSchemaVersion));
}

ino_t inodeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A compaction behind the login window that holds at its first write until the test lets it go on.
class HeldCompaction {
public:
    HeldCompaction()
    {
        program().compactionBehindLogin = true;
        program().compactionFault = [this](int step) {
            if (step != static_cast<int>(CompactionStep::WriteCopy))
                return;
            m_reached = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!m_released && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
    }
    ~HeldCompaction() { release(); }
    HeldCompaction(const HeldCompaction &) = delete;
    HeldCompaction &operator=(const HeldCompaction &) = delete;

    bool reached()
    {
        return QTest::qWaitFor([&] { return m_reached.load(); }, 10000);
    }
    void release() { m_released = true; }

private:
    std::atomic<bool> m_reached {false};
    std::atomic<bool> m_released {false};
};

TEST_F(StartupTest, TheLoginWindowStaysInUseWhileTheDayIsCompacted)
{
    HeldCompaction held;
    ASSERT_TRUE(startProgram());
    const ino_t before = inodeOf(databasePath());
    ASSERT_TRUE(held.reached());
    // The event loop runs and the operator types, the compaction not yet done.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    FrmLogin *login = program().loginScreen;
    QApplication::setActiveWindow(login);
    login->txtUserNum->TB->setFocus();
    QTest::keyClicks(login->txtUserNum->TB, QStringLiteral("12"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 1000));
    EXPECT_EQ(login->txtUserNum->Text(), QStringLiteral("12"));
    EXPECT_FALSE(desktop.busy());
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program().backupCheck != nullptr; }, 10000));
    EXPECT_FALSE(program().compaction);
    EXPECT_NE(inodeOf(databasePath()), before) << "the compacted file took the database's place";
    // The old file's second name goes behind the window too.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !QFileInfo::exists(databasePath() + QStringLiteral(".replaced")); }, 10000));
    EXPECT_EQ(readText(u("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-15"));
    program().backupCheck->wait();
    QTest::qWait(20);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
}

// A login before the compaction ends waits for it under a progress display, which the operator
// may cancel: the day then has no backup, he is told, and the next start tries again.
TEST_F(StartupTest, ALoginBeforeTheCompactionEndsWaitsForIt)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        HeldCompaction held;
        ASSERT_TRUE(startProgram());
        const QByteArray before = fileBytes(databasePath());
        const ino_t file = inodeOf(databasePath());
        ASSERT_TRUE(held.reached());
        if (cancel)
            desktop.cancelProgressAt = 0;
        // Let go once the login waits, from the event loop the wait keeps running.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!desktop.progressLabels.isEmpty())
                held.release();
        });
        watch.start(5);
        desktop.answers = cancel ? std::deque {MsgAnswer::Ok, MsgAnswer::No} : std::deque {MsgAnswer::No};
        ASSERT_TRUE(logIn(QStringLiteral("1"), QString()));
        EXPECT_EQ(desktop.progressLabels, QStringList {FinishingBackupText});
        EXPECT_FALSE(program().compaction);
        EXPECT_TRUE(program().connection->isOpen());
        if (cancel) {
            EXPECT_EQ(
                desktop.messageTexts(), (QStringList {MissedBackupText + CompactionStoppedText, NoPasswordYetText}));
            EXPECT_EQ(fileBytes(databasePath()), before);
            EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
            EXPECT_EQ(readText(u("select count(*) from 压缩记录")), QStringLiteral("0"));
        } else {
            EXPECT_EQ(desktop.messageTexts(), QStringList {NoPasswordYetText});
            EXPECT_NE(inodeOf(databasePath()), file) << "the compacted file took the database's place";
            EXPECT_TRUE(QFileInfo::exists(backupOf(today())));
            EXPECT_EQ(readText(u("select 上次压缩日期 from 压缩记录")), QStringLiteral("2024-03-15"));
        }
        EXPECT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral(".replacing")));
        resetProgram();
        desktop.clearMessages();
        desktop.progressLabels.clear();
        desktop.cancelProgressAt.reset();
        QFile::remove(backupOf(today()));
        openShop()->execute(u("DELETE FROM 压缩记录"));
    }
}

TEST_F(StartupTest, EndingTheProgramStopsTheCompactionAndKeepsTheFile)
{
    HeldCompaction held;
    ASSERT_TRUE(startProgram());
    const QByteArray before = fileBytes(databasePath());
    ASSERT_TRUE(held.reached());
    program().compaction->stop();
    held.release();
    resetProgram();
    EXPECT_EQ(fileBytes(databasePath()), before);
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
    EXPECT_FALSE(QFileInfo::exists(backupOf(today()) + QStringLiteral(".compacting")));
    EXPECT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral(".replacing")));
    EXPECT_EQ(readText(u("select count(*) from 压缩记录")), QStringLiteral("0"));
    // Nothing of it holds the file: another copy may compact it at once.
    DatabaseUseLock next(databasePath());
    EXPECT_TRUE(next.tryExclusive());
}

// The copy read on a connection of its own sees what the program's connection wrote meanwhile.
TEST_F(StartupTest, ACompactionOnItsOwnConnectionRefusesWhatTheLiveOneWroteMeanwhile)
{
    releaseShop();
    auto live = openShop();
    Compaction compaction(databasePath(), today());
    ASSERT_TRUE(compaction.prepare());
    live->execute(u("INSERT INTO 参数设置表 (公司名称) VALUES ('后来写入')"));
    compaction.finish(*live);
    EXPECT_EQ(compaction.report().failedStep, CompactionStep::CloseLive);
    EXPECT_TRUE(compaction.report().backupKept);
    EXPECT_FALSE(compaction.report().liveReplaced);
    EXPECT_TRUE(live->isOpen());
    live.reset();
    EXPECT_EQ(readText(u("select count(*) from 参数设置表 where 公司名称='后来写入'")), QStringLiteral("1"));
}

TEST_F(StartupTest, UnreadableCompactionDateSkipsTheCompaction)
{
    shop->execute(u("INSERT INTO 压缩记录 (上次压缩日期) VALUES ('soon')"));
    ASSERT_TRUE(startProgram());
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
    EXPECT_TRUE(loginShown());
}

TEST_F(StartupTest, ANewerShopIsRefusedBeforeAnythingIsWritten)
{
    addUser(2, u("张三"), QStringLiteral("secret2"), {72});
    shop->execute(QStringLiteral("PRAGMA user_version = %1").arg(shop_file::CurrentSchemaVersion + 1));
    releaseShop();
    const QByteArray before = fileBytes(databasePath());

    EXPECT_FALSE(Main());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("信息库文件的版本比程序新,请升级程序!"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(program().loginScreen);
    resetProgram();
    // Neither the password hash nor the compaction nor its record reached the file.
    EXPECT_EQ(fileBytes(databasePath()), before);
    EXPECT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
}

// Whoever made the day's copy, it holds the file as it was before the upgrade.
TEST_F(StartupTest, AnOlderShopIsUpgradedOnlyOnceTheDaysCopyHoldsIt)
{
    struct Case {
        const char *name;
        bool compactionSkipped; // an unreadable record of the last compaction
        const char *fileInTheCopysPlace; // null: none
    };
    const Case cases[] = {
        {"the compaction's copy", false, nullptr},
        {"no compaction today", true, nullptr},
        {"no compaction today, a file that is no copy in its place", true, "not a database"},
    };
    const QString index = u("select count(*) from sqlite_master where type='index' and name='流水清单_流水号'");
    releaseShop();
    for (const Case &c : cases) {
        resetProgram();
        {
            auto db = openShop();
            db->execute(QStringLiteral("PRAGMA user_version = 0"));
            db->execute(u("DELETE FROM 压缩记录"));
            if (c.compactionSkipped)
                db->execute(u("INSERT INTO 压缩记录 (上次压缩日期) VALUES ('soon')"));
            db->execute(u("DROP INDEX IF EXISTS 流水清单_流水号"));
        }
        QFile::remove(backupOf(today()));
        if (c.fileInTheCopysPlace) {
            QFile file(backupOf(today()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileInTheCopysPlace);
        }

        ASSERT_TRUE(Main()) << c.name << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(versionOf(databasePath()), QString::number(shop_file::CurrentSchemaVersion)) << c.name;
        EXPECT_EQ(readText(index), QStringLiteral("1")) << c.name;
        ASSERT_TRUE(databaseFileIsSound(backupOf(today()))) << c.name;
        EXPECT_EQ(versionOf(backupOf(today())), QStringLiteral("0")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(backupOf(today()) + QStringLiteral(".compacting"))) << c.name;
    }
}

TEST_F(StartupTest, WithoutACopyOfTheDayTheShopIsNotUpgraded)
{
    shop->execute(QStringLiteral("PRAGMA user_version = 0"));
    // A folder in the copy's place: neither the compaction nor the upgrade can keep a copy there.
    ASSERT_TRUE(QDir().mkpath(backupOf(today()) + QStringLiteral("/kept")));
    const auto before = storedSchema();

    EXPECT_FALSE(startProgram());
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString headline = u("无法备份信息库文件,未进行升级!\r\n");
    EXPECT_TRUE(desktop.messages[0].text.startsWith(headline)) << desktop.messages[0].text.toStdString();
    EXPECT_GT(desktop.messages[0].text.size(), headline.size());
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(program().loginScreen);
    resetProgram();
    EXPECT_EQ(versionOf(databasePath()), QStringLiteral("0"));
    EXPECT_EQ(storedSchema(), before);
}

// The start-up's upgrade, driven as Main drives it, with steps of the test's own: the last one alters
// a table that is gone.
TEST_F(StartupTest, AFailingUpgradeStepIsReportedAndLeavesTheTablesAsTheyWere)
{
    shop->execute(QStringLiteral("PRAGMA user_version = 1"));
    shop->execute(u("DROP TABLE 单据附加信息表"));
    releaseShop();
    const auto before = storedSchema();
    const shop_file::UpgradeSteps steps {shop_file::upgradeSteps()[0],
        [](Connection &db) { db.execute(u("CREATE TABLE 新表 (编号 LONG)")); },
        [](Connection &db) { db.execute(u("ALTER TABLE 单据附加信息表 ADD COLUMN 新列 TEXT")); }};
    auto live = openShop();
    ASSERT_EQ(shop_file::checkSchemaVersion(*live, true, steps), shop_file::SchemaCheck::Older);

    EXPECT_FALSE(shop_file::upgradeShopFile(*live, databasePath(), today(), steps));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, u("信息库文件升级失败,文件保持原样!\r\nno such table: 单据附加信息表"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    live.reset();
    EXPECT_EQ(storedSchema(), before);
    EXPECT_EQ(versionOf(databasePath()), QStringLiteral("1"));
    EXPECT_TRUE(databaseFileIsSound(backupOf(today())));
}

TEST(CompactionDue, ByTheRecordedDay)
{
    const QDate today(2024, 3, 15);
    EXPECT_EQ(compactionDue(QString(), today), true);
    EXPECT_EQ(compactionDue(QStringLiteral("2024-03-15"), today), false);
    EXPECT_EQ(compactionDue(QStringLiteral("2024-03-14"), today), true);
    EXPECT_EQ(compactionDue(QStringLiteral("2023-12-31 23:59:59"), today), true);
    // Today counts from its midnight: a recorded time of day leaves less than a day since.
    EXPECT_EQ(compactionDue(QStringLiteral("2024-03-14 18:00:00"), today), false);
    EXPECT_EQ(compactionDue(QStringLiteral("2024-03-13 18:00:00"), today), true);
    EXPECT_EQ(compactionDue(QStringLiteral("2024-03-16"), today), false);
    EXPECT_EQ(compactionDue(QStringLiteral("abc"), today), std::nullopt);
}

// Every way the compaction can stop leaves the live file exactly as it was.
TEST_F(StartupTest, FailedCompactionLeavesTheDatabaseByteIdentical)
{
    addUser(2, u("张三"), QStringLiteral("pw"), {72});
    releaseShop();
    const QByteArray before = fileBytes(databasePath());
    ASSERT_FALSE(before.isEmpty());

    for (int failAt = static_cast<int>(CompactionStep::OnlyUser);
         failAt <= static_cast<int>(CompactionStep::ReplaceLive); ++failAt) {
        auto live = openShop();
        const CompactionReport report
            = compactDatabase(*live, databasePath(), today(), nullptr, [failAt](CompactionStep step) {
                  if (static_cast<int>(step) == failAt)
                      throw std::runtime_error("simulated failure");
              });
        EXPECT_FALSE(report.liveReplaced) << failAt;
        ASSERT_TRUE(report.failedStep) << failAt;
        EXPECT_EQ(static_cast<int>(*report.failedStep), failAt);
        live.reset();
        EXPECT_EQ(fileBytes(databasePath()), before) << "failure at step " << failAt;
        EXPECT_FALSE(QFileInfo::exists(backupOf(today()) + QStringLiteral(".compacting")));
        EXPECT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral(".replacing")));
        QFile::remove(backupOf(today()));
    }

    // A backup name the copy cannot take (a folder is in its place).
    ASSERT_TRUE(QDir().mkpath(backupOf(today()) + QStringLiteral("/kept")));
    auto live = openShop();
    const CompactionReport report = compactDatabase(*live, databasePath(), today());
    EXPECT_EQ(report.failedStep, CompactionStep::KeepBackup);
    EXPECT_TRUE(live->isOpen());
    live.reset();
    EXPECT_EQ(fileBytes(databasePath()), before);
}

TEST_F(StartupTest, CompactionRefusesWhenAnotherProgramWroteMeanwhile)
{
    releaseShop();
    auto live = openShop();
    auto other = openShop();
    const CompactionReport report = compactDatabase(*live, databasePath(), today(), nullptr, [&](CompactionStep step) {
        if (step == CompactionStep::StageLive)
            other->execute(u("INSERT INTO 参数设置表 (公司名称) VALUES ('后来写入')"));
    });
    EXPECT_EQ(report.failedStep, CompactionStep::CloseLive);
    EXPECT_FALSE(report.liveReplaced);
    live.reset();
    other.reset();
    EXPECT_EQ(readText(u("select 公司名称 from 参数设置表")), u("后来写入"));
}

TEST_F(StartupTest, CompactionWaitsUntilNoOtherCopyHasTheDatabaseOpen)
{
    releaseShop();
    const QByteArray before = fileBytes(databasePath());
    auto otherCopy = std::make_unique<DatabaseUseLock>(databasePath());
    ASSERT_TRUE(otherCopy->held());
    {
        DatabaseUseLock mine(databasePath());
        auto live = openShop();
        const CompactionReport report = compactDatabase(*live, databasePath(), today(), &mine);
        EXPECT_EQ(report.failedStep, CompactionStep::OnlyUser);
        EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
        live.reset();
        EXPECT_EQ(fileBytes(databasePath()), before);

        otherCopy.reset();
        live = openShop();
        EXPECT_TRUE(compactDatabase(*live, databasePath(), today(), &mine).liveReplaced);
        // Afterwards this copy shares the database again, also after a refused attempt.
        {
            DatabaseUseLock nextCopy(databasePath());
            EXPECT_TRUE(nextCopy.held());
            EXPECT_FALSE(mine.tryExclusive());
        }
        DatabaseUseLock probe(databasePath());
        EXPECT_FALSE(probe.tryExclusive());
    }

    // A program started while another copy runs opens the database but leaves it uncompacted.
    QFile::remove(backupOf(today()));
    DatabaseUseLock running(databasePath());
    ASSERT_TRUE(Main());
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
    EXPECT_TRUE(program().connection->isOpen());
    EXPECT_TRUE(program().loginScreen->isVisible());
}

// A copy started while another compacts must not open the file that is about to be replaced.
TEST_F(StartupTest, StartWaitsOutAnotherCopysCompactionAndOpensTheNewFile)
{
    releaseShop();
    const QString compacted = programFolder() + QStringLiteral("/compacted.mdb");
    ASSERT_TRUE(QFile::copy(databasePath(), compacted));
    openDatabase(compacted)->execute(u("INSERT INTO 参数设置表 (公司名称) VALUES ('压缩之后')"));

    DatabaseUseLock compacting(databasePath());
    ASSERT_TRUE(compacting.tryExclusive());
    std::thread otherCopy([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::rename(QFile::encodeName(compacted).constData(), QFile::encodeName(databasePath()).constData());
        compacting.share();
    });
    const bool started = Main();
    otherCopy.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(program().shop.CompanyName, u("压缩之后"));
    EXPECT_TRUE(program().useLock->held());
}

TEST_F(StartupTest, CompactionThroughALinkReplacesTheFileItPointsTo)
{
    releaseShop();
    const QString shared = programFolder() + QStringLiteral("/share/kovraDB.mdb");
    ASSERT_TRUE(QDir().mkpath(programFolder() + QStringLiteral("/share")));
    ASSERT_TRUE(QFile::rename(databasePath(), shared));
    ASSERT_TRUE(QFile::link(shared, databasePath()));
    auto live = openShop();
    const CompactionReport report = compactDatabase(*live, databasePath(), today());
    EXPECT_TRUE(report.liveReplaced) << report.failure.toStdString();
    EXPECT_TRUE(QFileInfo(databasePath()).isSymLink());
    EXPECT_EQ(fileBytes(shared), fileBytes(backupOf(today())));
}

TEST_F(StartupTest, CompactionNeverReplacesAFileThatHasAJournal)
{
    releaseShop();
    const QByteArray before = fileBytes(databasePath());
    const QString journal = databasePath() + QStringLiteral("-journal");
    auto live = openShop();
    const CompactionReport report = compactDatabase(*live, databasePath(), today(), nullptr, [&](CompactionStep step) {
        if (step == CompactionStep::CloseLive) {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    });
    EXPECT_EQ(report.failedStep, CompactionStep::CloseLive);
    EXPECT_TRUE(report.backupKept);
    EXPECT_EQ(fileBytes(databasePath()), before);
    QFile::remove(journal);
}

TEST_F(StartupTest, CompactionReplacesTheLiveFileWithTheCheckedCopy)
{
    for (int i = 0; i < 200; ++i)
        shop->execute(u("INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES (?, ?)"),
            {QString::number(i), QString(500, QLatin1Char('x'))});
    shop->execute(u("DELETE FROM 单据附加信息表"));
    releaseShop();
    const qint64 sizeBefore = QFileInfo(databasePath()).size();
    // The second name of a file replaced by a compaction that was cut short.
    const QString retired = databasePath() + QStringLiteral(".replaced");
    ASSERT_TRUE(QFile::link(databasePath(), retired));
    auto live = openShop();
    const CompactionReport report = compactDatabase(*live, databasePath(), today());
    EXPECT_TRUE(report.liveReplaced) << report.failure.toStdString();
    EXPECT_FALSE(live->isOpen());
    EXPECT_FALSE(QFileInfo::exists(retired));
    EXPECT_LT(QFileInfo(databasePath()).size(), sizeBefore);
    EXPECT_EQ(fileBytes(databasePath()), fileBytes(backupOf(today())));
    EXPECT_EQ(readText(u("select 用户姓名 from 用户信息表 where 用户编号=1")), u("管理员"));
}

TEST_F(StartupTest, ExtraColumnsAreSplitByTheMnemonicMarker)
{
    // 商品信息: 商品编号, 商品名称, 计量单位, 商品简称, 商品助记码, 条形码, then ours.
    shop->execute(u("ALTER TABLE 商品信息 ADD COLUMN 规格助记码 TEXT"));
    shop->execute(u("ALTER TABLE 商品信息 ADD COLUMN 产地 TEXT"));
    shop->execute(u("ALTER TABLE 商品信息 ADD COLUMN 助记码备注 TEXT"));
    shop->execute(u("ALTER TABLE 流水清单 ADD COLUMN 批号 TEXT"));
    shop->execute(u("INSERT INTO 参数设置表 (公司名称) VALUES ('四季便利店')"));
    ASSERT_TRUE(startProgram());
    const ProgramState &state = program();
    EXPECT_EQ(state.shop.ItemExtraCols.list, QStringList({u("商品简称"), u("条形码"), u("产地")}));
    EXPECT_EQ(state.shop.ItemExtraCols.text, u("商品简称,条形码,产地"));
    EXPECT_EQ(state.shop.ItemExtraMnemonicCols.list, QStringList({u("商品助记码"), u("规格助记码"), u("助记码备注")}));
    EXPECT_EQ(state.shop.ItemExtraMnemonicCols.text, u("商品助记码,规格助记码,助记码备注"));
    EXPECT_EQ(state.shop.LedgerExtraCols.text, u("批号"));
    EXPECT_TRUE(state.shop.LedgerExtraMnemonicCols.list.isEmpty());
    EXPECT_EQ(state.shop.LedgerExtraMnemonicCols.text, QString());
    EXPECT_EQ(state.shop.CompanyName, u("四季便利店"));
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, TablesWithoutExtraColumnsGiveEmptyLists)
{
    shop->execute(u("ALTER TABLE 商品信息 DROP COLUMN 商品助记码"));
    shop->execute(u("ALTER TABLE 商品信息 DROP COLUMN 商品简称"));
    shop->execute(u("ALTER TABLE 商品信息 DROP COLUMN 条形码"));
    ASSERT_TRUE(startProgram());
    for (const ExtraColumns *columns : {&program().shop.ItemExtraCols, &program().shop.ItemExtraMnemonicCols,
             &program().shop.LedgerExtraCols, &program().shop.LedgerExtraMnemonicCols}) {
        EXPECT_TRUE(columns->list.isEmpty());
        EXPECT_TRUE(columns->text.isEmpty());
    }
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, FailingStepIsNamedAndStartUpGoesOn)
{
    setDocumentScreenFactory([](int kind) -> QWidget * {
        if (kind == 2)
            throw std::runtime_error("no screen for returns");
        auto *screen = new QWidget;
        screen->setProperty("kind", kind);
        return screen;
    });
    const bool started = startProgram();
    setDocumentScreenFactory({});
    ASSERT_TRUE(started);
    EXPECT_EQ(desktop.messageTexts(),
        QStringList {QStringLiteral("no screen for returns\r\nin KovraDB.ModProjectMain.ProjectStart at line 102")});
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(program().documentScreens[0]->property("kind").toInt(), 1);
    EXPECT_FALSE(program().documentScreens[1]);
    EXPECT_EQ(program().documentScreens[3]->property("kind").toInt(), 4);
    EXPECT_TRUE(loginShown());
}

TEST_F(StartupTest, MissingTableIsReportedByTheQueryAndStartUpGoesOn)
{
    shop->execute(u("DROP TABLE 参数设置表"));
    ASSERT_TRUE(startProgram());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QStringLiteral("GetDBByOpenstr")));
    EXPECT_TRUE(desktop.messages[0].text.endsWith(u("select 公司名称 from 参数设置表")));
    EXPECT_TRUE(program().shop.CompanyName.isEmpty());
    EXPECT_TRUE(loginShown());
}

TEST_F(StartupTest, SettingsLanguageChoosesTheLibrarysTexts)
{
    struct Case {
        int system;
        const char *setting; // null: no key
        const char *three;
    };
    const Case cases[] = {
        {0, nullptr, "叁"},
        {LangTraditionalChinese, "1033", "三"},
        {0, "2052", "叁"},
        {LangSimplifiedChinese, "1028", "三"},
    };
    for (const Case &c : cases) {
        resetProgram();
        desktop.languageId = c.system;
        if (c.setting)
            writeSetting(QStringLiteral("Main"), QStringLiteral("Language"), QString::fromUtf8(c.setting));
        reloadLibStrings();
        ASSERT_TRUE(startProgram());
        EXPECT_EQ(LibStrings().StrNum3, u(c.three)) << c.system << " " << (c.setting ? c.setting : "-");
    }
    desktop.overrideLanguage(LangSimplifiedChinese);
    reloadLibStrings();
}

TEST_F(StartupTest, TheInUseLockIsMadeOnlyBesideAFileThatOpenedAsADatabase)
{
    releaseShop();
    const QString folder = programFolder() + QStringLiteral("/a folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString text = programFolder() + QStringLiteral("/notes.txt");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(4096, 'x'));
    notes.close();
    const QString settings = programFolder() + QStringLiteral("/Setting.ini");
    for (const QString &target : {folder, text, settings, QStringLiteral("/dev/zero")}) {
        resetProgram();
        desktop.clearMessages();
        pointSettingsAt(target);
        const bool existed = QFileInfo::exists(target + QStringLiteral(".inuse"));
        EXPECT_FALSE(Main()) << target.toStdString();
        const QString said
            = target == folder ? u("没有找到信息库文件!\r\n") : u("信息库文件已损坏或不是本程序的信息库:") + target;
        EXPECT_EQ(desktop.messageTexts(), QStringList {said}) << target.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".inuse"))) << target.toStdString();
        if (!existed)
            QFile::remove(target + QStringLiteral(".inuse"));
        // The lock itself refuses anything but a regular file.
        if (!QFileInfo(target).isFile()) {
            DatabaseUseLock lock(target);
            EXPECT_FALSE(lock.held());
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".inuse"))) << target.toStdString();
        }
    }
    resetProgram();
    pointSettingsAt(databasePath());
    ASSERT_TRUE(Main());
    EXPECT_TRUE(program().useLock && program().useLock->held());
    EXPECT_TRUE(QFileInfo::exists(databasePath() + QStringLiteral(".inuse")));
}

TEST_F(StartupTest, CompactionKeepsOwnerGroupAndModeOfTheLiveFile)
{
    releaseShop();
    const QByteArray path = QFile::encodeName(databasePath());
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
        // Only root can give the file to someone else; the copy must then go to that owner too.
        if (root) {
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        struct stat before { };
        ASSERT_EQ(::stat(path.constData(), &before), 0);
        QFile::remove(backupOf(today()));
        auto live = openShop();
        const CompactionReport report = compactDatabase(*live, databasePath(), today());
        live.reset();
        ASSERT_TRUE(report.liveReplaced) << report.failure.toStdString();
        struct stat after { };
        ASSERT_EQ(::stat(path.constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        struct stat backup { };
        ASSERT_EQ(::stat(QFile::encodeName(backupOf(today())).constData(), &backup), 0);
        EXPECT_EQ(backup.st_mode & 07777, mode) << std::oct << mode;
    }
}

// A user who may write the folder but not the database (root's read-only file) leaves it alone.
TEST_F(StartupTest, ADatabaseThisProcessMayNotWriteIsNotCompacted)
{
    releaseShop();
    const QByteArray path = QFile::encodeName(databasePath());
    ASSERT_EQ(::chmod(QFile::encodeName(programFolder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(path.constData(), 0444), 0);
    struct stat before { };
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    const QByteArray bytes = fileBytes(databasePath());

    auto attempt = [&]() -> int {
        auto live = openDatabase(databasePath());
        const CompactionReport report = compactDatabase(*live, databasePath(), today());
        return report.failedStep == CompactionStep::MayWrite && !report.liveReplaced && !report.backupKept ? 0 : 1;
    };
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 2;
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                try {
                    status = attempt();
                } catch (...) {
                    status = 3;
                }
            }
            ::_exit(status);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(attempt(), 0);
    }
    struct stat after { };
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, mode_t(0444));
    EXPECT_EQ(fileBytes(databasePath()), bytes);
    EXPECT_FALSE(QFileInfo::exists(backupOf(today())));
    ::chmod(path.constData(), 0644);
}

TEST_F(StartupTest, PlainPasswordsAreHashedBeforeTheDaysBackupIsMade)
{
    addUser(2, u("张三"), QStringLiteral("secret2"), {72});
    addUser(3, u("李四"), QString(), {72});
    const QString hashed = hashPassword(QStringLiteral("pw4"));
    addUser(4, u("王五"), hashed, {72});
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(QFileInfo::exists(backupOf(today())));
    for (const QString &file : {databasePath(), backupOf(today())}) {
        auto db = openDatabase(file);
        auto stored = [&](int user) {
            auto rs = db->openRecordset(u("select 密码 from 用户信息表 where 用户编号=?"), {user});
            return rs->text(0);
        };
        EXPECT_TRUE(passwordMatches(QStringLiteral("secret2"), stored(2))) << stored(2).toStdString();
        EXPECT_TRUE(isPasswordHash(stored(2)));
        EXPECT_EQ(stored(1), QString());
        EXPECT_EQ(stored(3), QString());
        EXPECT_EQ(stored(4), hashed);
    }
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, AFailureToStoreTheHashesDoesNotStopTheStartUp)
{
    addUser(2, u("张三"), QStringLiteral("secret2"), {72});
    addUser(3, u("李四"), QStringLiteral("secret3"), {72});
    // The second update fails: neither hash may be stored.
    shop->execute(u("CREATE TRIGGER no_hash BEFORE UPDATE ON 用户信息表 WHEN NEW.用户编号 = 3 "
                    "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(loginShown());
    EXPECT_EQ(readText(u("select 密码 from 用户信息表 where 用户编号=2")), QStringLiteral("secret2"));
    EXPECT_EQ(readText(u("select 密码 from 用户信息表 where 用户编号=3")), QStringLiteral("secret3"));
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(QLatin1Char('|')).toStdString();
    auto live = openShop();
    EXPECT_THROW(hashStoredPlainPasswords(*live), EngineError);
}

TEST_F(StartupTest, DatedCopiesBeyondTheLatestAreDeleted)
{
    releaseShop();
    // Not dated copies of this database: they stay whatever their age.
    const QStringList others = {QStringLiteral("kovraDB.mdb13-45-2020"), QStringLiteral("kovraDB.mdb01-05-2020.bak"),
        QStringLiteral("kovraDB.mdb1-5-2020"), QStringLiteral("other.mdb01-05-2020"),
        QStringLiteral("kovraDB.mdbx01-05-2020"), QStringLiteral("kovraDB.mdb2020-01-05")};
    struct Case {
        const char *keep; // null: no key
        int kept; // of the 35 dated copies, today's included
    };
    const Case cases[] = {{nullptr, 30}, {"5", 5}, {"0", 35}, {"abc", 30}, {" 40 ", 35}, {"-3", 30}};
    for (const Case &c : cases) {
        resetProgram();
        for (int age = 1; age < 35; ++age) {
            QFile old(backupOf(today().addDays(-age)));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        }
        for (const QString &name : others) {
            QFile other(programFolder() + u'/' + name);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }
        if (c.keep)
            writeSetting(QStringLiteral("Backup"), QStringLiteral("Keep"), QString::fromUtf8(c.keep));
        ASSERT_TRUE(Main());
        int kept = 0;
        for (int age = 0; age < 35; ++age) {
            const bool exists = QFileInfo::exists(backupOf(today().addDays(-age)));
            kept += exists;
            EXPECT_EQ(exists, age < c.kept) << "age " << age << " keep " << (c.keep ? c.keep : "-");
        }
        EXPECT_EQ(kept, c.kept);
        for (const QString &name : others)
            EXPECT_TRUE(QFileInfo::exists(programFolder() + u'/' + name)) << name.toStdString();
    }
    EXPECT_EQ(backupsToKeep(QString()), 30);
    EXPECT_EQ(backupsToKeep(QStringLiteral("0")), 0);
}

} // namespace
} // namespace kovra
