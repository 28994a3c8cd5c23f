#include "platform/imageMemory.h"

#include "platform/allocationFaults.h"
#include "platform/largeMemory.h"
#include "platform/memoryShortage.h"

#include <cstdlib>
#include <limits>

namespace morvane {

namespace {
constexpr std::int64_t kRowAlign = 64;
}

std::uint8_t *allocImage(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                         std::int32_t &rowStep) {
    rowStep = 0;
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return nullptr;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * bytesPerPixel;
    const std::int64_t step = (rowBytes + kRowAlign - 1) / kRowAlign * kRowAlign;
    if (step > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    const std::int64_t total = step * height;
    if (total / height != step)
        return nullptr;
    void *data = AllocationFaults::failNow()
                     ? nullptr
                     : std::aligned_alloc(kRowAlign, static_cast<std::size_t>(total));
    if (!data) {
        noteMemoryShortage();
        return nullptr;
    }
    // A paper-sized image (the composite, a layer's flat copy) is written by many threads
    // as soon as it is made; in huge pages it faults in 512 times less often.
    adviseHugePages(data, static_cast<std::size_t>(total));
    rowStep = static_cast<std::int32_t>(step);
    return static_cast<std::uint8_t *>(data);
}

void freeImage(std::uint8_t *data) {
    std::free(data);
}

} // namespace morvane
