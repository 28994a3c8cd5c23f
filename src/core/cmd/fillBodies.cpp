/*
 * Converts the fill commands' bodies between structs and fixed-length little-endian bytes. Each
 * encode starts from a zeroed array, writes the shared head and then its own fields behind it;
 * each decode checks the exact length before reading the same offsets. Values are carried as they
 * are, so limiting them to useful ranges is left to the code that runs the fill.
 */
#include "core/cmd/fillBodies.h"

#include "core/cmd/bodyBytes_p.h"

namespace morvane {

namespace {

constexpr std::size_t kHead = FillParams::kHeadSize;

// Reads kHead bytes with no length check of its own. The decoders call it only after exactly has
// accepted a body, and even the shortest is as long as the head.
FillParams headOf(const std::uint8_t *p) {
    FillParams head;
    FillParams::read(p, kHead, head);
    return head;
}

} // namespace

std::array<std::uint8_t, FillBody::kSize> FillBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    head.write(out.data());
    return out;
}

std::optional<FillBody> FillBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return FillBody{headOf(p)};
}

std::array<std::uint8_t, FillShapeBody::kSize> FillShapeBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    head.write(out.data());
    putPoint(&out[kHead], first);
    // A point takes 8 bytes, two i32 values, so the corners start at 22 and 30 and end at 38, the
    // full size.
    putPoint(&out[kHead + 8], second);
    return out;
}

std::optional<FillShapeBody> FillShapeBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return FillShapeBody{headOf(p), getPoint(p + kHead), getPoint(p + kHead + 8)};
}

std::array<std::uint8_t, FillPolygonBody::kSize> FillPolygonBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    head.write(out.data());
    putU32(&out[kPointCountAt], count);
    return out;
}

std::optional<FillPolygonBody> FillPolygonBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The count is not compared with the extra data here; that happens when the points are
    // decoded.
    return FillPolygonBody{headOf(p), getU32(p + kPointCountAt)};
}

std::array<std::uint8_t, FillSeedBody::kSize> FillSeedBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    head.write(out.data());
    putU16(&out[kHead], antialias);
    putU16(&out[kHead + 2], tolerance);
    putU16(&out[kHead + 4], target);
    // The row is signed but travels as raw 16 bits: row -1 is 0xFFFF here and becomes -1 again
    // when the fill's settings are built.
    putU16(&out[kHead + 6], referenceRow);
    // The seed ends at byte 38 of 42. The last four bytes stay zero, and decode does not read
    // them.
    putPoint(&out[kHead + 8], seed);
    return out;
}

std::optional<FillSeedBody> FillSeedBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return FillSeedBody{headOf(p),
                        getU16(p + kHead),
                        getU16(p + kHead + 2),
                        getU16(p + kHead + 4),
                        getU16(p + kHead + 6),
                        getPoint(p + kHead + 8)};
}

} // namespace morvane
