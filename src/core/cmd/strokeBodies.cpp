/*
 * Packs stroke points and stroke command bodies into fixed byte layouts and reads them back. The
 * decoders accept exact sizes only and check no values, so range limits are left to the caller. A
 * body's length alone tells whether it carries seeds.
 */
#include "core/cmd/strokeBodies.h"

#include "core/base/byteFields.h"

namespace morvane {

std::array<std::uint8_t, StrokePointExtra::kSize>
StrokePointExtra::encode(const StrokePoint &point) {
    std::array<std::uint8_t, kSize> out{};
    write(out.data(), point);
    return out;
}

void StrokePointExtra::write(std::uint8_t *out, const StrokePoint &point) {
    putI32(out, point.x);
    putI32(out + 4, point.y);
    putI32(out + 8, point.pressure);
}

std::optional<StrokePoint> StrokePointExtra::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize)
        return std::nullopt;
    const std::uint8_t *p = bytes.data();
    return StrokePoint{getI32(p), getI32(p + 4), getI32(p + 8)};
}

StrokeBeginBody StrokeBeginBody::point(std::int32_t layer) {
    StrokeBeginBody out;
    // Keeps the low 16 bits: layer 65536 would become 0, and -1 would become 65535.
    out.layer = static_cast<std::uint16_t>(layer);
    out.setting.type = kKeepSetting;
    return out;
}

bool StrokeBeginBody::operator==(const StrokeBeginBody &other) const {
    const StrokeInterpSettings &a = setting;
    const StrokeInterpSettings &b = other.setting;
    // Seeds compare as optionals, so a body without seeds differs from one whose seeds are both 0.
    return layer == other.layer && a.type == b.type && a.sub == b.sub && a.opt0 == b.opt0 &&
           a.opt1 == b.opt1 && a.extra == b.extra && seeds == other.seeds;
}

std::vector<std::uint8_t> StrokeBeginBody::encode() const {
    // The zero fill settles bytes 8 and 9, which no line below writes and decode doesn't read.
    std::vector<std::uint8_t> out(seeds ? kSeededSize : kSize, 0);
    putU16(&out[0], layer);
    out[2] = static_cast<std::uint8_t>(setting.type);
    out[3] = static_cast<std::uint8_t>(setting.sub);
    out[4] = static_cast<std::uint8_t>(setting.opt0);
    out[5] = static_cast<std::uint8_t>(setting.opt1);
    putU16(&out[6], static_cast<std::uint16_t>(setting.extra));
    if (seeds) {
        putU32(&out[10], seeds->texture);
        putU32(&out[14], seeds->span);
    }
    return out;
}

std::optional<StrokeBeginBody> StrokeBeginBody::decode(std::span<const std::uint8_t> body) {
    if (body.size() != kSize && body.size() != kSeededSize)
        return std::nullopt;
    const std::uint8_t *p = body.data();
    StrokeBeginBody out;
    out.layer = getU16(p);
    // The bytes are unsigned, so the first four values come back as 0 to 255: a type of 256 is
    // encoded as 0 and stays 0.
    out.setting = {p[2], p[3], p[4], p[5], getU16(p + 6)};
    if (body.size() == kSeededSize)
        out.seeds = StrokeSeeds{getU32(p + 10), getU32(p + 14)};
    return out;
}

} // namespace morvane
