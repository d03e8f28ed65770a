// A backup or a restore killed with SIGKILL at random moments: the shop is whole and is either the
// shop it was or the restored copy, never a mix; a backup under the chosen name is a sound copy.
// And a restore while another process has the shop open is refused.
#include "ChildProcess.h"
#include "ShopScreenFixture.h"

#include "shell/BackupLogic.h"
#include "shell/DailyCompaction.h"
#include "shop_file/DemoShop.h"

#include "Engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace kovra {
namespace {

using test::u8;

constexpr int Kills = 30;

class BackupChild : public test::ChildProcess {
public:
    explicit BackupChild(const QStringList &arguments)
        : ChildProcess(QStringLiteral(KOVRA_BACKUP_CHILD), arguments)
    {
    }
    bool done() { return output().contains("\nD 0"); }
};

// Every row of every table, in one hash; empty when the file is not a sound database.
QByteArray shopHash(const QString &file)
{
    if (!databaseFileIsSound(file))
        return {};
    auto db = openDatabase(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QStringList &table :
        db->readTexts(QStringLiteral("select name from sqlite_master where type='table' order by name")).rows) {
        QList<QStringList> rows = db->readTexts(QStringLiteral("select * from [%1]").arg(table[0])).rows;
        std::sort(rows.begin(), rows.end());
        hash.addData(table[0].toUtf8());
        for (const QStringList &row : rows)
            hash.addData((row.join(u'\t') + u'\n').toUtf8());
    }
    return hash.result().toHex();
}

class BackupCrashTest : public test::ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        shop_file::addDemoShop(*db, {"m", "s", "b"}, desktop.today().addDays(-1));
        // Enough rows that the copies, checks and renames of the work take a while to kill inside.
        db->execute(
            u8("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
               "INSERT INTO 流水清单 (流水号, 单据编号, 日期, 往来单位, 单据属性, 商品编号, 数量, 单价, 制单人) "
               "SELECT 1000 + i, '购进2024-01-' || (10 + i % 20) || '-' || (i % 900), '2024-01-10 09:00:00', "
               "1, 1, 1, i % 7 + 1, 2, 1 FROM n"));
        folder = m_dir.filePath(QStringLiteral("shop"));
        stick = m_dir.filePath(QStringLiteral("stick"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(stick));
        shop = QDir(folder).filePath(QStringLiteral("kovraDB.mdb"));
        writeCheckedCopy(*db, path, shop);
    }

    // How long one run of the child takes from its "R" to its end, in microseconds.
    qint64 span(const QStringList &arguments)
    {
        BackupChild child(arguments);
        EXPECT_TRUE(child.ready()) << child.errors().toStdString();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(child.finish());
        const qint64 us = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
        EXPECT_TRUE(child.done()) << child.output().toStdString() << child.errors().toStdString();
        std::cout << arguments[0].toStdString() << ": " << us << " us from the open to the end\n";
        return us;
    }

    QString folder;
    QString stick;
    QString shop;
};

TEST_F(BackupCrashTest, AKilledRestoreLeavesTheOldShopOrTheNewWhole)
{
    // The copy to restore holds fewer documents than the shop it replaces.
    const QString copy = QDir(stick).filePath(QStringLiteral("monday.mdb"));
    {
        auto s = openDatabase(shop);
        writeCheckedCopy(*s, shop, copy);
        s->execute(u8("DELETE FROM 流水清单 WHERE 流水号 % 3 = 0"));
    }
    const QByteArray oldShop = test::fileBytes(shop);
    const QByteArray oldRows = shopHash(shop);
    const QByteArray newRows = shopHash(copy);
    ASSERT_FALSE(oldRows.isEmpty());
    ASSERT_NE(oldRows, newRows);
    const QStringList arguments {QStringLiteral("restore"), shop, copy};
    auto putBackTheOldShop = [&] {
        QFile file(shop);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(oldShop), oldShop.size());
    };

    const qint64 us = span(arguments);
    ASSERT_EQ(shopHash(shop), newRows);
    putBackTheOldShop();

    std::mt19937 random(test::crashSeed("AKilledRestoreLeavesTheOldShopOrTheNewWhole"));
    int restored = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        BackupChild child(arguments);
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        QThread::usleep(random() % (us + us / 4));
        child.kill();

        const QByteArray rows = shopHash(shop);
        ASSERT_TRUE(rows == oldRows || rows == newRows) << "kill " << kill << ": a mix, or not sound";
        // A copy kept before the restore holds the shop as it was.
        for (const DatedCopy &dated : datedCopies(shop)) {
            if (dated.beforeRestore) {
                ASSERT_EQ(shopHash(dated.path), oldRows) << "kill " << kill;
            }
        }
        if (rows == newRows) {
            ++restored;
            putBackTheOldShop();
        }
    }
    EXPECT_EQ(shopHash(copy), newRows) << "the restored file is only read";
    std::cout << restored << " of " << Kills << " kills came after the shop was replaced\n";
    EXPECT_LT(restored, Kills);

    // The next restore clears what a killed one left and goes through.
    BackupChild last(arguments);
    ASSERT_TRUE(last.ready());
    ASSERT_TRUE(last.finish());
    EXPECT_TRUE(last.done()) << last.output().toStdString();
    EXPECT_EQ(shopHash(shop), newRows);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.restoring")}, QDir::Files), QStringList());
}

TEST_F(BackupCrashTest, AKilledBackupLeavesTheShopAndNoHalfCopyUnderTheName)
{
    const QString target = QDir(stick).filePath(u8("kovraDB-备份-2024-03-15.mdb"));
    const QByteArray rows = shopHash(shop);
    const QStringList arguments {QStringLiteral("backup"), shop, target};
    const qint64 us = span(arguments);
    ASSERT_EQ(shopHash(target), rows);

    std::mt19937 random(test::crashSeed("AKilledBackupLeavesTheShopAndNoHalfCopyUnderTheName"));
    int written = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QFile::remove(target);
        BackupChild child(arguments);
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        QThread::usleep(random() % (us + us / 4));
        child.kill();

        ASSERT_EQ(shopHash(shop), rows) << "kill " << kill;
        if (QFileInfo::exists(target)) {
            ++written;
            ASSERT_EQ(shopHash(target), rows) << "kill " << kill << ": a half copy under the chosen name";
        }
    }
    std::cout << written << " of " << Kills << " kills came after the backup was in place\n";
    EXPECT_LT(written, Kills);

    // The next backup clears what a killed one left on the stick.
    BackupChild last(arguments);
    ASSERT_TRUE(last.ready());
    ASSERT_TRUE(last.finish());
    EXPECT_TRUE(last.done()) << last.output().toStdString();
    EXPECT_EQ(shopHash(target), rows);
    EXPECT_EQ(
        QDir(stick).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {QFileInfo(target).fileName()});
}

TEST_F(BackupCrashTest, ARestoreWhileAnotherProcessHasTheShopOpenIsRefused)
{
    const QString copy = QDir(stick).filePath(QStringLiteral("monday.mdb"));
    {
        auto s = openDatabase(shop);
        writeCheckedCopy(*s, shop, copy);
        s->execute(u8("DELETE FROM 流水清单 WHERE 流水号 % 3 = 0"));
    }
    const QByteArray before = test::fileBytes(shop);
    BackupChild other({QStringLiteral("hold"), shop, QStringLiteral("-")});
    ASSERT_TRUE(other.ready()) << other.errors().toStdString();

    {
        DatabaseUseLock lock(shop);
        ASSERT_TRUE(lock.held());
        ShopFileAccess access;
        access.path = shop;
        access.useLock = &lock;
        EXPECT_EQ(BackupLogic(operatorWithout(1), access).restoreFrom(copy), -1);
        EXPECT_EQ(desktop.messageTexts(), QStringList {u8("另一个程序正在使用信息库,请先关闭它再恢复!")});
        EXPECT_EQ(test::fileBytes(shop), before);
    }

    // Once the other copy is gone, the same restore goes through.
    other.kill();
    BackupChild restore({QStringLiteral("restore"), shop, copy});
    ASSERT_TRUE(restore.ready());
    ASSERT_TRUE(restore.finish());
    EXPECT_TRUE(restore.done()) << restore.output().toStdString();
    EXPECT_EQ(shopHash(shop), shopHash(copy));
}

} // namespace
} // namespace kovra
