// libFuzzer target over one of the bodies that tests/fuzz runs seeded (FuzzBodies.h), chosen by
// KOVRA_FUZZ_BODY when the target is built; see tools/fuzz/README.md.
#include "FuzzBodies.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static kovra::test::KOVRA_FUZZ_BODY body;
    try {
        body(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const std::logic_error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
    return 0;
}
