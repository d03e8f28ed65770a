// "备份与恢复" opening beside thirty dated copies of a shop of 10k to 1M ledger rows, until it is up
// and painted and then closed again (which stops the check under way), beside the full check of one
// copy: what the list used to pay for each of its copies before it showed. "ratio" is the opening
// and closing over one such check; "up_ms" is the opening alone, until the list is painted.
#include "BenchScreen.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"
#include "shell/DailyCompaction.h"
#include "shell/FrmBackup.h"
#include "shell/ShopContext.h"

#include "CPublic.h"

#include <QCoreApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ListedCopies = 30;

void BM_OpenBackupDialog(benchmark::State &state)
{
    kovra::bench::useBenchPlatform();
    if (kovra::bench::skipWhenDiskShort(state, 1))
        return;
    const QString source = kovra::bench::ledgerDatabase(kovra::bench::scalingShape(state.range(0)));
    QTemporaryDir dir(kovra::bench::dataFolder() + QStringLiteral("/backup-open-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("kovraDB.mdb"));
    if (!QFile::copy(source, path))
        std::abort();
    // Links to the one copy: thirty files to list and check, without thirty times the disk.
    const QDate today = QDate::currentDate();
    for (int day = 0; day < ListedCopies; ++day) {
        const QString copy = kovra::compactionBackupPath(path, today.addDays(-day));
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(copy).constData()) != 0)
            std::abort();
    }
    auto db = kovra::openDatabase(path);
    kovra::CPublic pub;
    pub.setCdb(db.get());
    kovra::ClsDBFunction query;
    kovra::ShopContext shop;
    shop.db = &query;
    shop.pub = &pub;
    kovra::ShopFileAccess access;
    access.path = path;
    const QString checked = kovra::compactionBackupPath(path, today);
    std::vector<double> up;
    kovra::bench::runPaired(
        state, "open",
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            kovra::FrmBackup dialog(shop, access);
            dialog.show();
            QCoreApplication::processEvents();
            if (dialog.LstCopies->rowCount() != ListedCopies)
                std::abort();
            up.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        },
        [&] {
            if (!kovra::checkDatabaseFile(checked, false).isEmpty())
                std::abort();
        });
    pub.setCdb(nullptr);
    std::sort(up.begin(), up.end());
    state.counters["up_ms"] = up[up.size() / 2];
}

} // namespace

BENCHMARK(BM_OpenBackupDialog)->Apply(kovra::bench::scalingSizes)->Iterations(3);

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
