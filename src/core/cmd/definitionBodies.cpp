/*
 * Turns the definition records into fixed-size byte arrays and back. Each encode starts from a
 * zeroed array and sets fields at fixed offsets, and its decode reads the same offsets, so the two
 * must change together. Decoding checks the exact length before reading a byte and yields nothing
 * when that fails. Material and pattern bodies leave their layout to MaterialRec and PatternRec,
 * whose read can refuse as well.
 */
#include "core/cmd/definitionBodies.h"

#include "core/base/byteFields.h"
#include "core/cmd/bodyBytes_p.h"
#include "core/materials/materialItem.h"

namespace morvane {

namespace {

// Material bodies are compared by their encoded bytes, so another value here would make none()
// differ from a no-object record already in a recording.
constexpr std::uint16_t kNoObjectZoom = 100;

} // namespace

// The numbers fill bytes 0 to 7, two each (the third lands at 4), and build fills 8 to 11; 12 to
// 15 stay zero.
std::array<std::uint8_t, VersionBody::kSize> VersionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        putU16(&out[2 * i], numbers[i]);
    putU32(&out[8], build);
    return out;
}

std::optional<VersionBody> VersionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    VersionBody out;
    for (std::size_t i = 0; i < out.numbers.size(); ++i)
        out.numbers[i] = getU16(p + 2 * i);
    out.build = getU32(p + 8);
    return out;
}

std::array<std::uint8_t, PaperLimitsBody::kSize> PaperLimitsBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], maxWidth);
    putU16(&out[2], maxHeight);
    putU16(&out[4], maxBrushSize);
    return out;
}

std::optional<PaperLimitsBody> PaperLimitsBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return PaperLimitsBody{getU16(p), getU16(p + 2), getU16(p + 4)};
}

std::array<std::uint8_t, LayerStateBody::kSize> LayerStateBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    out[0] = combineMode;
    out[1] = singleColour ? 1 : 0;
    return out;
}

std::optional<LayerStateBody> LayerStateBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // Any non-zero byte reads as true while encode writes 1, so a recorded 5 becomes 1 after a
    // round trip.
    return LayerStateBody{p[0], p[1] != 0};
}

std::array<std::uint8_t, ToolWordBody::kSize> ToolWordBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], word);
    return out;
}

std::optional<ToolWordBody> ToolWordBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return ToolWordBody{getU16(p)};
}

// kHasImage is set without kImageInMap, so isTone() holds for the result and sendsImage() does
// not.
MaterialBody MaterialBody::none() {
    MaterialBody out;
    out.material.kind = PatternParams::kTone;
    out.material.flags = MaterialRec::kHasImage;
    out.material.zoom = kNoObjectZoom;
    return out;
}

bool MaterialBody::isTone() const {
    return material.kind == PatternParams::kTone && !(material.flags & MaterialRec::kImageInMap);
}

bool MaterialBody::isMapped(std::int32_t kind) const {
    return material.kind == kind && (material.flags & MaterialRec::kImageInMap);
}

// The kind plays no part: a mapped record without kCached answers true, one with it false.
bool MaterialBody::sendsImage() const {
    return (material.flags & MaterialRec::kImageInMap) && !cached();
}

std::array<std::uint8_t, MaterialBody::kSize> MaterialBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    material.write(out.data());
    return out;
}

std::optional<MaterialBody> MaterialBody::decode(std::span<const std::uint8_t> body) {
    MaterialBody out;
    // The length test short-circuits, so read() is not called on a body shorter than the kSize it
    // is told.
    if (exactly<kSize>(body) == nullptr || !MaterialRec::read(body.data(), kSize, out.material))
        return std::nullopt;
    return out;
}

std::array<std::uint8_t, PatternBody::kSize> PatternBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    pattern.write(out.data());
    return out;
}

std::optional<PatternBody> PatternBody::decode(std::span<const std::uint8_t> body) {
    PatternBody out;
    if (exactly<kSize>(body) == nullptr || !PatternRec::read(body.data(), kSize, out.pattern))
        return std::nullopt;
    return out;
}

std::array<std::uint8_t, TextBody::kSize> TextBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[kByteLengthAt], byteLength);
    return out;
}

std::optional<TextBody> TextBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return TextBody{getU16(p + kByteLengthAt)};
}

// The colours fill bytes 2 to 13, so none starts on a multiple of 4; bytes 0 and 1 stay zero.
std::array<std::uint8_t, ColourBody::kSize> ColourBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU32(&out[2], foreground);
    putU32(&out[6], background);
    putU32(&out[10], neutral);
    return out;
}

std::optional<ColourBody> ColourBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return ColourBody{getU32(p + 2), getU32(p + 6), getU32(p + 10)};
}

bool GradientBody::sameSettings(const GradientBody &other) const {
    // The copy takes over the other's stop count, so the defaulted comparison can differ only in
    // the remaining fields, and a field added later is compared without a change here. Bodies with
    // 0 and 3 stops but otherwise equal values are the same.
    GradientBody mine = *this;
    mine.stopCount = other.stopCount;
    return mine == other;
}

// Bytes 3, 6 and 7 are gaps. Each point takes 8 bytes, so end covers 16 to 23 and the stop count
// follows at 24.
std::array<std::uint8_t, GradientBody::kSize> GradientBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    out[0] = type;
    out[1] = backAndForth;
    out[2] = repeatMethod;
    putU16(&out[4], repeatCount);
    putPoint(&out[8], start);
    putPoint(&out[16], end);
    putU16(&out[kStopCountAt], stopCount);
    return out;
}

std::optional<GradientBody> GradientBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    GradientBody out;
    out.type = p[0];
    out.backAndForth = p[1];
    out.repeatMethod = p[2];
    out.repeatCount = getU16(p + 4);
    out.start = getPoint(p + 8);
    out.end = getPoint(p + 16);
    out.stopCount = getU16(p + kStopCountAt);
    return out;
}

} // namespace morvane
