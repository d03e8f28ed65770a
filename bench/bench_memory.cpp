// Peak memory (VmHWM, the resident set's high-water mark) of a list loaded in full and drawn:
//
//   list     a filter grid as the program's lists use it (shadow mode), 1,000,000 ledger rows in
//            five columns
//   owning   the same grid holding its own texts
//   anchor   a QTableView over a QSqlQueryModel of the same statement, fetched in full
//   ledger   the ledger view "经营流水" as the manager over the whole of 2024 in a 1,000,000-row
//            ledger, no quick-filter word
//
// Each is a child process of this program, started in turn `runs` times (first argument, default
// 3) so that no run inherits another's heap; a child prints "peak <kB> rows <n>" once its window has
// painted rows. The parent prints each run and the medians, and the list's ratio to the anchor.
#include "BenchScreen.h"
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "LedgerGenerator.h"
#include "MyDatePickerS.h"
#include "RawSqlite.h"
#include "reports/FrmLedgerView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace kovra;

namespace {

const QString KovraSelect = QStringLiteral("select 流水号, 日期, 商品编号, 数量, 单价 from 流水清单 where 1=1 ");
const QString KovraOrder = QStringLiteral(" ORDER BY 流水号");
const QString AnchorSelect = QStringLiteral("select 流水号, 日期, 商品编号, 数量, 单价 from 流水清单 ORDER BY 流水号");

// A figure of /proc/self/status in kB, such as "VmHWM" (the peak) or "RssFile" (mapped files).
long long statusKilobytes(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The highest RssAnon seen, sampled every few milliseconds: the process's own memory at its peak,
// without the pages of files it maps.
class OwnPeak {
public:
    OwnPeak()
        : m_thread([this] {
            while (!m_stop) {
                m_peak = std::max(m_peak.load(), statusKilobytes("RssAnon"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~OwnPeak()
    {
        m_stop = true;
        m_thread.join();
    }
    long long kilobytes() const { return std::max(m_peak.load(), statusKilobytes("RssAnon")); }

private:
    std::atomic<bool> m_stop {false};
    std::atomic<long long> m_peak {0};
    std::thread m_thread;
};

OwnPeak &ownPeak()
{
    static OwnPeak peak;
    return peak;
}

// Reports the peak and ends the process after the watched widget's first paint once rows are in.
class AfterPaint : public QObject {
public:
    explicit AfterPaint(const int &rows)
        : m_rows(rows)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_rows > 0) {
            QTimer::singleShot(0, [this] {
                // The peak, and what of the memory now held is the process's own and what is
                // mapped from files (the shop file that SQLite reads through a memory map).
                std::printf("peak %lld rows %d own %lld file %lld\n", statusKilobytes("VmHWM"), m_rows,
                    ownPeak().kilobytes(), statusKilobytes("RssFile"));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const int &m_rows;
};

int listChild(const QString &path, bool shadow)
{
    bench::useBenchPlatform();
    const std::unique_ptr<Connection> db = openDatabase(path);
    CPublic pub;
    pub.setCdb(db.get());
    int rows = 0;
    AfterPaint watch(rows);
    FilterMC fmc;
    fmc.resize(900, 600);
    bench::setUpListGrid(fmc, KovraSelect, KovraOrder, shadow);
    fmc.MC()->installEventFilter(&watch);
    fmc.Load(false);
    fmc.RefreshMC();
    // The whole list, which the grid reads beside the window.
    fmc.completeRows();
    fmc.show();
    rows = fmc.MC()->GetRows();
    fmc.MC()->update();
    const int rc = QApplication::exec();
    pub.setCdb(nullptr);
    return rc;
}

int anchorChild(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    int rows = 0;
    AfterPaint watch(rows);
    QSqlQueryModel model;
    model.setQuery(AnchorSelect, db);
    while (model.canFetchMore())
        model.fetchMore();
    QTableView view;
    view.resize(900, 600);
    view.setModel(&model);
    view.viewport()->installEventFilter(&watch);
    view.show();
    rows = model.rowCount();
    return QApplication::exec();
}

int ledgerChild(const QString &path)
{
    bench::useBenchPlatform();
    const std::unique_ptr<Connection> db = openDatabase(path);
    CPublic pub;
    pub.setCdb(db.get());
    ClsDBFunction query;
    ShopContext shop;
    shop.db = &query;
    shop.pub = &pub;
    shop.user.OperatorNo = ManagerUserNo;
    shop.user.OperatorName = QStringLiteral("管理员");
    shop.user.Powers.fill(true);
    shop.user.Powers[0] = false;
    int rows = 0;
    AfterPaint watch(rows);
    {
        FrmLedgerView view(shop);
        view.resize(1200, 800);
        view.MyDatePickerS1->setSelDate(0, QStringLiteral("2024-1-1"));
        view.MyDatePickerS1->setSelDate(1, QStringLiteral("2024-12-31"));
        view.MyDatePickerS1->setDateEnable(0, true);
        view.MyDatePickerS1->setDateEnable(1, true);
        // The date changes asked for a delayed refresh; this one refresh is the one measured.
        if (QTimer *delay = view.FilterMC1->TimDelay())
            delay->stop();
        view.FilterMC1->RefreshMC();
        view.FilterMC1->completeRows();
        view.FilterMC1->MC()->installEventFilter(&watch);
        view.show();
        rows = view.FilterMC1->MC()->GetRows();
        view.FilterMC1->MC()->update();
        QApplication::exec();
    }
    pub.setCdb(nullptr);
    return 0;
}

struct Peak {
    long long kilobytes = -1;
    long long rows = -1;
    long long own = -1;
    long long file = -1;
};

Peak runChild(const QString &mode, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, path});
    Peak peak;
    while (peak.kilobytes < 0 && child.waitForReadyRead(900000)) {
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.size() == 8 && words[0] == "peak") {
                peak.kilobytes = words[1].toLongLong();
                peak.rows = words[3].toLongLong();
                peak.own = words[5].toLongLong();
                peak.file = words[7].toLongLong();
            }
        }
    }
    child.waitForFinished(900000);
    return peak;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child")) {
        ownPeak();
        if (args[2] == QLatin1String("list"))
            return listChild(args[3], true);
        if (args[2] == QLatin1String("owning"))
            return listChild(args[3], false);
        if (args[2] == QLatin1String("ledger"))
            return ledgerChild(args[3]);
        return anchorChild(args[3]);
    }

    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const QString path = bench::ledgerDatabase(bench::scalingShape(1000000));
    const QStringList modes
        = {QStringLiteral("list"), QStringLiteral("owning"), QStringLiteral("anchor"), QStringLiteral("ledger")};
    std::map<QString, std::vector<double>> peaks, ownPeaks;
    std::map<QString, long long> rows;
    for (int i = 0; i < runs; ++i) {
        for (const QString &mode : modes) {
            const Peak peak = runChild(mode, path);
            peaks[mode].push_back(double(peak.kilobytes) / 1024.0);
            rows[mode] = peak.rows;
            ownPeaks[mode].push_back(double(peak.own) / 1024.0);
            std::printf("run %d: %-7s %8.1f MB peak (%8.1f MB own), %lld rows, %.1f MB of mapped files at the end\n",
                i + 1, qPrintable(mode), peaks[mode].back(), ownPeaks[mode].back(), peak.rows,
                double(peak.file) / 1024.0);
            std::fflush(stdout);
        }
    }
    std::printf("peak memory, loaded in full and drawn (median of %d): VmHWM, and own memory (RssAnon)\n", runs);
    for (const QString &mode : modes)
        std::printf("  %-7s %8.1f MB  %8.1f MB own  (%lld rows)\n", qPrintable(mode), bench::median(peaks[mode]),
            bench::median(ownPeaks[mode]), rows[mode]);
    const double anchor = bench::median(peaks[QStringLiteral("anchor")]);
    const double anchorOwn = bench::median(ownPeaks[QStringLiteral("anchor")]);
    for (const QString &mode : {QStringLiteral("list"), QStringLiteral("owning")})
        std::printf("  ratio %s/anchor  %.2f, own memory %.2f\n", qPrintable(mode), bench::median(peaks[mode]) / anchor,
            bench::median(ownPeaks[mode]) / anchorOwn);
    return 0;
}
