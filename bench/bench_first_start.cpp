// The start of the program up to the login window on a shop of 10k to 10M ledger rows, as KovraDB
// starts (the day's compaction behind the login window): the first start of a day beside a later
// start of the same day, alternating; "ratio" is what the first start of a day costs over a later
// one until the window is up. "behind_ms" is the compaction that follows behind the window, on a
// thread of its own (the dated copy, its quick check and the file put in place; the full check then
// runs on another thread), and "stall_ms" the longest the window's event loop was held meanwhile.
#include "BenchScreen.h"
#include "Engine.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"
#include "RecordingPlatform.h"
#include "shell/BackgroundCompaction.h"
#include "shell/DailyCompaction.h"
#include "shell/ModMain.h"
#include "shell/ProgramState.h"
#include "users/FrmLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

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
        kovra::program().compactionBehindLogin = true;
        if (!kovra::Main() || !kovra::program().loginScreen || !kovra::program().loginScreen->isVisible())
            std::abort();
    };
    std::vector<double> behind;
    std::vector<double> stalls;
    const auto since = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    kovra::bench::runPaired(
        state, "first", [&] { start(yesterday); }, [&] { start(today); },
        [&] {
            // After a first start the compaction runs behind the window; it is timed on its own, with
            // the event loop kept running as the window's.
            const auto t0 = std::chrono::steady_clock::now();
            const bool compacting = kovra::program().compaction != nullptr;
            double stall = 0;
            while (kovra::program().compaction) {
                const auto turn = std::chrono::steady_clock::now();
                QCoreApplication::processEvents();
                stall = std::max(stall, since(turn));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (compacting && kovra::program().backupCheck) {
                behind.push_back(since(t0));
                stalls.push_back(stall);
            }
            kovra::resetProgram();
        });
    if (!behind.empty()) {
        std::sort(behind.begin(), behind.end());
        state.counters["behind_ms"] = behind[behind.size() / 2];
        state.counters["stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    }
    if (!desktop.messages.empty())
        state.SkipWithError(desktop.messageTexts().join(QLatin1Char('|')).toStdString().c_str());
}

} // namespace

BENCHMARK(BM_FirstStartOfDay)->Apply(kovra::bench::scalingSizes)->Iterations(5);

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
