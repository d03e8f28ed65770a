// The start of the program up to the login window on a shop of 10k to 10M ledger rows: the first
// start of a day (the compaction, its dated copy and the copy's quick check; the full check then
// runs in the background) beside a later start of the same day, which only opens the shop. The
// two alternate; "ratio" is what the first start of a day costs over a later one.
#include "BenchScreen.h"
#include "Engine.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"
#include "RecordingPlatform.h"
#include "shell/DailyCompaction.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void recordCompaction(const QString &path, const QString &day)
{
    auto db = kovra::openDatabase(path);
    db->execute(QStringLiteral("DELETE FROM 压缩记录"));
    db->execute(QStringLiteral("INSERT INTO 压缩记录 (上次压缩日期) VALUES (?)"), {day});
}

void BM_FirstStartOfDay(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 3))
        return;
    const QString source = kovra::bench::ledgerDatabase(kovra::bench::scalingShape(state.range(0)));
    QTemporaryDir dir(kovra::bench::dataFolder() + QStringLiteral("/start-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("kovraDB.mdb"));
    if (!QFile::copy(source, path))
        std::abort();
    kovra::ScopedRecordingPlatform desktop;
    desktop.folder = dir.path();
    const QString today = desktop.today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = desktop.today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Each side writes the day of the last compaction it starts from; both pay the same for it.
    auto start = [&](const QString &lastCompaction) {
        recordCompaction(path, lastCompaction);
        if (!kovra::Main() || !kovra::program().loginScreen || !kovra::program().loginScreen->isVisible())
            std::abort();
    };
    kovra::bench::runPaired(
        state, "first", [&] { start(yesterday); }, [&] { start(today); }, [] { kovra::resetProgram(); });
    if (!desktop.messages.empty())
        state.SkipWithError(desktop.messageTexts().join(QLatin1Char('|')).toStdString().c_str());
}

} // namespace

BENCHMARK(BM_FirstStartOfDay)->Apply(kovra::bench::scalingSizes)->Iterations(5);

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
