/*
 * Adds up the pixel bytes of a layer's image and extra planes.
 */
#include "core/cmd/layerMemorySize.h"

#include "core/base/blkPlanes.h"
#include "core/paper/layers/layerBase.h"

#include <algorithm>
#include <limits>

namespace morvane {

std::uint32_t layerMemorySize(const LayerBase &layer) {
    std::uint64_t bytes = 0;
    if (layer.hasImage()) {
        bytes += layer.image()->usedBytes();
    }
    if (layer.hasExtraPlanes()) {
        bytes += layer.extraPlanes()->usedBytes();
    }
    // The 64-bit sum is capped before the cast: 5 GiB gives 4294967295, not a wrapped 1 GiB.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace morvane
