// Posting a sales issue of 200 lines on a shop on a database server, through the program's save
// (DealDocument::SaveDoc(true): both stock checks, the question, the serializable write, the
// document shown again and the number list refilled), beside the least work that gives the same
// stored result written by hand on raw libpq: one serializable transaction, the number looked up,
// one prepared stock check a lot, one prepared INSERT a line, the remark, COMMIT.
//
// The server is the one KOVRA_BENCH_SERVER (or else KOVRA_TEST_SERVER) names; tools/pg-setup.sh
// starts one. The shop (200 items, a lot of each with stock for every iteration, a customer) is
// made once, in a schema of its own. Every iteration runs both sides, in turn first; the posted
// rows are removed untimed.
#include "BenchScreen.h"
#include "BenchServer.h"
#include "RawSqlite.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "documents/DealDocument.h"
#include "shell/ShopContext.h"
#include "shop_file/ShopDatabase.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Lines = 200;
const char *const Schema = "kovra_bench_server_deals_v1";
const QString RawSn = QStringLiteral("基准-0001");

bool ensureShop()
{
    static const bool ready = kovra::bench::ensureBenchSchema(Schema, [](kovra::Connection &db) {
        kovra::shop_file::createServerShop(db);
        db.execute(QStringLiteral("INSERT INTO 往来单位信息 (往来单位名称, 作为客户) VALUES ('基准客户', -1)"));
        for (int i = 1; i <= Lines; ++i) {
            db.execute(QStringLiteral("INSERT INTO 商品信息 (商品名称, 计量单位) VALUES (?, '个')"),
                {QStringLiteral("商品%1").arg(i)});
            db.execute(
                QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 是否作废, 单据编号, 日期, 往来单位, 单据属性, "
                               "商品编号, 数量, 单价, 作为单价参考, 制单人) VALUES (?, -1, 0, '采购2024-01-01-0001', "
                               "#2024-01-01#, 1, 1, ?, 1000000, 2, 0, 1)"),
                {i, i});
        }
    });
    return ready;
}

struct Shop {
    Shop()
        : db(kovra::openServerDatabase(kovra::bench::benchServerSchema(Schema)))
    {
        kovra::bench::useBenchPlatform();
        library.emplace(db.get());
        pub.setCdb(db.get());
        shop.db = &query;
        shop.pub = &pub;
        shop.user.OperatorNo = 1;
        shop.user.Powers.fill(true);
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

    std::unique_ptr<kovra::Connection> db;
    std::optional<kovra::ScopedLibraryShop> library;
    kovra::CPublic pub;
    kovra::ClsDBFunction query;
    kovra::ShopContext shop;
    int customer = 0;
};

// The hand-written side, on a libpq connection of its own.
class RawPg {
public:
    explicit RawPg(int customer)
        : m_customer(QByteArray::number(customer))
    {
        m_conn = PQconnectdb(kovra::bench::benchServerSchema(Schema).toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            std::abort();
        prepare("taken", "SELECT 1 FROM 流水清单 WHERE 单据编号=$1 LIMIT 1");
        prepare("stock", "SELECT sum(数量) FROM 流水清单 WHERE 流水号=$1 AND 是否上账=-1");
        prepare("delete", "DELETE FROM 流水清单 WHERE 单据编号=$1");
        prepare("insert",
            "INSERT INTO 流水清单 (流水号,是否上账,是否作废,单据编号,日期,往来单位,单据属性,商品编号,数量,单价,"
            "作为单价参考,制单人) VALUES ($1,-1,0,$2,'2024-03-15 10:30:00',$3,3,$4,-1,2.5,-1,1)");
        prepare("remark", "INSERT INTO 单据附加信息表 (单据编号, 备注) VALUES ($1, '基准')");
    }
    ~RawPg() { PQfinish(m_conn); }
    RawPg(const RawPg &) = delete;
    RawPg &operator=(const RawPg &) = delete;

    void post()
    {
        const QByteArray sn = RawSn.toUtf8();
        command("BEGIN ISOLATION LEVEL SERIALIZABLE");
        if (run("taken", {sn.constData()}, PGRES_TUPLES_OK) != 0)
            std::abort();
        for (int lot = 1; lot <= Lines; ++lot) {
            const QByteArray l = QByteArray::number(lot);
            run("stock", {l.constData()}, PGRES_TUPLES_OK);
        }
        run("delete", {sn.constData()}, PGRES_COMMAND_OK);
        for (int lot = 1; lot <= Lines; ++lot) {
            const QByteArray l = QByteArray::number(lot);
            run("insert", {l.constData(), sn.constData(), m_customer.constData(), l.constData()}, PGRES_COMMAND_OK);
        }
        run("remark", {sn.constData()}, PGRES_COMMAND_OK);
        command("COMMIT");
    }

private:
    void prepare(const char *name, const char *sql)
    {
        PGresult *r = PQprepare(m_conn, name, sql, 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::abort();
        PQclear(r);
    }
    void command(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::abort();
        PQclear(r);
    }
    int run(const char *name, std::initializer_list<const char *> values, ExecStatusType expected)
    {
        std::vector<const char *> v(values);
        PGresult *r = PQexecPrepared(m_conn, name, int(v.size()), v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != expected)
            std::abort();
        const int rows = PQntuples(r);
        PQclear(r);
        return rows;
    }

    PGconn *m_conn = nullptr;
    QByteArray m_customer;
};

void fill(Shop &s, kovra::DealDocument &d, kovra::KovraCellModel &m)
{
    d.NewDoc();
    d.SelectedUnitSn = s.customer;
    d.Remark = QStringLiteral("基准");
    m.SetRows(Lines);
    for (int i = 1; i <= Lines; ++i) {
        m.SetTextByCell2(QString::number(i), i, kovra::LotTitle);
        m.SetTextByCell2(QString::number(i), i, kovra::ItemTitle);
        m.SetTextByCell2(QStringLiteral("1"), i, kovra::QuantityTitle);
        m.SetTextByCell2(QStringLiteral("2.5"), i, kovra::PriceTitle);
    }
}

void BM_ServerPost(benchmark::State &state)
{
    if (!ensureShop()) {
        state.SkipWithError(kovra::bench::NoBenchServer);
        return;
    }
    Shop s;
    kovra::KovraCellModel model;
    kovra::DealDocument d(kovra::DocSales, s.shop, model);
    d.setUpLines();
    d.ReloadDocSn();
    RawPg raw(s.customer);
    QString posted;
    kovra::bench::runPaired(
        state, "program",
        [&] {
            if (d.SaveDoc(true) != 0 || d.m_DocState != kovra::DocPosted)
                std::abort();
            posted = d.DocSn;
        },
        [&] { raw.post(); },
        [&] {
            s.removeDoc(posted);
            s.removeDoc(RawSn);
        },
        [&] { fill(s, d, model); });
}

BENCHMARK(BM_ServerPost)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
