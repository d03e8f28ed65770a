// The child side of the crash and two-writer tests: writes to a database through the engine and
// reports each step on stdout, unbuffered, so that the parent knows what was committed when it
// kills this process.
//   write <db> <first transaction>       writes transactions until killed
//   compact <db> <yyyy-MM-dd>            runs the daily compaction once
//   share <db> <writer> <milliseconds>   opens, writes one transaction and closes, for that long
#include "CrashRows.h"

#include "Engine.h"
#include "shell/DailyCompaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace kovra;

void say(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) != out.size())
        std::_Exit(3);
}

int writeUntilKilled(const QString &path, int first)
{
    auto db = openDatabase(path);
    say("R");
    for (int tx = first;; ++tx) {
        say("B " + QByteArray::number(tx));
        Transaction transaction(*db);
        for (int seq = 0; seq < test::crashRowsOf(tx); ++seq)
            db->execute(test::InsertCrashRow, {tx, seq, test::crashPayload(tx, seq)});
        transaction.commit();
        say("C " + QByteArray::number(tx));
    }
}

int compact(const QString &path, const QDate &today)
{
    auto db = openDatabase(path);
    say("R");
    const CompactionReport report = compactDatabase(*db, path, today);
    say("D " + QByteArray(report.liveReplaced ? "replaced" : "kept ") + report.failure.toUtf8());
    return report.liveReplaced ? 0 : 1;
}

int shareWithAnother(const QString &path, int writer, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    int committed = 0;
    int failed = 0;
    say("R");
    while (clock.elapsed() < milliseconds) {
        try {
            auto db = openDatabase(path);
            Transaction transaction(*db);
            db->execute(test::InsertSharedRow, {writer, committed + 1, test::crashPayload(committed, writer)});
            db->execute(test::CountSharedWrite);
            transaction.commit();
            ++committed;
        } catch (const EngineError &e) {
            ++failed;
            say("F " + QByteArray::number(e.code, 16) + ' ' + e.description.toUtf8());
        }
    }
    say("S " + QByteArray::number(committed) + ' ' + QByteArray::number(failed));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "write") == 0)
            return writeUntilKilled(path, std::atoi(argv[3]));
        if (std::strcmp(argv[1], "compact") == 0)
            return compact(path, QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate));
        if (std::strcmp(argv[1], "share") == 0 && argc == 5)
            return shareWithAnother(path, std::atoi(argv[3]), std::atoi(argv[4]));
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
