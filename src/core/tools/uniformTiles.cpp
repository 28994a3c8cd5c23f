/*
 * Answers whether a rectangle of a byte plane holds one value throughout, and which. Each tile is
 * scanned when a query first needs it, and its verdict is kept in atomics that several threads may
 * fill at once. What the tiles cannot settle is read from the pixels. Verdicts are not refreshed,
 * so the plane must stay unchanged while the table is in use.
 */
#include "core/tools/uniformTiles_p.h"

#include "core/base/appException.h"
#include "core/base/channel.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace morvane {

// The first row is compared byte by byte and the others against it; value is written even when a
// difference is then found.
bool uniformIn(const Channel &plane, const Box &box, std::uint8_t &value) {
    if (box.isEmpty())
        return false;
    const std::uint8_t *first = plane.getPixelPtr(box.x, box.y);
    value = first[0];
    const auto w = static_cast<std::size_t>(box.w);
    for (std::size_t i = 1; i < w; ++i)
        if (first[i] != value)
            return false;
    for (std::int32_t j = 1; j < box.h; ++j)
        if (std::memcmp(plane.getPixelPtr(box.x, box.y + j), first, w) != 0)
            return false;
    return true;
}

UniformTiles::UniformTiles(const Channel *plane) : plane_(plane) {
    if (plane_ == nullptr)
        return;
    cols_ = (plane->width + kTile - 1) / kTile;
    const std::int32_t rows = (plane->height + kTile - 1) / kTile;
    try {
        const auto n = static_cast<std::size_t>(cols_) * rows;
        state_ = std::vector<std::atomic<std::int8_t>>(n);
        value_ = std::vector<std::atomic<std::uint8_t>>(n);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        state_.clear(); // every question goes to the pixels
        value_.clear();
    }
}

bool UniformTiles::uniform(const Box &box, std::uint8_t &value) {
    if (plane_ == nullptr || box.isEmpty())
        return false;
    // A failure from the tiles is not yet a no: the box may cover just the even part of a mixed
    // tile, so its own pixels decide.
    return (!state_.empty() && fromTiles(box, value)) || uniformIn(*plane_, box, value);
}

bool UniformTiles::fromTiles(const Box &box, std::uint8_t &value) {
    bool first = true;
    for (std::int32_t ty = box.y / kTile; ty <= (box.y + box.h - 1) / kTile; ++ty)
        for (std::int32_t tx = box.x / kTile; tx <= (box.x + box.w - 1) / kTile; ++tx) {
            std::uint8_t v = 0;
            if (!tile(tx, ty, v) || (!first && v != value))
                return false;
            value = v;
            first = false;
        }
    return true;
}

bool UniformTiles::tile(std::int32_t tx, std::int32_t ty, std::uint8_t &v) {
    const std::size_t i = static_cast<std::size_t>(ty) * cols_ + tx;
    std::int8_t state = state_[i].load(std::memory_order_acquire);
    if (state == kUnknown) {
        const Box t{tx * kTile, ty * kTile, std::min(kTile, plane_->width - tx * kTile),
                    std::min(kTile, plane_->height - ty * kTile)};
        std::uint8_t found = 0;
        state = uniformIn(*plane_, t, found) ? kUniform : kMixed;
        // The value is stored before the state's release, so a thread that acquires a known state
        // also sees its value. Two threads may scan the same tile; both store the same verdict.
        value_[i].store(found, std::memory_order_relaxed);
        state_[i].store(state, std::memory_order_release);
    }
    v = value_[i].load(std::memory_order_relaxed);
    return state == kUniform;
}

} // namespace morvane
