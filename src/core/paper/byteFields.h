/*
 * Reads and writes integers byte by byte, lowest byte first, so the result depends neither on the
 * host's byte order nor on the pointer's alignment. Lengths are not checked: the caller must
 * supply two or four accessible bytes.
 */
#pragma once

#include <cstdint>

namespace morvane::fields {

// Little-endian field readers and writers for the fixed command bodies of the layer code.
inline std::uint16_t getU16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t *p) {
    // Widening to unsigned first keeps a top byte of 0x80 or more out of an int's sign bit.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
inline std::int32_t getI32(const std::uint8_t *p) {
    return static_cast<std::int32_t>(getU32(p));
}
inline void putU16(std::uint8_t *p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
inline void putI32(std::uint8_t *p, std::int32_t v) {
    putU32(p, static_cast<std::uint32_t>(v));
}

} // namespace morvane::fields
