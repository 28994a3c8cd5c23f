#pragma once

// Helpers of the command body codecs.

#include "core/base/box.h"
#include "core/base/byteFields.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane {

// A command body's bytes when it has exactly the layout's length N, else null: the fixed
// layouts refuse a body of any other length.
template <std::size_t N> const std::uint8_t *exactly(std::span<const std::uint8_t> body) {
    return body.size() == N ? body.data() : nullptr;
}

// A point as two i32 values, x first.
inline constexpr std::size_t kPointYAt = sizeof(std::int32_t);
inline void putPoint(std::uint8_t *out, Point p) {
    putI32(out, p.x);
    putI32(out + kPointYAt, p.y);
}
inline Point getPoint(const std::uint8_t *p) {
    return {getI32(p), getI32(p + kPointYAt)};
}

} // namespace morvane
