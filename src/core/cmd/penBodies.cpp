/*
 * Turns the pen record structs into fixed-size byte arrays and back. Encoding starts from a zeroed
 * array and writes fields at fixed offsets, so the gaps stay zero; decoding checks the length
 * first and gives nullopt before a byte is read. Field values pass without range checks, which are
 * left to the code that uses the body. Both directions state their offsets separately, so a change
 * to one must be matched in the other.
 */
#include "core/cmd/penBodies_p.h"

#include "core/base/byteFields.h"
#include "core/cmd/bodyBytes_p.h"

#include <algorithm>
#include <iterator>

namespace morvane {

namespace {

constexpr std::size_t kSizeHighAt = 8;
// The option bytes 0 to 5 travel as these bits of the option record's flag word.
constexpr int kOptionBits[PenOptionBody::kFlagCount] = {0, 1, 8, 9, 10, 12};
constexpr std::size_t kOptionBytesAt = 2;
constexpr std::size_t kOptionBytesFrom = PenOptionBody::kFlagCount;
// Eight bytes from offset 2 end at 9, just before kLastOptionAt; a larger count would let the last
// option overwrite one of them.
constexpr std::size_t kOptionBytesCount = 8;
constexpr std::size_t kLastOptionAt = 10;

} // namespace

std::array<std::uint8_t, DensityCurveBody::kSize> DensityCurveBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    out[0] = type;
    putU16(&out[2], first);
    putU16(&out[4], second);
    return out;
}

std::optional<DensityCurveBody> DensityCurveBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // Members are filled in declaration order, so swapping the two u16 members in the struct would
    // swap their values here without a compile error.
    return DensityCurveBody{p[0], getU16(p + 2), getU16(p + 4)};
}

std::array<std::uint8_t, TipSizeBody::kSize> TipSizeBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], static_cast<std::uint16_t>(size));
    putU16(&out[2], ratio);
    putU16(&out[4], aspect);
    putU16(&out[6], angle);
    // The high half sits apart from the low one, after the angle. A size of 70000 is written as
    // 4464 at 0 and 1 at 8.
    putU16(&out[kSizeHighAt], static_cast<std::uint16_t>(size >> 16));
    return out;
}

std::optional<TipSizeBody> TipSizeBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    TipSizeBody out;
    // The high half is widened to 32 unsigned bits before the shift; as a promoted int, a half of
    // 0x8000 or more would not fit. 4464 and 1 give 70000 again.
    out.size = getU16(p) | std::uint32_t{getU16(p + kSizeHighAt)} << 16;
    out.ratio = getU16(p + 2);
    out.aspect = getU16(p + 4);
    out.angle = getU16(p + 6);
    return out;
}

std::array<std::uint8_t, PenShapeBody::kSize> PenShapeBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    out[0] = type;
    out[1] = flags;
    putU16(&out[2], zoom);
    // The serial starts at 6, not 4: bytes 4 and 5 belong to no field and stay zero.
    putU32(&out[6], serial);
    putU16(&out[10], width);
    putU16(&out[12], height);
    return out;
}

std::optional<PenShapeBody> PenShapeBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return PenShapeBody{p[0], p[1], getU16(p + 2), getU32(p + 6), getU16(p + 10), getU16(p + 12)};
}

std::array<std::uint8_t, TipOptionBody::kSize> TipOptionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    std::uint16_t word = 0;
    // Flag i becomes bit i, so {true, false, true} gives the word 5.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            word |= static_cast<std::uint16_t>(1u << i);
    putU16(&out[0], word);
    out[2] = edgeThreshold;
    out[3] = optionValue;
    return out;
}

std::optional<TipOptionBody> TipOptionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    TipOptionBody out;
    const std::uint16_t word = getU16(p);
    // Only bits 0 to 2 are looked at; higher bits in the word are dropped and do not come back on
    // encoding.
    for (std::size_t i = 0; i < out.flags.size(); ++i)
        out.flags[i] = (word >> i) & 1;
    out.edgeThreshold = p[2];
    out.optionValue = p[3];
    return out;
}

std::array<std::uint8_t, PenKindBody::kSize> PenKindBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    // The block fills the first 8 of 14 bytes; the other 6 keep their zeros.
    std::copy(kindBlock.begin(), kindBlock.end(), out.begin());
    return out;
}

std::optional<PenKindBody> PenKindBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    PenKindBody out;
    std::copy(p, p + out.kindBlock.size(), out.kindBlock.begin());
    return out;
}

std::array<std::uint8_t, PenStrengthBody::kSize> PenStrengthBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    // Four words take bytes 0 to 15, which leaves the last two bytes zero.
    for (std::size_t i = 0; i < strengths.size(); ++i)
        putI32(&out[4 * i], strengths[i]);
    return out;
}

std::optional<PenStrengthBody> PenStrengthBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    PenStrengthBody out;
    for (std::size_t i = 0; i < out.strengths.size(); ++i)
        out.strengths[i] = getI32(p + 4 * i);
    return out;
}

std::array<std::uint8_t, PenOptionBody::kSize> PenOptionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    std::uint16_t word = 0;
    // The bits are not consecutive, so the table gives each position: options 0, 2 and 5 set give
    // 0x1101. An option of 7 sets the same bit as 1 and decodes as 1.
    for (std::size_t i = 0; i < kFlagCount; ++i)
        if (options[i])
            word |= static_cast<std::uint16_t>(1u << kOptionBits[i]);
    putU16(&out[0], word);
    for (std::size_t i = 0; i < kOptionBytesCount; ++i)
        out[kOptionBytesAt + i] = options[kOptionBytesFrom + i];
    out[kLastOptionAt] = options.back();
    return out;
}

std::optional<PenOptionBody> PenOptionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    PenOptionBody out;
    const std::uint16_t word = getU16(p);
    for (std::size_t i = 0; i < kFlagCount; ++i)
        out.options[i] = static_cast<std::uint8_t>((word >> kOptionBits[i]) & 1);
    for (std::size_t i = 0; i < kOptionBytesCount; ++i)
        out.options[kOptionBytesFrom + i] = p[kOptionBytesAt + i];
    out.options.back() = p[kLastOptionAt];
    return out;
}

std::array<std::uint8_t, StrokeParamBody::kSize> StrokeParamBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    // The order of this list is the byte layout: entry i goes to offset 2 * i, so spacing, entry
    // 4, lands at 8. Bytes 14 to 17 stay zero.
    const std::uint16_t values[] = {flags, density, scatter, gamma, spacing, startTaper, endTaper};
    for (std::size_t i = 0; i < std::size(values); ++i)
        putU16(&out[2 * i], values[i]);
    return out;
}

std::optional<StrokeParamBody> StrokeParamBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    StrokeParamBody out;
    // These pointers must keep the order of the list in encode, or values would land in the wrong
    // fields.
    std::uint16_t *values[] = {&out.flags,   &out.density,    &out.scatter, &out.gamma,
                               &out.spacing, &out.startTaper, &out.endTaper};
    for (std::size_t i = 0; i < std::size(values); ++i)
        *values[i] = getU16(p + 2 * i);
    return out;
}

} // namespace morvane
