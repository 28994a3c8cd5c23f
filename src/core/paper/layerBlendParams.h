#pragma once

#include <cstdint>

#include "core/base/alignedArray.h"

namespace morvane {

class BlkImgChannel;

// What one draw of a layer image into a block plane set needs: opacity, blend mode, the
// watercolour border, and scratch memory that the block operations grow and keep. This is the
// part of the compositor's parameter record that the block blends and merges read; the
// compositor fills it from the layer.
struct LayerBlendParams {
    std::uint32_t opacity = 255;                // 0..255; 0 makes every blend a no-op
    std::int32_t mode = 0;                      // blend mode number
    std::uint32_t borderValue = 0;              // strength of the watercolour border, 0..255
    const BlkImgChannel *borderPlane = nullptr; // the layer's border plane, or null
    AlignedArray rowScratch;
    AlignedArray blockScratch;

    LayerBlendParams() = default;
    // A copy takes the values and starts with empty scratch of its own.
    LayerBlendParams(const LayerBlendParams &other)
        : opacity(other.opacity), mode(other.mode), borderValue(other.borderValue),
          borderPlane(other.borderPlane) {}
    LayerBlendParams &operator=(const LayerBlendParams &) = delete;
};

// Bytes an aligned array holds (element count times element size).
inline std::uint64_t scratchBytes(const AlignedArray &a) {
    return a.data() ? a.count() * a.elementSize() : 0;
}

// Grows an array to at least n bytes (kept when it already holds them); false without memory.
inline bool reserveScratch(AlignedArray &a, std::uint64_t n) {
    if (scratchBytes(a) >= n)
        return true;
    a.setElementSize(1);
    return a.resize(n);
}

} // namespace morvane
