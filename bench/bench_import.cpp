// Importing 10,000 items from a sheet into an empty shop: the check of every row, the mnemonic
// codes and the one-transaction store, beside the least work that gives the same rows: one
// prepared INSERT reused for every row in one transaction on the raw sqlite3 C API, binding the
// texts the import stored (its codes included). Both sides alternate in every repetition on two
// copies of the same empty shop, emptied again between repetitions (not timed).
//
//   BM_ImportItems   counters import_ms, raw_ms, ratio (median of the per-repetition ratios) and
//                    first_ratio (the first repetition, with cold caches)

#include "master_data/MasterImportLogic.h"
#include "shop_file/ShopDatabase.h"
#include "spreadsheet/SheetFile.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "RecordingPlatform.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace kovra;

namespace {

constexpr int Items = 10000;

// Names of common characters, each one unique by its number.
sheet::Sheet itemSheet()
{
    const QString chars
        = QStringLiteral("可口乐雪碧芬达红绿茶牛奶面包饼干方便面矿泉水啤酒白糖盐酱油醋味精鸡蛋大米花生油洗衣粉"
                         "肥皂牙膏毛巾纸巾电池灯泡胶带剪刀铅笔本子");
    const QStringList units {
        QStringLiteral("瓶"), QStringLiteral("听"), QStringLiteral("包"), QStringLiteral("箱"), QStringLiteral("个")};
    std::mt19937 random(35);
    sheet::Sheet sheet;
    sheet.rows.push_back({1, {QStringLiteral("商品名称"), QStringLiteral("计量单位"), QStringLiteral("商品简称")}});
    for (int i = 0; i < Items; ++i) {
        QString name;
        for (int c = 0; c < 4; ++c)
            name += chars[qsizetype(random() % std::uint32_t(chars.size()))];
        name += QString::number(i);
        sheet.rows.push_back({i + 2, {name, units[i % units.size()], name.left(2)}});
    }
    return sheet;
}

struct Shops {
    Shops()
    {
        importPath = dir.filePath(QStringLiteral("import.mdb"));
        rawPath = dir.filePath(QStringLiteral("raw.mdb"));
        shop_file::createShopDatabase(importPath);
        QFile::copy(importPath, rawPath);
        connection = openDatabase(importPath);
        library.emplace(connection.get());
        context.db = &dbf;
        context.pub = &pub;
        sqlite3_open_v2(QFile::encodeName(rawPath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Shops()
    {
        sqlite3_close(raw);
        library.reset();
    }

    void empty()
    {
        connection->execute(QStringLiteral("DELETE FROM 商品信息"));
        connection->execute(QStringLiteral("DELETE FROM sqlite_sequence"));
        sqlite3_exec(raw, "DELETE FROM 商品信息; DELETE FROM sqlite_sequence;", nullptr, nullptr, nullptr);
    }

    QTemporaryDir dir;
    QString importPath;
    QString rawPath;
    std::unique_ptr<Connection> connection;
    std::optional<ScopedLibraryShop> library;
    ClsDBFunction dbf;
    CPublic pub;
    ShopContext context;
    sqlite3 *raw = nullptr;
};

void rawInsert(sqlite3 *db, const std::vector<std::array<QByteArray, 4>> &rows)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 商品信息 (商品名称, 计量单位, 商品简称, 商品助记码) VALUES (?1, ?2, ?3, ?4)",
        -1, &insert, nullptr);
    for (const auto &row : rows) {
        for (int c = 0; c < 4; ++c)
            sqlite3_bind_text(
                insert, c + 1, row[std::size_t(c)].constData(), int(row[std::size_t(c)].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ImportItems(benchmark::State &state)
{
    ScopedRecordingPlatform desktop;
    // The words whose initials differ from their characters', as the program reads them.
    desktop.folder = QStringLiteral(KOVRA_SOURCE_DIR "/data");
    reloadPinyinWords();
    Shops shops;
    const sheet::Sheet sheet = itemSheet();

    // The rows the import stores, as the baseline binds them.
    std::vector<std::array<QByteArray, 4>> stored;
    {
        MasterImportLogic logic(MasterKind::Items, shops.context);
        logic.setSheet(sheet);
        logic.store();
        const TextResult rows = shops.connection->readTexts(
            QStringLiteral("select 商品名称, 计量单位, 商品简称, 商品助记码 from 商品信息"));
        for (const QStringList &row : rows.rows)
            stored.push_back({row[0].toUtf8(), row[1].toUtf8(), row[2].toUtf8(), row[3].toUtf8()});
        if (int(stored.size()) != Items)
            state.SkipWithError("the import did not store every item");
    }

    std::vector<double> ratios;
    double importSeconds = 0;
    double rawSeconds = 0;
    double first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shops.empty();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        MasterImportLogic logic(MasterKind::Items, shops.context);
        logic.setSheet(sheet);
        const ImportCounts counts = logic.store();
        const auto t1 = std::chrono::steady_clock::now();
        rawInsert(shops.raw, stored);
        const auto t2 = std::chrono::steady_clock::now();
        if (counts.added != Items)
            state.SkipWithError("the import did not add every item");
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        importSeconds += a;
        rawSeconds += b;
        if (ratios.empty())
            first = a / b;
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["import_ms"] = 1000 * importSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["first_ratio"] = first;
}
BENCHMARK(BM_ImportItems)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

BENCHMARK_MAIN();
