// A coverage-image command from a recording is hostile: its body and pixel data are checked
// before anything reads them, then placed into a small work mask.
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/paper/shapes/areaFill.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    if (size < CoverageImageParams::kBodySize)
        return 0;
    const std::size_t extra = size - CoverageImageParams::kBodySize;
    const CoverageImageParams params = CoverageImageParams::parse(data);
    if (!params.fits(extra))
        return 0;
    Channel mask;
    if (!mask.create(96, 80, true))
        return 0;
    mask.fillAll(0);
    DibRefBMPIF target(&mask);
    placeCoverageImage(target, params, data + CoverageImageParams::kBodySize);
    return 0;
}
