// Reads arbitrary bytes as a .bmp file, then runs the conversions on whatever loaded.
#include "core/base/bmp.h"
#include "core/base/bmpif.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>

// Input that fails to load ends the run; a loaded bitmap first serves as source for separate
// outputs, then is changed in place.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    BMP bmp;
    if (!bmp.loadMemory(data, size))
        return 0;
    BMP out32;
    bmp.copyTo32(out32, true, bmp.pixelType);
    if (bmp.pixelType <= 2) {
        BMP eight;
        eight.convertTo8(bmp);
    }
    BmpBMPIF source(&bmp);
    BMP part;
    const Size s = source.getSize();
    // Integer division: a 10 x 7 image gives 3 and 2 here, and a side below 3 gives 0.
    part.copy(source, {s.w / 3, s.h / 3, s.w, s.h});
    bmp.fillColor({1, 2, 3});
    bmp.swapRedBlue();
    bmp.flipRows();
    return 0;
}
