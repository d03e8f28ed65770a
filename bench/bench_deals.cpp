// Posting a sales issue of 200 lines on a 1,000,000-row ledger, and loading it back, beside the
// SQLite statements the translator makes of the same texts, run through the raw sqlite3 C API on a
// connection with the engine's functions registered.
//
//   BM_PostVsRaw   each iteration posts a new 200-line issue (the check outside and again inside
//                  the transaction, the number, the rows, the remark, then the document shown and
//                  the number list refilled), then the baseline runs the same statements; the
//                  posted rows are removed untimed
//   BM_LoadVsRaw   LoadDoc of a posted issue, then the baseline's lines, header and remark reads
//
// "ratio" is the median of the per-iteration ratios. The run works on a copy of the benchmarks'
// ledger database, since it writes.
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "LedgerGenerator.h"
#include "LibStrings.h"
#include "QtPlatform.h"
#include "SqliteConnection.h"
#include "documents/DealDocument.h"
#include "documents/DealSql.h"
#include "shell/ShopContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using kovra::bench::check;
using kovra::bench::LedgerShape;
constexpr LedgerShape Shape {"kovra_bench_ledger_1m_v1.mdb", 20000, 100000, 1000000};
constexpr int Lines = 200;

// Questions are answered Yes; any other message ends the run with its text.
class BenchPlatform : public kovra::QtPlatform {
public:
    int systemLanguageId() override { return kovra::LangSimplifiedChinese; }
    kovra::MsgAnswer messageBox(
        const QString &text, kovra::MsgButtons buttons, kovra::MsgIcon, const QString &) override
    {
        if (buttons == kovra::MsgButtons::YesNo)
            return kovra::MsgAnswer::Yes;
        std::fprintf(stderr, "unexpected message: %s\n", text.toLocal8Bit().constData());
        std::abort();
    }
};

struct Shop {
    Shop()
    {
        kovra::setPlatform(&platform);
        kovra::reloadLibStrings();
        path = dir.filePath(QStringLiteral("kovraDB.mdb"));
        if (!QFile::copy(kovra::bench::ledgerDatabase(Shape), path))
            std::abort();
        db = kovra::openDatabase(path);
        pub.setCdb(db.get());
        shop.db = &query;
        shop.pub = &pub;
        shop.user.OperatorNo = 1;
        shop.user.Powers.fill(true);
        const QStringList ledger = kovra::columnNames(*db, kovra::columnsQuery(QStringLiteral("流水清单")));
        shop.LedgerExtraCols = kovra::ExtraColumns::of(kovra::extraColumns(ledger, 13, false));
        shop.LedgerExtraMnemonicCols = kovra::ExtraColumns::of(kovra::extraColumns(ledger, 13, true));
        const QStringList items = kovra::columnNames(*db, kovra::columnsQuery(QStringLiteral("商品信息")));
        shop.ItemExtraCols = kovra::ExtraColumns::of(kovra::extraColumns(items, 3, false));
        // 200 lots with stock enough for every iteration.
        const kovra::TextResult r = db->readTexts(
            QStringLiteral("select 流水号, 商品编号 from 库存数量 where 库存数量>=500 order by 流水号"));
        for (int i = 0; i < Lines && i < r.rows.size(); ++i)
            lots.push_back({r.rows[i][0], r.rows[i][1]});
        if (lots.size() != std::size_t(Lines))
            std::abort();
        customer = db->readTexts(QStringLiteral("select Max(往来单位编号) from 往来单位信息 where 作为客户=True"))
                       .rows[0][0]
                       .toInt();
    }
    ~Shop() { pub.setCdb(nullptr); }

    BenchPlatform platform;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<kovra::Connection> db;
    kovra::CPublic pub;
    kovra::ClsDBFunction query;
    kovra::ShopContext shop;
    std::vector<std::pair<QString, QString>> lots;
    int customer = 0;
};

Shop &shop()
{
    static Shop s;
    return s;
}

// The issue as the screen holds it before "上账".
void fill(kovra::DealDocument &d, kovra::KovraCellModel &m)
{
    d.NewDoc();
    d.SelectedUnitSn = shop().customer;
    d.Remark = QStringLiteral("基准");
    m.SetRows(Lines);
    for (int i = 0; i < Lines; ++i) {
        m.SetTextByCell2(shop().lots[i].first, i + 1, kovra::LotTitle);
        m.SetTextByCell2(shop().lots[i].second, i + 1, kovra::ItemTitle);
        m.SetTextByCell2(QStringLiteral("1"), i + 1, kovra::QuantityTitle);
        m.SetTextByCell2(QStringLiteral("2.5"), i + 1, kovra::PriceTitle);
    }
}

void removeDoc(const QString &sn)
{
    shop().db->execute(QStringLiteral("DELETE FROM 流水清单 WHERE 单据编号=?"), {sn});
    shop().db->execute(QStringLiteral("DELETE FROM 单据附加信息表 WHERE 单据编号=?"), {sn});
}

class Raw {
public:
    Raw()
    {
        check(sqlite3_open_v2(QFile::encodeName(shop().path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db,
            "open");
        kovra::engine::registerFunctions(m_db);
        sqlite3_busy_timeout(m_db, 25000);
    }
    ~Raw() { sqlite3_close(m_db); }

    // Runs a Jet text as the translator writes it, binding texts in order; returns the rows' cells.
    std::size_t run(const QString &jet, const QStringList &binds = {})
    {
        const QByteArray sql = kovra::translateJet(jet).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr), m_db, "prepare");
        std::vector<QByteArray> keep;
        for (int i = 0; i < binds.size(); ++i) {
            keep.push_back(binds[i].toUtf8());
            sqlite3_bind_text(stmt, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        }
        std::size_t cells = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                m_text = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                ++cells;
            }
        }
        check(rc, m_db, "step");
        sqlite3_finalize(stmt);
        return cells;
    }

    void check_(const QString &sn)
    {
        run(QStringLiteral("DELETE FROM 单据临时检查表"));
        for (const auto &[lot, item] : shop().lots)
            run(QStringLiteral("INSERT INTO 单据临时检查表 (流水号, 数量) VALUES (?, ?)"), {lot, QStringLiteral("1")});
        run(kovra::CheckShortStock);
        run(QStringLiteral("DELETE FROM 单据临时检查表"));
        Q_UNUSED(sn);
    }

    // The statements of a posting, in the order the program runs them.
    void post(const QString &sn)
    {
        run(kovra::DocSnTaken + QLatin1Char('\'') + sn + QLatin1Char('\''));
        run(QStringLiteral("BEGIN IMMEDIATE"));
        check_(sn);
        run(QStringLiteral("ROLLBACK"));
        run(QStringLiteral("BEGIN IMMEDIATE"));
        check_(sn);
        run(kovra::DocSnTaken + QLatin1Char('\'') + sn + QLatin1Char('\''));
        run(QStringLiteral("DELETE FROM 流水清单 WHERE 单据编号=?"), {sn});
        run(kovra::MaxStreamSn);
        for (const auto &[lot, item] : shop().lots)
            run(QStringLiteral(
                    "INSERT INTO 流水清单 "
                    "(流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,数量,单价,作为单价参考,制单人) "
                    "VALUES (?,-1,0,?,'2024-03-15 10:30:00',?,3,?,-1,2.5,-1,1)"),
                {lot, sn, QString::number(shop().customer), item});
        run(QStringLiteral("INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES (?, '基准')"), {sn});
        run(QStringLiteral("COMMIT"));
        // The save ends by showing the stored document and refilling the number list.
        load(sn, m_titles);
        run(kovra::DocSnListStart + QStringLiteral("3") + kovra::DocSnListGroup);
    }
    QString m_titles;

    // The reads of LoadDoc.
    void load(const QString &sn, const QString &titles)
    {
        const QString q = QLatin1Char('\'') + sn + QLatin1Char('\'');
        run(QStringLiteral("select ") + titles + kovra::LinesFrom + q);
        for (const char *c : {"日期", "往来单位", "制单人", "作为单价参考", "是否上账", "是否作废"})
            run(QStringLiteral("select ") + QString::fromUtf8(c) + kovra::HeaderFrom + q);
        run(kovra::RemarkBySn + q);
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_text;
};

void report(benchmark::State &state, std::vector<double> &ratios, double a, double b)
{
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["program_ms"] = 1000 * a / n;
    state.counters["raw_ms"] = 1000 * b / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

void BM_PostVsRaw(benchmark::State &state)
{
    kovra::KovraCellModel model;
    kovra::DealDocument d(kovra::DocSales, shop().shop, model);
    d.setUpLines();
    Raw raw;
    QStringList titles;
    for (int c = 0; c <= model.GetCols(); ++c)
        titles << model.GetTextByCell(0, c);
    raw.m_titles = titles.join(QLatin1Char(','));
    std::vector<double> ratios;
    double a = 0, b = 0;
    for (auto _ : state) {
        fill(d, model);
        const auto t0 = std::chrono::steady_clock::now();
        if (d.SaveDoc(true) != 0)
            std::abort();
        const auto t1 = std::chrono::steady_clock::now();
        const QString sn = d.DocSn;
        state.PauseTiming();
        removeDoc(sn);
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        raw.post(sn);
        const auto t3 = std::chrono::steady_clock::now();
        state.PauseTiming();
        removeDoc(sn);
        state.ResumeTiming();
        a += std::chrono::duration<double>(t1 - t0).count();
        b += std::chrono::duration<double>(t3 - t2).count();
        ratios.push_back(
            std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t3 - t2).count());
    }
    report(state, ratios, a, b);
}

void BM_LoadVsRaw(benchmark::State &state)
{
    kovra::KovraCellModel model;
    kovra::DealDocument d(kovra::DocSales, shop().shop, model);
    d.setUpLines();
    fill(d, model);
    if (d.SaveDoc(true) != 0)
        std::abort();
    const QString sn = d.DocSn;
    QStringList titles;
    for (int c = 0; c <= model.GetCols(); ++c)
        titles << model.GetTextByCell(0, c);
    Raw raw;
    std::vector<double> ratios;
    double a = 0, b = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!d.LoadDoc(sn) || model.GetRows() != Lines)
            std::abort();
        const auto t1 = std::chrono::steady_clock::now();
        raw.load(sn, titles.join(QLatin1Char(',')));
        const auto t2 = std::chrono::steady_clock::now();
        a += std::chrono::duration<double>(t1 - t0).count();
        b += std::chrono::duration<double>(t2 - t1).count();
        ratios.push_back(
            std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
    }
    report(state, ratios, a, b);
    removeDoc(sn);
}

BENCHMARK(BM_PostVsRaw)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LoadVsRaw)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
