#pragma once

#include "core/base/byteFields.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace morvane {

// A command body of a fixed size under construction: zero-filled, little-endian fields
// written by byte offset. The layouts are recorded into scripts as they are, so every sender
// writes its fields through these setters and nothing else.
template <std::size_t N> class PacketBody {
public:
    static constexpr std::size_t kSize = N;

    PacketBody &u8(std::size_t at, std::uint8_t v) {
        bytes_[at] = v;
        return *this;
    }
    PacketBody &u16(std::size_t at, std::uint16_t v) {
        putU16(bytes_.data() + at, v);
        return *this;
    }
    PacketBody &u32(std::size_t at, std::uint32_t v) {
        putU32(bytes_.data() + at, v);
        return *this;
    }
    PacketBody &i32(std::size_t at, std::int32_t v) {
        putI32(bytes_.data() + at, v);
        return *this;
    }
    PacketBody &f32(std::size_t at, float v) {
        putF32(bytes_.data() + at, v);
        return *this;
    }
    PacketBody &f64(std::size_t at, double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        putU32(bytes_.data() + at, static_cast<std::uint32_t>(bits));
        putU32(bytes_.data() + at + 4, static_cast<std::uint32_t>(bits >> 32));
        return *this;
    }

    std::uint8_t *data() { return bytes_.data(); }
    const std::uint8_t *data() const { return bytes_.data(); }
    static constexpr std::int32_t length() { return static_cast<std::int32_t>(N); }
    const std::array<std::uint8_t, N> &bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, N> bytes_{};
};

} // namespace morvane
