// Killed with SIGKILL at random moments, a writer leaves exactly its committed transactions and
// the compaction leaves the database with exactly the rows it had; both files stay sound.
#include "ReliabilitySupport.h"

#include "TestDatabase.h"
#include "shell/DailyCompaction.h"

#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace kovra::test {
namespace {

constexpr int Kills = 60;

class Crash : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("kovraDB.mdb"));
        createDatabase(path, CrashSchema);
    }

    QTemporaryDir dir;
    QString path;
};

// The number of whole transactions in the file, checked row by row in the order written (their
// numbers, sequence and payload lengths); -1 with the problem when one is torn or partial.
int wholeTransactions(Connection &db, std::string &problem)
{
    auto rs = db.openRecordset(QStringLiteral("select tx, seq, length(payload) from crash_rows order by id"));
    int tx = 1;
    int seq = 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        if (rs->value(0).toInt() != tx || rs->value(1).toInt() != seq
            || rs->value(2).toInt() != crashPayloadLength(tx, seq)) {
            problem = "row " + rs->text(0).toStdString() + "." + rs->text(1).toStdString() + " where "
                + std::to_string(tx) + "." + std::to_string(seq) + " belongs";
            return -1;
        }
        if (++seq == crashRowsOf(tx)) {
            ++tx;
            seq = 0;
        }
    }
    if (seq != 0) {
        problem = "transaction " + std::to_string(tx) + " has " + std::to_string(seq) + " of its rows";
        return -1;
    }
    return tx - 1;
}

TEST_F(Crash, KilledWriterLeavesExactlyTheCommittedTransactions)
{
    std::mt19937 random(crashSeed("KilledWriterLeavesExactlyTheCommittedTransactions"));
    int committed = 0;
    int killedInside = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        Child child({QStringLiteral("write"), path, QString::number(committed + 1)});
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        QThread::usleep(random() % 60000);
        child.kill();
        int begun = committed;
        int reported = committed;
        for (const QByteArray &line : child.lines()) {
            if (line.startsWith("B "))
                begun = line.mid(2).toInt();
            else if (line.startsWith("C "))
                reported = line.mid(2).toInt();
        }

        auto db = openDatabase(path);
        ASSERT_EQ(integrity(*db), u"ok") << "kill " << kill;
        std::string problem;
        const int found = wholeTransactions(*db, problem);
        ASSERT_GE(found, 0) << "kill " << kill << ": " << problem;
        // A transaction whose commit returned is there; one begun after it is there only when the
        // kill came between its commit and its report.
        ASSERT_GE(found, reported) << "kill " << kill;
        ASSERT_LE(found, begun) << "kill " << kill;
        committed = found;
        killedInside += begun > reported;
    }
    EXPECT_GT(committed, 0) << "the kills came before the child wrote anything";
    EXPECT_GT(killedInside, 0) << "no kill came inside a transaction";
}

// Every row of the table, as one hash: the compaction may move rows, never change them.
QByteArray rowsHash(const QString &file)
{
    auto db = openDatabase(file);
    auto rs = db->openRecordset(QStringLiteral("select id, tx, seq, payload from crash_rows order by id"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (; !rs->EOF(); rs->MoveNext())
        for (int c = 0; c < 4; ++c)
            hash.addData((rs->text(c) + u'\t').toUtf8());
    return hash.result().toHex();
}

TEST_F(Crash, KilledCompactionLeavesTheRowsItHad)
{
    {
        auto db = openDatabase(path);
        Transaction transaction(*db);
        for (int tx = 1; tx <= 120; ++tx)
            for (int seq = 0; seq < crashRowsOf(tx); ++seq)
                db->execute(InsertCrashRow, {tx, seq, crashPayload(tx, seq)});
        // Free pages for the compaction to drop.
        db->execute(QStringLiteral("DELETE FROM crash_rows WHERE tx % 3 = 0"));
        transaction.commit();
    }
    const QByteArray rows = rowsHash(path);
    const QDate today(2026, 12, 21);
    const QString backup = compactionBackupPath(path, today);
    const QStringList arguments {QStringLiteral("compact"), path, today.toString(Qt::ISODate)};

    // One run to the end gives the span of the kills.
    QElapsedTimer clock;
    qint64 span = 0;
    {
        Child child(arguments);
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        clock.start();
        ASSERT_TRUE(child.finish());
        span = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
        ASSERT_TRUE(child.lines().contains("D replaced")) << child.errors().toStdString();
    }
    std::cout << "compaction: " << span << " us from the open to the end\n";

    std::mt19937 random(crashSeed("KilledCompactionLeavesTheRowsItHad"));
    int replaced = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        Child child(arguments);
        ASSERT_TRUE(child.ready()) << child.errors().toStdString();
        QThread::usleep(random() % (span + span / 4));
        child.kill();
        replaced += child.lines().contains("D replaced");

        {
            auto db = openDatabase(path);
            ASSERT_EQ(integrity(*db), u"ok") << "kill " << kill;
        }
        ASSERT_EQ(rowsHash(path), rows) << "kill " << kill;
        if (QFileInfo::exists(backup)) {
            ASSERT_TRUE(databaseFileIsSound(backup)) << "kill " << kill;
            ASSERT_EQ(rowsHash(backup), rows) << "kill " << kill;
        }
    }
    // Kills landed before the end and after it.
    EXPECT_LT(replaced, Kills);
}

} // namespace
} // namespace kovra::test
