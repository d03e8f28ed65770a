// The full check of the day's backup that runs beside the program: a copy whose pages and records
// pass the quick check but whose index does not hold its table's rows is reported to the operator.
#include "shell/BackupCheck.h"

#include "Engine.h"
#include "RecordingPlatform.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace kovra;

namespace {

// Index 索引 says it orders 乙 but holds the values of 甲, as a damaged copy could.
QString damagedCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("kovraDB.mdb03-15-2024"));
    createDatabase(path,
        QStringLiteral("CREATE TABLE 表 (甲 LONG, 乙 LONG); CREATE INDEX 索引 ON 表 (甲); "
                       "INSERT INTO 表 VALUES (1, 20), (2, 10); PRAGMA writable_schema=ON; "
                       "UPDATE sqlite_master SET sql='CREATE INDEX 索引 ON 表 (乙)' WHERE name='索引';"));
    return path;
}

QString soundCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("sound.mdb"));
    createDatabase(
        path, QStringLiteral("CREATE TABLE 表 (甲 LONG); CREATE INDEX 索引 ON 表 (甲); INSERT INTO 表 VALUES (1);"));
    return path;
}

} // namespace

TEST(BackupCheck, ADamagedIndexPassesTheQuickCheckAndIsReportedByTheFullOne)
{
    QTemporaryDir dir;
    const QString damaged = damagedCopy(dir);
    EXPECT_EQ(checkDatabaseFile(damaged, true), QString());
    EXPECT_NE(checkDatabaseFile(damaged, false), QString());
    EXPECT_EQ(checkDatabaseFile(soundCopy(dir), false), QString());
    EXPECT_NE(checkDatabaseFile(dir.filePath(QStringLiteral("missing.mdb")), true), QString());

    ScopedRecordingPlatform desktop;
    BackupCheck check(damaged, showBackupCheckFailure);
    check.wait();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.messages.empty(); }, 5000));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QStringLiteral("今日备份未通过完整检查,请联系维护人员:\r\n")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    // "备份与恢复" lists what the check found without checking the copy again.
    EXPECT_EQ(FullCheckRecord::recorded(damaged), std::optional<bool>(false));
    QTemporaryDir another;
    const QString sound = soundCopy(another);
    EXPECT_EQ(FullCheckRecord::recorded(sound), std::nullopt);
    BackupCheck(sound, showBackupCheckFailure).wait();
    EXPECT_EQ(FullCheckRecord::recorded(sound), std::optional<bool>(true));
}

TEST(BackupCheck, ASoundCopyOrAStoppedCheckShowsNothing)
{
    QTemporaryDir dir;
    ScopedRecordingPlatform desktop;
    {
        BackupCheck sound(soundCopy(dir), showBackupCheckFailure);
        sound.wait();
        // Destroyed before its report could be delivered: nothing may arrive later.
        BackupCheck stopped(damagedCopy(dir), showBackupCheckFailure);
    }
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(desktop.messages.empty());
}
