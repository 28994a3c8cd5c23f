/*
 * Packs the parameters of the selection commands into fixed-size bodies and reads them back.
 * Except for the rename, the bodies here share a six-byte head that one pair of helpers writes and
 * reads, so their own fields start at byte 6. Each encoding starts from a zeroed array and each
 * decoding first checks the exact length. Values are passed on without range checks, so the code
 * that runs a command has to judge them.
 */
#include "core/cmd/selectionBodies.h"

#include "core/base/byteFields.h"
#include "core/cmd/bodyBytes_p.h"

namespace morvane {

namespace {

constexpr std::size_t kModeAt = 4;
constexpr std::size_t kFlagAt = 5;

void writeHead(std::uint8_t *out, const SelectionParams &head) {
    putU16(out, head.layerIndex);
    putU16(out + 2, head.maskIndex);
    out[kModeAt] = head.mode;
    out[kFlagAt] = head.noAntialias;
}

// The braces fill SelectionParams by position, so their order must follow its members. A body that
// starts with the bytes 2, 0, 1, 0 gives layer 2 and mask 1.
SelectionParams readHead(const std::uint8_t *body) {
    return {getU16(body), getU16(body + 2), body[kModeAt], body[kFlagAt]};
}

} // namespace

std::array<std::uint8_t, SelectionBody::kSize> SelectionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    return out;
}

std::optional<SelectionBody> SelectionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return SelectionBody{readHead(p)};
}

// The fields end at byte 10; bytes 11 to 17 keep the zeros of the initialised array.
std::array<std::uint8_t, MaskPairBody::kSize> MaskPairBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    putU16(&out[6], first);
    putU16(&out[8], second);
    out[10] = flag;
    return out;
}

std::optional<MaskPairBody> MaskPairBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return MaskPairBody{readHead(p), getU16(p + 6), getU16(p + 8), p[10]};
}

std::array<std::uint8_t, SelectionOffsetBody::kSize> SelectionOffsetBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    putPoint(&out[6], offset);
    return out;
}

std::optional<SelectionOffsetBody> SelectionOffsetBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return SelectionOffsetBody{readHead(p), getPoint(p + 6)};
}

// Only the mask is written here; the name slot at 6 stays zero until the name is recorded.
std::array<std::uint8_t, MaskRenameBody::kSize> MaskRenameBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], mask);
    return out;
}

std::optional<MaskRenameBody> MaskRenameBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return MaskRenameBody{getU16(p)};
}

std::array<std::uint8_t, SelectionShapeBody::kSize> SelectionShapeBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    putPoint(&out[6], first);
    putPoint(&out[14], second);
    return out;
}

std::optional<SelectionShapeBody> SelectionShapeBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return SelectionShapeBody{readHead(p), getPoint(p + 6), getPoint(p + 14)};
}

// The count is only carried here; it is checked against the extra data when the command runs.
std::array<std::uint8_t, SelectionPolygonBody::kSize> SelectionPolygonBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    putU32(&out[kPointCountAt], count);
    return out;
}

std::optional<SelectionPolygonBody>
SelectionPolygonBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return SelectionPolygonBody{readHead(p), getU32(p + kPointCountAt)};
}

// Byte 11 is skipped so that the reference row starts at 12, and the last four bytes after the
// seed stay zero.
std::array<std::uint8_t, SelectionSeedBody::kSize> SelectionSeedBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    writeHead(out.data(), head);
    putU16(&out[6], antialias);
    putU16(&out[8], tolerance);
    out[10] = target;
    putU16(&out[12], referenceRow);
    putPoint(&out[14], seed);
    return out;
}

// The reference row stays unsigned here and is given its sign by searchSettings.
std::optional<SelectionSeedBody> SelectionSeedBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return SelectionSeedBody{readHead(p), getU16(p + 6),  getU16(p + 8),
                             p[10],       getU16(p + 12), getPoint(p + 14)};
}

} // namespace morvane
