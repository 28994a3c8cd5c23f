// Adopts arbitrary bytes as a packed bitmap handed over by another program, then converts it.
#include "core/base/gbmp.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    // The same bytes as header-plus-table and rows of a plain bitmap.
    BMP plain;
    const std::size_t split = size / 2;
    plain.createFromDib(data, split, data + split, size - split);

    GBMP g;
    if (!g.attachGlobal(std::vector<std::uint8_t>(data, data + size)))
        return 0;
    BMP out32;
    g.copyTo32(out32, false, g.pixelType);
    g.fillColor({9, 8, 7});
    g.flipRows();
    if (g.pixelType <= 2) {
        BMP eight;
        eight.convertTo8(g);
    }
    GBMP other;
    other.assign(g);
    const std::vector<std::uint8_t> back = other.detachGlobal();
    GBMP again;
    again.attachGlobal(back);
    return 0;
}
