#pragma once

#include "core/base/box.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace morvane {

class Channel;

// True with value when every pixel of box (inside the plane) holds the same byte.
bool uniformIn(const Channel &plane, const Box &box, std::uint8_t &value);

// Which 64 x 64 tiles of a source plane hold one value, each found out once per render, so
// that the blocks of a large empty area cost no repeated scans of the source. Threads warping
// blocks side by side share the answers: a tile two threads look at together is scanned twice,
// both finding the same.
class UniformTiles {
public:
    static constexpr std::int32_t kTile = 64;
    explicit UniformTiles(const Channel *plane);
    // uniformIn(plane, box, value) for a box inside the plane, answered from the tiles where
    // they are uniform.
    bool uniform(const Box &box, std::uint8_t &value);

private:
    static constexpr std::int8_t kUnknown = 0, kUniform = 1, kMixed = 2;
    bool fromTiles(const Box &box, std::uint8_t &value);
    bool tile(std::int32_t tx, std::int32_t ty, std::uint8_t &v);
    const Channel *plane_;
    std::int32_t cols_ = 0;
    std::vector<std::atomic<std::int8_t>> state_;
    std::vector<std::atomic<std::uint8_t>> value_;
};

} // namespace morvane
