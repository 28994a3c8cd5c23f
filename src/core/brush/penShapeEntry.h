#pragma once

#include "core/brush/penDensityCurve.h"
#include "core/brush/penShapeDesc.h"
#include "core/brush/penShapeStamp.h"

#include <cstdint>

namespace morvane {

class PenShapeCache;
class PenTextureSampler;
class PenTipEngine;

// One cached dab: its key, the cache that owns it (null until inserted), the density curve its
// alpha was built with and the rendered stamp.
class PenShapeEntry {
public:
    PenShapeEntry(std::uint32_t key, PenTipEngine *engine, PenTextureSampler *sampler,
                  std::int32_t textureMode, std::int32_t combineIndex);
    PenShapeEntry(const PenShapeEntry &) = delete;
    PenShapeEntry &operator=(const PenShapeEntry &) = delete;

    // Moves the entry to another engine or combine routine and rebuilds its alpha; without
    // force nothing happens (false) when both are already the stamp's.
    bool rebind(PenTipEngine *engine, const PenTipOptions &options, PenTextureSampler *sampler,
                std::int32_t textureMode, std::int32_t combineIndex, bool force);

    std::uint32_t key;
    PenShapeCache *owner = nullptr;
    PenDensityCurve curve;
    PenShapeStamp stamp;
};

// A new entry with the option bytes applied; null when out of memory.
PenShapeEntry *makePenShapeEntry(std::uint32_t key, PenTipEngine *engine,
                                 const PenTipOptions &options, PenTextureSampler *sampler,
                                 std::int32_t textureMode, std::int32_t combineIndex);

} // namespace morvane
