/*
 * Reads and writes integers and floats one byte at a time, so the result depends on neither the
 * host's byte order nor the pointer's alignment. The signed and float forms go through the
 * unsigned ones, which alone fix the byte order.
 */
#pragma once

#include <bit>
#include <cstdint>

namespace morvane {

// Little-endian field access for packed records and file blocks. Offsets are checked by
// the callers; these only assemble and split the bytes.
inline std::uint16_t getU16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t getI16(const std::uint8_t *p) {
    // The bits are reinterpreted as two's complement: 0xFFFE reads as -2.
    return static_cast<std::int16_t>(getU16(p));
}
inline std::uint32_t getU32(const std::uint8_t *p) {
    // The bytes are widened to unsigned before shifting; as an int, a top byte of 0x80 or more
    // would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t getI32(const std::uint8_t *p) {
    return static_cast<std::int32_t>(getU32(p));
}
inline float getF32(const std::uint8_t *p) {
    // The bit pattern is kept, not converted as a number: 0x3F800000 reads as 1.0f.
    return std::bit_cast<float>(getU32(p));
}

inline void putU16(std::uint8_t *p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putI16(std::uint8_t *p, std::int16_t v) {
    putU16(p, static_cast<std::uint16_t>(v));
}
inline void putU32(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void putI32(std::uint8_t *p, std::int32_t v) {
    putU32(p, static_cast<std::uint32_t>(v));
}
inline void putF32(std::uint8_t *p, float v) {
    putU32(p, std::bit_cast<std::uint32_t>(v));
}

} // namespace morvane
