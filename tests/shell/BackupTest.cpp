// "备份与恢复" driven through its logic on a real shop: the listed copies, a backup to a file of the
// owner's choosing, and restores with their refusals.
#include "ScratchMount.h"
#include "ShopScreenFixture.h"

#include "shell/BackupLogic.h"
#include "shell/DailyCompaction.h"
#include "shell/FrmBackup.h"
#include "shop_file/DemoShop.h"
#include "shop_file/SchemaVersion.h"

#include "Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sys/stat.h>

namespace kovra {
namespace {

using test::u8;

// Every row of every table, each table's rows sorted: what a faithful copy must hold.
std::map<QString, QList<QStringList>> everyRow(const QString &file)
{
    auto db = openDatabase(file);
    std::map<QString, QList<QStringList>> tables;
    for (const QStringList &table :
        db->readTexts(QStringLiteral("select name from sqlite_master where type='table' order by name")).rows) {
        QList<QStringList> rows = db->readTexts(QStringLiteral("select * from [%1]").arg(table[0])).rows;
        std::sort(rows.begin(), rows.end());
        tables[table[0]] = rows;
    }
    return tables;
}

QStringList documentNumbers(const QString &file)
{
    auto db = openDatabase(file);
    QStringList numbers;
    for (const QStringList &row : db->readTexts(u8("select 单据编号 from 流水清单")).rows) {
        if (!numbers.contains(row[0]))
            numbers << row[0];
    }
    numbers.sort();
    return numbers;
}

class BackupTest : public test::ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        shop_file::addDemoShop(*db, {"m", "s", "b"}, desktop.today().addDays(-1));
        lock = std::make_unique<DatabaseUseLock>(path);
        ASSERT_TRUE(lock->held());
        stick = m_dir.filePath(QStringLiteral("stick"));
        ASSERT_TRUE(QDir().mkpath(stick));
    }
    void TearDown() override
    {
        lock.reset();
        ShopScreenTest::TearDown();
    }

    // The shell's side: the shop's connection opened anew on its file.
    BackupLogic logic() { return BackupLogic(operatorWithout(1), access()); }
    ShopFileAccess access()
    {
        ShopFileAccess access;
        access.path = path;
        access.useLock = lock.get();
        access.reopen = [this] {
            db = openDatabase(path);
            pub.setCdb(db.get());
            ++reopened;
        };
        access.closeScreens = [this] { return screensClose; };
        return access;
    }

    // A checked backup of the shop as it is now, made through the screen's own command.
    QString backUpNow(const QString &name)
    {
        const QString target = QDir(stick).filePath(name);
        EXPECT_EQ(logic().backUpTo(target), 0) << desktop.messageTexts().join(u'|').toStdString();
        desktop.clearMessages();
        return target;
    }

    void addDocument(const QString &number, const QDate &day)
    {
        db->execute(
            u8("INSERT INTO 流水清单 (流水号, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价, 制单人) "
               "VALUES (900, ?, ?, 1, 1, 1, 5, 2, 1)"),
            {number, QDateTime(day, QTime(9, 0))});
    }

    std::unique_ptr<DatabaseUseLock> lock;
    QString stick;
    int reopened = 0;
    bool screensClose = true;
};

TEST_F(BackupTest, ABackupOpensAsAShopAndEqualsTheOriginalRowForRow)
{
    const QString target = QDir(stick).filePath(u8("kovraDB-备份-2024-03-15.mdb"));
    desktop.saveAnswers = {target};
    std::set<QString> phases;
    ASSERT_EQ(logic().backUp([&](const QString &what, qint64, qint64) { phases.insert(what); }), 0);

    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(desktop.saveRequests[0].title, u8("立即备份"));
    EXPECT_EQ(desktop.saveRequests[0].initialName, u8("kovraDB-备份-2024-03-15.mdb"));
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("备份完成,已通过校验:\r\n") + target});
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(phases, (std::set<QString> {u8("正在备份..."), u8("正在校验...")}));

    EXPECT_TRUE(databaseFileIsSound(target));
    EXPECT_EQ(everyRow(target), everyRow(path));
    EXPECT_GT(documentNumbers(target).size(), 3);
    EXPECT_EQ(shop_file::schemaVersion(*openDatabase(target)), shop_file::CurrentSchemaVersion);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(
        QDir(stick).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {QFileInfo(target).fileName()});

    // Cancelling the dialog writes nothing and says nothing.
    desktop.clearMessages();
    EXPECT_EQ(logic().backUp(), -1);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(BackupTest, AFailedBackupSaysWhyAndLeavesNothingUnderTheChosenName)
{
    struct Case {
        const char *name;
        const char *target; // in the stick's folder; "@shop" is the open shop
        const char *before; // what the file of that name held, null: none
        bool fullDisk;
        const char *told; // the exact text, or its beginning when it ends with a line break
    };
    const Case cases[] = {
        {"onto the open shop", "@shop", nullptr, false, "不能备份到当前打开的信息库文件!"},
        {"a folder that is not there", "gone/kovra.mdb", nullptr, false, "备份失败:无法写入备份文件\r\n"},
        {"a full stick, an older backup under the name", "full/kovra.mdb", "an older backup", true,
            "备份失败:无法写入备份文件\r\n"},
    };
    const QByteArray shopBefore = test::fileBytes(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.clearMessages();
        std::unique_ptr<test::ScratchMount> disk;
        if (c.fullDisk) {
            disk = std::make_unique<test::ScratchMount>(QDir(stick).filePath(QStringLiteral("full")), 256 * 1024);
            if (!disk->mounted()) {
                std::cout << "no tmpfs may be mounted here: the full stick is not tried\n";
                continue;
            }
        }
        const QString target = QString::fromUtf8(c.target) == QStringLiteral("@shop")
            ? path
            : QDir(stick).filePath(QString::fromUtf8(c.target));
        if (c.before) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(c.before);
        }
        EXPECT_EQ(logic().backUpTo(target), -1);
        ASSERT_EQ(desktop.messages.size(), 1u);
        const QString told = QString::fromUtf8(c.told);
        if (told.endsWith(u'\n'))
            EXPECT_TRUE(desktop.messages[0].text.startsWith(told) && desktop.messages[0].text.size() > told.size())
                << desktop.messages[0].text.toStdString();
        else
            EXPECT_EQ(desktop.messages[0].text, told);
        if (target != path) {
            EXPECT_EQ(test::fileBytes(target), QByteArray(c.before ? c.before : ""));
            EXPECT_EQ(QFileInfo::exists(target), c.before != nullptr);
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".compacting")));
        }
        EXPECT_EQ(test::fileBytes(path), shopBefore);
    }
}

TEST_F(BackupTest, ARestoreBringsTheCopyBackAndKeepsTheShopItReplaced)
{
    const QString copy = backUpNow(QStringLiteral("monday.mdb"));
    const QStringList atBackup = documentNumbers(path);
    addDocument(u8("购进2024-03-15-0001"), desktop.today());
    addDocument(u8("购进2024-03-15-0002"), desktop.today());
    const auto later = everyRow(path);
    const QStringList withLater = documentNumbers(path);
    ASSERT_EQ(withLater.size(), atBackup.size() + 2);

    desktop.answers = {MsgAnswer::Yes};
    ASSERT_EQ(logic().restoreFrom(copy), 0) << desktop.messageTexts().join(u'|').toStdString();

    const QString kept = m_dir.filePath(u8("kovraDB.mdb03-15-2024恢复前103000"));
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text,
        u8("确认要用所选备份恢复信息库吗?\r\n所选备份(")
            + QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            + u8("):单据%1张,最新单据日期2024-03-14\r\n当前信息库(2024-03-15):单据%2张,最新单据日期2024-03-15\r\n"
                 "恢复前,当前信息库将另存为kovraDB.mdb03-15-2024恢复前103000,恢复后请重新登录")
                  .arg(atBackup.size())
                  .arg(withLater.size()));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(desktop.messages[1].text, u8("恢复完成,请重新登录!"));

    // The shop is the copy, open again, and this copy still marks it as in use.
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(documentNumbers(path), atBackup);
    EXPECT_EQ(everyRow(path), everyRow(copy));
    EXPECT_TRUE(lock->held());
    DatabaseUseLock another(path);
    EXPECT_FALSE(another.tryExclusive());
    // The later documents are in the copy kept before the restore.
    ASSERT_TRUE(databaseFileIsSound(kept));
    EXPECT_EQ(documentNumbers(kept), withLater);
    EXPECT_EQ(everyRow(kept), later);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".restoring")));

    // It is listed with the dated copies, first of its day.
    const std::vector<BackupCopy> listed = logic().copies();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].path, kept);
    EXPECT_TRUE(listed[0].beforeRestore);
    EXPECT_EQ(logic().checkCopy(kept), CopyCheck::Sound);
    EXPECT_EQ(listed[0].day, desktop.today());
}

TEST_F(BackupTest, AnOlderCopyIsUpgradedOnItsCopyNeverInItsOwnFile)
{
    const QString copy = backUpNow(QStringLiteral("older.mdb"));
    {
        auto older = openDatabase(copy);
        older->execute(u8("DELETE FROM 权限名称表 WHERE 权限编号=84"));
        older->execute(QStringLiteral("PRAGMA user_version = 1"));
    }
    const QByteArray source = test::fileBytes(copy);
    desktop.answers = {MsgAnswer::Yes};
    ASSERT_EQ(logic().restoreFrom(copy), 0) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(test::fileBytes(copy), source);
    EXPECT_EQ(shop_file::schemaVersion(*db), shop_file::CurrentSchemaVersion);
    EXPECT_EQ(db->readTexts(u8("select 权限名称 from 权限名称表 where 权限编号=84")).rows,
        QList<QStringList> {{u8("备份与恢复")}});
}

// Each refusal says why and leaves both the shop and the chosen file as they were.
TEST_F(BackupTest, FilesThatAreNoSoundShopOfThisProgramAreRefused)
{
    const QString good = backUpNow(QStringLiteral("good.mdb"));
    auto variant = [&](const char *name, const std::function<void(const QString &)> &change) {
        const QString file = QDir(stick).filePath(QString::fromUtf8(name));
        EXPECT_TRUE(QFile::copy(good, file));
        change(file);
        return file;
    };
    const QString corrupt = variant("corrupt.mdb", [](const QString &file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages in the middle of the tables, the header left alone: the file opens but is damaged.
        for (qint64 at = 8192; at < f.size() - 8192; at += 16384) {
            f.seek(at);
            f.write(QByteArray(1024, '\xA5'));
        }
    });
    const QString newer = variant("newer.mdb", [](const QString &file) {
        openDatabase(file)->execute(
            QStringLiteral("PRAGMA user_version = %1").arg(shop_file::CurrentSchemaVersion + 1));
    });
    const QString otherDatabase = QDir(stick).filePath(QStringLiteral("notes.db"));
    createDatabase(otherDatabase, QStringLiteral("CREATE TABLE 笔记 (内容 TEXT);"));
    const QString text = QDir(stick).filePath(QStringLiteral("readme.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString link = QDir(stick).filePath(QStringLiteral("shop-link.mdb"));
    ASSERT_TRUE(QFile::link(path, link));

    struct Case {
        const char *name;
        QString file;
        const char *told; // exact, or its beginning when it ends with ':'... the first line
        bool otherCopyRuns = false;
        bool answerNo = false;
        bool screenStaysOpen = false;
    };
    const Case cases[] = {
        {"a damaged copy", corrupt, "所选文件未通过校验,文件已损坏,未进行恢复!"},
        {"a database of something else", otherDatabase, "所选文件不是信息库文件,未进行恢复!"},
        {"a file that is no database", text, "所选文件不是信息库文件,未进行恢复!"},
        {"a copy made by a newer program", newer, "所选文件的版本比程序新,请升级程序!"},
        {"the open shop itself", path, "所选文件就是当前打开的信息库,不能恢复!"},
        {"the open shop through a link", link, "所选文件就是当前打开的信息库,不能恢复!"},
        {"a file that is not there", QDir(stick).filePath(QStringLiteral("gone.mdb")), "无法读取所选文件,未进行恢复!"},
        {"another copy of the program has the shop open", good, "另一个程序正在使用信息库,请先关闭它再恢复!", true},
        {"the operator says no", good, nullptr, false, true},
        {"a screen of the shop stays open", good, "请先关闭其他窗口再恢复!", false, false, true},
    };
    const QByteArray shopBefore = test::fileBytes(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.clearMessages();
        const QByteArray fileBefore = test::fileBytes(c.file);
        std::optional<DatabaseUseLock> otherCopy;
        if (c.otherCopyRuns)
            otherCopy.emplace(path);
        if (c.answerNo)
            desktop.answers = {MsgAnswer::No};
        screensClose = !c.screenStaysOpen;

        EXPECT_EQ(logic().restoreFrom(c.file), -1);
        if (c.screenStaysOpen) {
            ASSERT_EQ(desktop.messages.size(), 2u) << "the question first";
            EXPECT_EQ(desktop.messages[1].text, QString::fromUtf8(c.told));
        } else if (c.told) {
            EXPECT_EQ(desktop.messageTexts(), QStringList {QString::fromUtf8(c.told)});
            EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Exclamation);
        } else {
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(test::fileBytes(path), shopBefore);
        EXPECT_EQ(test::fileBytes(c.file), fileBefore);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".restoring")));
        EXPECT_EQ(reopened, 0);
        EXPECT_TRUE(db->isOpen());
        for (const DatedCopy &copy : datedCopies(path))
            EXPECT_FALSE(copy.beforeRestore) << copy.path.toStdString();
    }
}

TEST_F(BackupTest, ListsTheDatedCopiesWithTheirCheckAndTheShopFile)
{
    const QDate today = desktop.today();
    writeCheckedCopy(*db, path, compactionBackupPath(path, today));
    writeCheckedCopy(*db, path, compactionBackupPath(path, today.addDays(-2)));
    {
        QFile broken(compactionBackupPath(path, today.addDays(-1)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    writeCheckedCopy(*db, path, beforeRestorePath(path, QDateTime(today.addDays(-1), QTime(8, 5, 9))));
    // Not copies of this shop.
    for (const char *name : {"kovraDB.mdb03-15-2024.bak", "kovraDB.mdb13-45-2024", "other.mdb03-15-2024"}) {
        QFile other(m_dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }

    const std::vector<BackupCopy> copies = logic().copies();
    ASSERT_EQ(copies.size(), 4u);
    const QString names[] = {u8("kovraDB.mdb03-15-2024"), u8("kovraDB.mdb03-14-2024恢复前080509"),
        u8("kovraDB.mdb03-14-2024"), u8("kovraDB.mdb03-13-2024")};
    const CopyCheck checked[] = {CopyCheck::Sound, CopyCheck::Sound, CopyCheck::Unsound, CopyCheck::Sound};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QFileInfo(copies[i].path).fileName(), names[i]);
        // Listing checks nothing; the check's result is listed from then on.
        EXPECT_EQ(copies[i].check, CopyCheck::Unchecked);
        EXPECT_EQ(logic().checkCopy(copies[i].path), checked[i]);
        EXPECT_EQ(logic().copies()[i].check, checked[i]);
        EXPECT_EQ(copies[i].beforeRestore, i == 1);
        EXPECT_EQ(copies[i].size, QFileInfo(copies[i].path).size());
        EXPECT_TRUE(copies[i].made.isValid());
    }
    EXPECT_EQ(copies[1].day, today.addDays(-1));

    const ShopFileFacts facts = logic().shopFile();
    EXPECT_EQ(facts.path, path);
    EXPECT_EQ(facts.size, QFileInfo(path).size());
    EXPECT_EQ(facts.schemaVersion, shop_file::CurrentSchemaVersion);

    // A copy written anew since its check is unchecked again, and an empty file is no sound copy.
    QFile::remove(copies[0].path);
    {
        QFile empty(copies[0].path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(logic().copies()[0].check, CopyCheck::Unchecked);
    EXPECT_EQ(logic().checkCopy(copies[0].path), CopyCheck::Unsound);

    // The daily pruning keeps the copies made before a restore.
    EXPECT_EQ(pruneDatedBackups(path, 1), 2);
    EXPECT_TRUE(QFileInfo::exists(copies[1].path));
}

// The dialog lists at once and checks the copies only once it is up, each result as it comes; its
// checks stop when it closes.
TEST_F(BackupTest, TheDialogChecksItsCopiesOnlyOnceUpAndStopsWhenClosed)
{
    const QDate today = desktop.today();
    writeCheckedCopy(*db, path, compactionBackupPath(path, today));
    {
        QFile broken(compactionBackupPath(path, today.addDays(-1)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    std::atomic<int> checks = 0;
    ShopFileAccess counted = access();
    counted.checkCopy = [&checks](const QString &file, const std::atomic<bool> *stop) {
        ++checks;
        return checkDatabaseFile(file, false, stop);
    };
    const auto column = [](const FrmBackup &dialog) {
        QStringList texts;
        for (int row = 0; row < dialog.LstCopies->rowCount(); ++row)
            texts << dialog.LstCopies->item(row, 3)->text();
        return texts;
    };
    {
        FrmBackup dialog(operatorWithout(1), counted);
        EXPECT_EQ(checks, 0);
        EXPECT_EQ(column(dialog), QStringList({u8("未校验"), u8("未校验")}));
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return column(dialog) == QStringList({u8("已校验"), u8("校验失败")});
            },
            10000))
            << column(dialog).join(u'|').toStdString();
        EXPECT_EQ(dialog.LstCopies->item(1, 3)->foreground().color(), QColor(Qt::red));
        // The column opened as wide as "未校验" is not left cutting the longer result.
        EXPECT_GE(dialog.LstCopies->columnWidth(3), dialog.LstCopies->fontMetrics().horizontalAdvance(u8("校验失败")));
        dialog.reject();
    }
    EXPECT_EQ(checks, 2);
    {
        // What was checked is known on the next opening, unless the copy changed since.
        writeCheckedCopy(*db, path, compactionBackupPath(path, today));
        FrmBackup dialog(operatorWithout(1), counted);
        EXPECT_EQ(column(dialog), QStringList({u8("未校验"), u8("校验失败")}));
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return column(dialog).first() == u8("已校验"); }, 10000));
        dialog.reject();
    }
    EXPECT_EQ(checks, 3);

    // A check that runs until it is stopped: closing ends it and lists nothing of it.
    writeCheckedCopy(*db, path, compactionBackupPath(path, today));
    std::atomic<bool> stopSeen = false;
    ShopFileAccess endless = access();
    endless.checkCopy = [&](const QString &, const std::atomic<bool> *stop) {
        ++checks;
        for (int wait = 0; wait < 1000 && !stop->load(); ++wait)
            QThread::msleep(10);
        stopSeen = stop->load();
        return QStringLiteral("interrupted");
    };
    {
        FrmBackup dialog(operatorWithout(1), endless);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return column(dialog).first() == u8("校验中..."); }, 10000));
        dialog.reject();
        EXPECT_TRUE(stopSeen);
        QTest::qWait(20);
        EXPECT_EQ(column(dialog).first(), u8("未校验"));
    }
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(logic().copies()[0].check, CopyCheck::Unchecked);
}

} // namespace
} // namespace kovra
