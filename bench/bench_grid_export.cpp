// The .xlsx workbook against the XML spreadsheet of the same grid: 100,000 rows of ten columns
// (Chinese names, codes, whole numbers, amounts with four decimals, dates, empty cells), each
// written to a file in the temporary folder. The file's size is reported beside the time.

#include "KovraCellModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace kovra;

namespace {

constexpr int Rows = 100000;
constexpr int LastCol = 9;

KovraCellModel &exportGrid()
{
    static std::unique_ptr<KovraCellModel> grid = [] {
        static const QString names[] = {QStringLiteral("螺丝刀"), QStringLiteral("扳手"), QStringLiteral("货架"),
            QStringLiteral("Bolt & Nut"), QStringLiteral("钳子<大>")};
        auto g = std::make_unique<KovraCellModel>();
        g->SetTitTexts(QStringLiteral("名称,编号,数量,单价,金额,日期,仓库,备注,单位,经手人"), true);
        g->SetFormatByCol(McColFormatNum, 2, 4);
        g->SetFormatByCol(McColFormatDate, 5);
        g->RedimCells(Rows, LastCol);
        std::mt19937 random(7);
        for (int r = 1; r <= Rows; ++r) {
            const unsigned v = random();
            g->SetTextByCell(names[v % 5] + QString::number(v % 997), r, 0);
            g->SetTextByCell(QStringLiteral("%1").arg(v % 10000, 4, 10, QLatin1Char('0')), r, 1);
            g->SetTextByCell(QString::number(int(v % 200) - 20), r, 2);
            g->SetTextByCell(QString::number(double(v % 1000000) / 100.0, 'f', 4), r, 3);
            g->SetTextByCell(QString::number(double(v % 99999999) / 10000.0, 'f', 4), r, 4);
            g->SetTextByCell(QStringLiteral("2024-%1-%2").arg(v % 12 + 1).arg(v % 28 + 1), r, 5);
            g->SetTextByCell(QStringLiteral("主仓库"), r, 6);
            g->SetTextByCell(v % 3 ? QString() : QStringLiteral("备注 %1").arg(v % 100), r, 7);
            g->SetTextByCell(QStringLiteral("个"), r, 8);
            g->SetTextByCell(QStringLiteral("张三"), r, 9);
        }
        return g;
    }();
    return *grid;
}

template <typename Save> void exportTo(benchmark::State &state, const QString &name, Save save)
{
    KovraCellModel &grid = exportGrid();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    for (auto _ : state)
        save(grid, path);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["rows"] = Rows;
}

void BM_Export100kRows_Xlsx(benchmark::State &state)
{
    exportTo(state, QStringLiteral("export.xlsx"), [](KovraCellModel &g, const QString &p) { g.SaveGridToXlsx(p); });
}

void BM_Export100kRows_Xml(benchmark::State &state)
{
    exportTo(state, QStringLiteral("export.xml"), [](KovraCellModel &g, const QString &p) { g.SaveGridToXml(p); });
}

} // namespace

BENCHMARK(BM_Export100kRows_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export100kRows_Xml)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
