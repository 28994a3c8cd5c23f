#pragma once

#include <cstdint>

namespace morvane {

class LayerBase;

// Bytes of pixel memory a layer holds: the allocated blocks of its image planes and of its
// extra planes, each set's block count times its bytes per block. 0 for a set that is missing
// or has no data.
std::uint32_t layerMemorySize(const LayerBase &layer);

} // namespace morvane
