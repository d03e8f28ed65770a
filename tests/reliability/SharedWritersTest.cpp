// Two copies of the program writing one file at once: each opens, writes a transaction and closes
// again and again; every open waits for the other's lock, and the file holds exactly the writes
// each reported as done.
#include "ReliabilitySupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

TEST(SharedWriters, NoWriteLostNoneFailsNoOpenRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kovraDB.mdb"));
    createDatabase(path, CrashSchema);
    const QString milliseconds = QStringLiteral("2500");
    Child first({QStringLiteral("share"), path, QStringLiteral("1"), milliseconds});
    Child second({QStringLiteral("share"), path, QStringLiteral("2"), milliseconds});
    ASSERT_TRUE(first.ready() && second.ready());
    ASSERT_TRUE(first.finish() && second.finish());

    int total = 0;
    int writer = 0;
    for (Child *child : {&first, &second}) {
        ++writer;
        int committed = -1;
        int failed = -1;
        for (const QByteArray &line : child->lines()) {
            EXPECT_FALSE(line.startsWith("F ")) << "writer " << writer << ": " << line.toStdString();
            if (line.startsWith("S ")) {
                const QByteArrayList counts = line.mid(2).split(' ');
                committed = counts.value(0).toInt();
                failed = counts.value(1).toInt();
            }
        }
        ASSERT_GE(committed, 0) << "writer " << writer << " did not finish: " << child->errors().toStdString();
        EXPECT_EQ(failed, 0) << "writer " << writer;
        // The busy wait backs off, so one writer may get few turns; each gets some.
        EXPECT_GT(committed, 0) << "writer " << writer;

        auto db = openDatabase(path);
        auto rs = db->openRecordset(
            QStringLiteral("select count(*), min(n), max(n) from shared_rows where writer = ?"), {writer});
        EXPECT_EQ(rs->value(0).toInt(), committed) << "writer " << writer;
        EXPECT_EQ(rs->value(1).toInt(), 1) << "writer " << writer;
        EXPECT_EQ(rs->value(2).toInt(), committed) << "writer " << writer;
        total += committed;
    }
    EXPECT_GT(total, 10);
    auto db = openDatabase(path);
    EXPECT_EQ(db->openRecordset(QStringLiteral("select n from shared_count"))->value(0).toInt(), total);
    EXPECT_EQ(integrity(*db), u"ok");
}

} // namespace
} // namespace kovra::test
