// The data layer against the raw sqlite3 C API on the same file, and the Jet translator on the
// longest view text the set-up tool writes.
//
//   BM_GetDBByOpenstr3        the query helper over 100,000 ledger rows of 13 columns
//   BM_RawSqliteToText        baseline: the same SELECT stepped with sqlite3, every value copied to text
//   BM_TranslateLongestView   translateJet of view 10 (流水查询_价格_成本) with extra columns

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "LedgerGenerator.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace kovra;

namespace {

constexpr kovra::bench::LedgerShape Ledger {"kovra_bench_ledger_100k_v1.mdb", 700, 33334, 100000};
constexpr int LedgerRows = Ledger.ledgerRows;
const char *const LedgerSelect = "select * from 流水清单";

struct LedgerFile {
    QString path = kovra::bench::ledgerDatabase(Ledger);
};

LedgerFile &ledger()
{
    static LedgerFile file;
    return file;
}

void BM_GetDBByOpenstr3(benchmark::State &state)
{
    auto connection = kovra::openDatabase(ledger().path);
    CPublic pub;
    pub.setCdb(connection.get());
    ClsDBFunction f;
    const QString sql = QString::fromUtf8(LedgerSelect);
    for (auto _ : state) {
        ClsDBFunction::TextTable table;
        long ii = 0, jj = 0;
        if (f.GetDBByOpenstr3(sql, table, ii, jj) != 0 || ii != LedgerRows - 1 || jj != 12)
            state.SkipWithError("GetDBByOpenstr3 failed");
        benchmark::DoNotOptimize(table);
    }
    pub.setCdb(nullptr);
    state.SetItemsProcessed(state.iterations() * LedgerRows);
}
BENCHMARK(BM_GetDBByOpenstr3)->Unit(benchmark::kMillisecond);

void BM_RawSqliteToText(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ledger().path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, LedgerSelect, -1, &stmt, nullptr);
        const int cols = sqlite3_column_count(stmt);
        std::vector<QString> cells;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                cells.push_back(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
            }
        }
        sqlite3_finalize(stmt);
        if (cells.size() != size_t(LedgerRows) * 13)
            state.SkipWithError("raw read failed");
        benchmark::DoNotOptimize(cells);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * LedgerRows);
}
BENCHMARK(BM_RawSqliteToText)->Unit(benchmark::kMillisecond);

// The grid loaders' way: a recordset with typed values, every field read as text.
void BM_OpenRecordsetTexts(benchmark::State &state)
{
    auto connection = kovra::openDatabase(ledger().path);
    const QString sql = QString::fromUtf8(LedgerSelect);
    for (auto _ : state) {
        auto rs = connection->openRecordset(sql);
        std::vector<QString> cells;
        cells.reserve(size_t(rs->RecordCount()) * size_t(rs->fieldCount()));
        for (; !rs->EOF(); rs->MoveNext())
            for (int c = 0; c < rs->fieldCount(); ++c)
                cells.push_back(rs->text(c));
        benchmark::DoNotOptimize(cells);
    }
    state.SetItemsProcessed(state.iterations() * LedgerRows);
}
BENCHMARK(BM_OpenRecordsetTexts)->Unit(benchmark::kMillisecond);

// One small query, as the mnemonic codes make one per character: the helper against raw sqlite3.
void BM_GetDBByOpenstrOneRow(benchmark::State &state)
{
    auto connection = kovra::openDatabase(ledger().path);
    CPublic pub;
    pub.setCdb(connection.get());
    ClsDBFunction f;
    int i = 0;
    for (auto _ : state) {
        QString result;
        f.GetDBByOpenstr(
            QStringLiteral("select 单据编号 from 流水清单 where 编号 = ") + QString::number(++i % 1000 + 1), result);
        benchmark::DoNotOptimize(result);
    }
    pub.setCdb(nullptr);
}
BENCHMARK(BM_GetDBByOpenstrOneRow)->Unit(benchmark::kMicrosecond);

void BM_RawSqliteOneRow(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ledger().path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray sql
            = (QStringLiteral("select 单据编号 from 流水清单 where 编号 = ") + QString::number(++i % 1000 + 1))
                  .toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(result);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteOneRow)->Unit(benchmark::kMicrosecond);

// View 10 as the set-up tool writes it, with the item columns 商品简称, 规格 (I) and 商品助记码 (IM)
// and the ledger columns 批号, 产地 (L) and 批号助记码 (LM).
const char *const LongestView
    = "Create View 流水查询_价格_成本 As SELECT 流水清单.编号, 流水清单_流水属性.单据类型, 流水清单.流水号, "
      "流水清单.单据编号, "
      "流水清单.日期, 往来单位信息.往来单位简称, 商品信息.商品编号, 商品信息.商品名称, 商品信息.计量单位, "
      "商品信息.商品简称, "
      "商品信息.规格, 流水清单.数量, 流水清单.单价, [流水清单.数量]*[流水清单.单价] AS 金额, 流水清单.批号, "
      "流水清单.产地, "
      "流水号成本来源查询.单价 AS 成本单价, [流水清单.数量]*[流水号成本来源查询].[单价] AS 成本金额, "
      "往来单位信息_1.往来单位简称 "
      "AS 供货商, 流水清单.批号助记码, 商品信息.商品助记码, 往来单位信息.往来单位简称助记码, 流水清单.是否上账, "
      "流水清单.是否作废, "
      "往来单位信息_1.往来单位简称助记码 AS 供货商助记码 FROM ((((流水清单 LEFT JOIN 流水清单_流水属性 ON "
      "流水清单.单据属性 = "
      "流水清单_流水属性.属性编号) LEFT JOIN 商品信息 ON 流水清单.商品编号 = 商品信息.商品编号) LEFT JOIN "
      "流水号成本来源查询 ON "
      "流水清单.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 AS 往来单位信息_1 ON "
      "流水号成本来源查询.往来单位 = "
      "往来单位信息_1.往来单位编号) LEFT JOIN 往来单位信息 ON 流水清单.往来单位 = 往来单位信息.往来单位编号 WHERE "
      "(((流水清单.是否上账)=True) AND ((流水清单.是否作废)=False)) ";

void BM_TranslateLongestView(benchmark::State &state)
{
    const QString text = QString::fromUtf8(LongestView);
    for (auto _ : state)
        benchmark::DoNotOptimize(kovra::translateJet(text));
}
BENCHMARK(BM_TranslateLongestView)->Unit(benchmark::kMicrosecond);

// View 3, whose right join the translator turns around (a second pass over the tokens).
const char *const RightJoinView
    = "Create View 库存数量_商品信息_成本信息 As SELECT 库存数量.流水号, 库存数量.商品编号, 商品信息.商品名称, "
      "商品信息.计量单位, 商品信息.商品简称, 库存数量.库存数量, 流水号成本来源查询.单价 AS 成本单价, "
      "[库存数量]*[流水号成本来源查询].[单价] AS 成本金额, 往来单位信息.往来单位简称 AS 供货商, "
      "往来单位信息.往来单位简称助记码 AS 供货商助记码, 商品信息.商品助记码 FROM ((商品信息 RIGHT JOIN 库存数量 ON "
      "商品信息.商品编号 = 库存数量.商品编号) LEFT JOIN 流水号成本来源查询 ON 库存数量.流水号 = "
      "流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 ON 流水号成本来源查询.往来单位 = 往来单位信息.往来单位编号 ";

void BM_TranslateRightJoinView(benchmark::State &state)
{
    const QString text = QString::fromUtf8(RightJoinView);
    for (auto _ : state)
        benchmark::DoNotOptimize(kovra::translateJet(text));
}
BENCHMARK(BM_TranslateRightJoinView)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
