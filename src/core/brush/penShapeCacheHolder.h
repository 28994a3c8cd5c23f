#pragma once

#include "core/brush/penShapeCache.h"

#include <cstdint>

namespace morvane {

class PenTipEngine;

// The main frame's cache of standard round dabs (radius 20 pixels and up, centred on a half
// pixel, not turned), built once at start-up with its own engine and lent to the engines'
// caches, which use them without ever deleting them.
class PenShapeCacheHolder : public PenShapeCache {
public:
    static constexpr std::int32_t kCapacity = 200;

    PenShapeCacheHolder();

    // Binds the engine and gives it a round generated tip of 10 pixels; always true.
    bool bindEngine(PenTipEngine *engine);
    // The standard shape for the dab, when it is one, from this holder (built on a miss while
    // there is room); null otherwise. engineCache quantises the shape; key is the holder's.
    PenShapeEntry *findStandard(const PenShapeCache &engineCache, PenDabShape &shape,
                                std::uint32_t &key);
    // Renders and inserts a standard shape; null when full or when rendering fails.
    PenShapeEntry *buildStandard(PenDabShape &shape, std::uint32_t key);
    // Builds the standard shapes up to upper (16.16), continuing from where the last call
    // stopped; the number of radius steps taken.
    std::int32_t prebuild(std::int32_t largest, std::int32_t upper);

    PenTipEngine *engine() const { return engine_; }
    std::int32_t largestRadius() const { return largest_; }
    std::int32_t progress() const { return progress_; }

private:
    PenTipEngine *engine_ = nullptr;
    std::int32_t largest_ = 0;  // 16.16
    std::int32_t progress_ = 0; // 16.16
};

} // namespace morvane
