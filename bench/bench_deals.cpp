// Posting a sales issue of 200 lines, and loading it back, at 10k, 100k, 1M and 10M ledger rows,
// beside the least work that gives the same stored result, written by hand on the raw sqlite3 C
// API: one BEGIN IMMEDIATE, one stock check over the document's lots, one prepared INSERT reused
// for every line, the remark, one COMMIT, with the program's durability (rollback journal,
// synchronous=FULL).
//
//   BM_Post           DealDocument::SaveDoc(true): both checks, the question, the write, the
//                     document shown again and the number list brought up to date
//   BM_PostOnScreen   "上账" clicked on the sales-issue screen with its number box filled and its
//                     stock panel shown and started, so the box and the panel follow the posting
//   BM_PostOnScreenWholeStock  the same with the panel's partner filter unticked: the panel lists
//                     every lot in stock, the posted ones among them
//   BM_Load           LoadDoc of a posted issue, beside the lines, header and remark read by hand
//
// The argument is the ledger's size. Every iteration runs both sides, in turn first; the posted
// rows are removed untimed, and the number list is refilled untimed: the hand-written side writes
// through a connection of its own, which the program takes for another copy of the program. "first_*" is the first
// iteration, the others the medians of the rest. The run works on a copy of the benchmarks' ledger database, since it
// writes; a size the disk has no room for is skipped with a note. The 10M file takes minutes to make the first time.
#include "BenchScreen.h"
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "KovraCellModel.h"
#include "LedgerGenerator.h"
#include "RawSqlite.h"
#include "cIniFile.h"
#include "documents/DealDocument.h"
#include "documents/DealSql.h"
#include "documents/FrmDeals.h"
#include "documents/UCStockSelect.h"
#include "partners/UCUnitSelect.h"
#include "shell/ShopContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kovra::bench::check;
using kovra::bench::LedgerShape;
constexpr int Lines = 200;
const QString RawSn = QStringLiteral("基准-0001");

struct Shop {
    explicit Shop(const LedgerShape &shape)
        : dir(kovra::bench::dataFolder() + QStringLiteral("/deals-XXXXXX"))
    {
        kovra::bench::useBenchPlatform();
        path = dir.filePath(QStringLiteral("kovraDB.mdb"));
        if (!QFile::copy(kovra::bench::ledgerDatabase(shape), path))
            std::abort();
        db = kovra::openDatabase(path);
        ini.INIFile = dir.filePath(QStringLiteral("Setting.ini"));
        library.emplace(db.get(), &ini);
        pub.setCdb(db.get());
        shop.db = &query;
        shop.pub = &pub;
        shop.settingsFile = &ini;
        shop.user.OperatorNo = 1;
        shop.user.Powers.fill(true);
        const QStringList ledger = kovra::columnNames(*db, kovra::columnsQuery(QStringLiteral("流水清单")));
        shop.LedgerExtraCols = kovra::ExtraColumns::of(kovra::extraColumns(ledger, 13, false));
        shop.LedgerExtraMnemonicCols = kovra::ExtraColumns::of(kovra::extraColumns(ledger, 13, true));
        const QStringList items = kovra::columnNames(*db, kovra::columnsQuery(QStringLiteral("商品信息")));
        shop.ItemExtraCols = kovra::ExtraColumns::of(kovra::extraColumns(items, 3, false));
        // 200 lots with stock enough for every iteration.
        const kovra::TextResult r = db->readTexts(QStringLiteral(
            "select 流水号, 商品编号 from 流水清单 where 单据属性=1 and 流水号<=1000 order by 流水号 desc"));
        for (int i = 0; i < Lines && i < r.rows.size(); ++i)
            lots.push_back({r.rows[i][0], r.rows[i][1]});
        if (lots.size() != std::size_t(Lines))
            std::abort();
        customer = db->readTexts(QStringLiteral("select Max(往来单位编号) from 往来单位信息 where 作为客户=True"))
                       .rows[0][0]
                       .toInt();
    }
    ~Shop() { pub.setCdb(nullptr); }

    void removeDoc(const QString &sn)
    {
        db->execute(QStringLiteral("DELETE FROM 流水清单 WHERE 单据编号=?"), {sn});
        db->execute(QStringLiteral("DELETE FROM 单据附加信息表 WHERE 单据编号=?"), {sn});
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<kovra::Connection> db;
    kovra::cIniFile ini;
    std::optional<kovra::ScopedLibraryShop> library;
    kovra::CPublic pub;
    kovra::ClsDBFunction query;
    kovra::ShopContext shop;
    std::vector<std::pair<QString, QString>> lots;
    int customer = 0;
};

// One shop at a time: the library's connection, which the query helpers use, is its own.
Shop &shopOf(long long rows)
{
    static std::unique_ptr<Shop> shop;
    static long long size = 0;
    if (!shop || size != rows) {
        shop.reset();
        shop = std::make_unique<Shop>(kovra::bench::scalingShape(rows));
        size = rows;
    }
    return *shop;
}

// The issue as the screen holds it before "上账".
void fill(Shop &s, kovra::DealDocument &d, kovra::KovraCellModel &m)
{
    d.NewDoc();
    d.SelectedUnitSn = s.customer;
    d.Remark = QStringLiteral("基准");
    m.SetRows(Lines);
    for (int i = 0; i < Lines; ++i) {
        m.SetTextByCell2(s.lots[i].first, i + 1, kovra::LotTitle);
        m.SetTextByCell2(s.lots[i].second, i + 1, kovra::ItemTitle);
        m.SetTextByCell2(QStringLiteral("1"), i + 1, kovra::QuantityTitle);
        m.SetTextByCell2(QStringLiteral("2.5"), i + 1, kovra::PriceTitle);
    }
}

// The hand-written side, on a connection of its own set up as the program's.
class Raw {
public:
    explicit Raw(Shop &s)
        : m_shop(s)
    {
        check(sqlite3_open_v2(QFile::encodeName(s.path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db,
            "open");
        sqlite3_busy_timeout(m_db, kovra::DefaultBusyTimeoutMs);
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
        m_taken = prepare("SELECT 1 FROM 流水清单 WHERE 单据编号=?1 LIMIT 1");
        m_stock = prepare("SELECT Sum(数量) FROM 流水清单 WHERE 流水号=?1 AND 是否上账=-1");
        m_delete = prepare("DELETE FROM 流水清单 WHERE 单据编号=?1");
        m_insert
            = prepare("INSERT INTO 流水清单 (流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,"
                      "数量,单价,作为单价参考,制单人) VALUES (?1,-1,0,?2,'2024-03-15 10:30:00',?3,3,?4,-1,2.5,-1,1)");
        m_remark = prepare("INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES (?1, '基准')");
        m_lines = prepare("SELECT 流水清单.流水号, 流水清单.商品编号, 商品信息.商品名称, 商品信息.计量单位, "
                          "商品信息.商品简称, abs(流水清单.数量), 流水清单.单价, 流水清单.数量*流水清单.单价 "
                          "FROM 流水清单 LEFT JOIN 商品信息 ON 流水清单.商品编号=商品信息.商品编号 "
                          "WHERE 流水清单.单据编号=?1");
        m_header = prepare("SELECT 日期,往来单位,制单人,作为单价参考,是否上账,是否作废 FROM 流水清单 "
                           "WHERE 单据编号=?1 LIMIT 1");
        m_readRemark = prepare("SELECT 备注 FROM 单据附加信息表 WHERE 单据编号=?1");
    }
    ~Raw()
    {
        for (sqlite3_stmt *s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void post()
    {
        const QByteArray sn = RawSn.toUtf8();
        exec("BEGIN IMMEDIATE");
        bind(m_taken, 1, sn);
        if (step(m_taken) == SQLITE_ROW)
            std::abort();
        for (const auto &[lot, item] : m_shop.lots) {
            sqlite3_bind_int(m_stock, 1, lot.toInt());
            check(sqlite3_step(m_stock), m_db, "stock");
            const double stock = sqlite3_column_double(m_stock, 0);
            sqlite3_reset(m_stock);
            if (stock < 1)
                std::abort();
        }
        bind(m_delete, 1, sn);
        step(m_delete);
        for (const auto &[lot, item] : m_shop.lots) {
            sqlite3_bind_int(m_insert, 1, lot.toInt());
            bind(m_insert, 2, sn);
            sqlite3_bind_int(m_insert, 3, m_shop.customer);
            sqlite3_bind_int(m_insert, 4, item.toInt());
            step(m_insert);
        }
        bind(m_remark, 1, sn);
        step(m_remark);
        exec("COMMIT");
    }

    // The document's lines as the grid shows them, its header and its remark, every value as text.
    void load(const QString &docSn)
    {
        const QByteArray sn = docSn.toUtf8();
        std::size_t rows = 0;
        for (sqlite3_stmt *s : {m_lines, m_header, m_readRemark}) {
            bind(s, 1, sn);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(s); ++c)
                    m_text = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
                ++rows;
            }
            check(rc, m_db, "load");
            sqlite3_reset(s);
        }
        if (rows != Lines + 2)
            std::abort();
    }

private:
    void exec(const char *sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), m_db, sql); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        check(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), m_db, sql);
        m_statements.push_back(s);
        return s;
    }
    static void bind(sqlite3_stmt *s, int i, const QByteArray &text)
    {
        sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int step(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        check(rc, m_db, "step");
        sqlite3_reset(s);
        return rc;
    }

    Shop &m_shop;
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
    sqlite3_stmt *m_taken = nullptr, *m_stock = nullptr, *m_delete = nullptr, *m_insert = nullptr, *m_remark = nullptr,
                 *m_lines = nullptr, *m_header = nullptr, *m_readRemark = nullptr;
    QString m_text;
};

// The program's posting (set up untimed by `prepare`, then `post`) beside the hand-written one.
void postBesideRaw(benchmark::State &state, const std::string &name, Shop &s, kovra::DealDocument &d,
    const std::function<void()> &prepare, const std::function<void()> &post)
{
    Raw raw(s);
    QString posted;
    kovra::bench::runPaired(
        state, name,
        [&] {
            post();
            if (d.m_DocState != kovra::DocPosted)
                std::abort();
            posted = d.DocSn;
        },
        [&] { raw.post(); },
        [&] {
            s.removeDoc(posted);
            s.removeDoc(RawSn);
            d.ReloadDocSn();
        },
        prepare);
}

void BM_Post(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 1))
        return;
    Shop &s = shopOf(state.range(0));
    kovra::KovraCellModel model;
    kovra::DealDocument d(kovra::DocSales, s.shop, model);
    d.setUpLines();
    d.ReloadDocSn();
    postBesideRaw(
        state, "program", s, d, [&] { fill(s, d, model); },
        [&] {
            if (d.SaveDoc(true) != 0)
                std::abort();
        });
    state.counters["numbers"] = double(d.DocSnList.size());
}

// wholeStock: the partner filter unticked, so that the panel lists every lot in stock, the posted
// ones among them, and the posting puts their stock in place.
void postOnScreen(benchmark::State &state, bool wholeStock)
{
    if (kovra::bench::skipWhenDiskShort(state, 1))
        return;
    Shop &s = shopOf(state.range(0));
    kovra::FrmDeals screen(kovra::DocSales, s.shop);
    screen.resize(1280, 800);
    screen.show();
    screen.CmdAddGoods->click();
    kovra::DealDocument &d = *screen.document();
    kovra::UCStockSelect &panel = *screen.StockSelect;
    panel.FilterMC1->TimDelay()->stop();
    panel.ChkOnlyCurUnit->setChecked(!wholeStock);
    panel.RefreshStock();
    postBesideRaw(
        state, "screen", s, d,
        [&] {
            fill(s, d, screen.MC->model());
            // As picking the customer in the partner box does: the panel lists what he may take,
            // read to its end while the lines are keyed.
            screen.UnitSelect->setSelectedUnitSn(s.customer);
            panel.setSelectedUnitSn(s.customer);
            if (!panel.FilterMC1->completeRows())
                std::abort();
        },
        [&] { screen.CmdOperate[2]->click(); });
    state.counters["numbers"] = double(screen.CmbDocSn->count());
    state.counters["panel_rows"] = double(panel.FilterMC1->MC()->GetRows());
}

void BM_PostOnScreen(benchmark::State &state)
{
    postOnScreen(state, false);
}

void BM_PostOnScreenWholeStock(benchmark::State &state)
{
    postOnScreen(state, true);
}

void BM_Load(benchmark::State &state)
{
    if (kovra::bench::skipWhenDiskShort(state, 1))
        return;
    Shop &s = shopOf(state.range(0));
    kovra::KovraCellModel model;
    kovra::DealDocument d(kovra::DocSales, s.shop, model);
    d.setUpLines();
    fill(s, d, model);
    if (d.SaveDoc(true) != 0)
        std::abort();
    const QString sn = d.DocSn;
    Raw raw(s);
    kovra::bench::runPaired(
        state, "program",
        [&] {
            if (!d.LoadDoc(sn) || model.GetRows() != Lines)
                std::abort();
        },
        [&] { raw.load(sn); });
    s.removeDoc(sn);
}

BENCHMARK(BM_Post)->Apply(kovra::bench::scalingSizes)->Iterations(9);
BENCHMARK(BM_PostOnScreen)->Apply(kovra::bench::scalingSizes)->Iterations(9);
BENCHMARK(BM_PostOnScreenWholeStock)->Apply(kovra::bench::scalingSizes)->Iterations(9);
BENCHMARK(BM_Load)->Apply(kovra::bench::scalingSizes)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
