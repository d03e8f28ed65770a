// libFuzzer target over FixOpenstr and MakeOpenstr: every addition, appended to a fixed SELECT of
// the ledger, must open (or, for a text that is not valid UTF-16, fail with an engine error), and
// no data may change. tests/fuzz runs the same body over its regression corpus and a seeded
// generator; this target lets libFuzzer search. Built with -DKOVRA_FUZZERS=ON (tools/fuzz/README.md).
#include "FilterFuzzBody.h"

#include "LibStrings.h"
#include "RecordingPlatform.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct World {
    World()
    {
        static int argc = 1;
        static char name[] = "fuzzer";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        kovra::reloadLibStrings();
        filter = std::make_unique<kovra::test::FuzzFilterWorld>(dir.path());
    }
    kovra::ScopedRecordingPlatform recording;
    QApplication *app = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<kovra::test::FuzzFilterWorld> filter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static World world;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        world.filter->run(text, size % 2 == 0);
    } catch (const std::logic_error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
    return 0;
}
