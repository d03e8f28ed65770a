// From process start to the first paint that shows rows, for a list of 1,000,000 ledger rows in
// five columns opened without stored widths: a filter grid as the program's lists use it, beside a
// QTableView over a QSqlQueryModel that fetches lazily (its first 256 rows) from the same file.
//
// The parent runs the two in turn as child processes of this program, `runs` times each (first
// argument, default 5), and prints for each the first run (a cold start) beside the median of the
// later ones (steady), and the ratio of the steady figures. A child prints the milliseconds from
// its own start to its first paint with rows as "painted <ms>"; the parent times the whole child
// from its start to that line.
#include "BenchScreen.h"
#include "CPublic.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kovra;

namespace {

const QString KovraSelect = QStringLiteral("select 流水号, 日期, 商品编号, 数量, 单价 from 流水清单 where 1=1 ");
const QString KovraOrder = QStringLiteral(" ORDER BY 流水号");
const QString AnchorSelect = QStringLiteral("select 流水号, 日期, 商品编号, 数量, 单价 from 流水清单 ORDER BY 流水号");

// Ends the process at the watched widget's first paint once `ready` holds.
class FirstPaint : public QObject {
public:
    FirstPaint(const QElapsedTimer &clock, const bool &ready)
        : m_clock(clock)
        , m_ready(ready)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ready) {
            // After the paint itself, so that the figure includes drawing the rows.
            QTimer::singleShot(0, [this] {
                std::printf("painted %lld\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
    const bool &m_ready;
};

int kovraChild(const QString &path, const QElapsedTimer &clock)
{
    bench::useBenchPlatform();
    const std::unique_ptr<Connection> db = openDatabase(path);
    CPublic pub;
    pub.setCdb(db.get());
    bool ready = false;
    FirstPaint watch(clock, ready);
    {
        FilterMC fmc;
        fmc.resize(900, 600);
        bench::setUpListGrid(fmc, KovraSelect, KovraOrder, true);
        // No widths stored: the list fits its title and then its first screenful.
        QObject::connect(
            &fmc, &FilterMC::SetFastFilter, &fmc,
            [&fmc] { ClsKovraCellExt().LoadMCColsWidth(*fmc.MC(), QStringLiteral("bench_first_rows")); },
            Qt::DirectConnection);
        fmc.MC()->installEventFilter(&watch);
        fmc.Load(false);
        fmc.RefreshMC();
        ready = fmc.MC()->GetRows() > 0;
        fmc.show();
        fmc.MC()->update();
        const int rc = QApplication::exec();
        pub.setCdb(nullptr);
        return rc;
    }
}

int anchorChild(const QString &path, const QElapsedTimer &clock)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    bool ready = false;
    FirstPaint watch(clock, ready);
    QSqlQueryModel model;
    model.setQuery(AnchorSelect, db);
    QTableView view;
    view.resize(900, 600);
    view.setModel(&model);
    view.resizeColumnsToContents(); // what a list without stored widths does there
    view.viewport()->installEventFilter(&watch);
    ready = model.rowCount() > 0;
    view.show();
    return QApplication::exec();
}

// Starts this program as a child in `mode` and returns the milliseconds to its "painted" line.
double timeChild(const QString &mode, const QString &path)
{
    QElapsedTimer clock;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, path});
    double ms = -1;
    while (child.waitForReadyRead(600000)) {
        while (child.canReadLine()) {
            if (child.readLine().startsWith("painted") && ms < 0)
                ms = double(clock.elapsed());
        }
        if (ms >= 0)
            break;
    }
    child.waitForFinished(600000);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return args[2] == QLatin1String("kovra") ? kovraChild(args[3], clock) : anchorChild(args[3], clock);

    const int runs = args.size() > 1 ? std::max(2, args[1].toInt()) : 5;
    const QString path = bench::ledgerDatabase(bench::scalingShape(1000000));
    std::vector<double> kovra, anchor;
    for (int i = 0; i < runs; ++i) {
        kovra.push_back(timeChild(QStringLiteral("kovra"), path));
        anchor.push_back(timeChild(QStringLiteral("anchor"), path));
        std::printf(
            "run %d: filter grid %.0f ms, QTableView + QSqlQueryModel %.0f ms\n", i + 1, kovra.back(), anchor.back());
        std::fflush(stdout);
    }
    const double kovraSteady = bench::median({kovra.begin() + 1, kovra.end()});
    const double anchorSteady = bench::median({anchor.begin() + 1, anchor.end()});
    std::printf("first rows drawn, 1,000,000 rows x 5 columns, process start to first paint:\n");
    std::printf("  filter grid                first %.0f ms, steady %.0f ms\n", kovra.front(), kovraSteady);
    std::printf("  QTableView+QSqlQueryModel  first %.0f ms, steady %.0f ms\n", anchor.front(), anchorSteady);
    std::printf("  ratio (steady)             %.2f\n", anchorSteady > 0 ? kovraSteady / anchorSteady : -1.0);
    return 0;
}
