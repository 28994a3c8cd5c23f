#pragma once

#include <cstdint>

namespace morvane {

// Big-endian field access (PSD and the other formats that store numbers high byte first).
// Offsets are checked by the callers.
inline std::uint16_t getBE16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::int16_t getBEI16(const std::uint8_t *p) {
    return static_cast<std::int16_t>(getBE16(p));
}
inline std::uint32_t getBE32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::int32_t getBEI32(const std::uint8_t *p) {
    return static_cast<std::int32_t>(getBE32(p));
}
inline void putBE16(std::uint8_t *p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline void putBE32(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace morvane
