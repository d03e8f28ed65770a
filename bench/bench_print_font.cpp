// Making the print font on the first print: reading the installed Noto Sans CJK SC, taking the
// radical aliases out of its character map and registering it with Qt, beside the baseline of
// reading the file alone.

#include "BenchScreen.h"

#include "printing/PrintFont.h"

#include <QFile>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

namespace {

QByteArray sourceBytes(benchmark::State &state)
{
    const auto source = kovra::printFontSource();
    if (!source) {
        state.SkipWithError("Noto Sans CJK SC is not installed");
        return {};
    }
    QFile file(source->first);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the font file cannot be read");
        return {};
    }
    return file.readAll();
}

void BM_BaselineReadTheFontFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sourceBytes(state));
}

void BM_ReadAndDerive(benchmark::State &state)
{
    const auto source = kovra::printFontSource();
    for (auto _ : state) {
        const QByteArray font = kovra::fontWithoutRadicalAliases(
            sourceBytes(state), source ? source->second : 0, QStringLiteral("Bench Print"));
        benchmark::DoNotOptimize(font.size());
    }
}

void BM_ReadDeriveAndRegister(benchmark::State &state)
{
    const auto source = kovra::printFontSource();
    for (auto _ : state) {
        const QByteArray font = kovra::fontWithoutRadicalAliases(
            sourceBytes(state), source ? source->second : 0, QStringLiteral("Bench Print"));
        const int id = QFontDatabase::addApplicationFontFromData(font);
        if (id < 0) {
            state.SkipWithError("Qt did not take the font");
            break;
        }
        QFontDatabase::removeApplicationFont(id);
    }
}

} // namespace

BENCHMARK(BM_BaselineReadTheFontFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDerive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDeriveAndRegister)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return kovra::bench::runWidgetBenchmarks(argc, argv);
}
