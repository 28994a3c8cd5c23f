#include "core/cmd/textBodies.h"

#include "core/cmd/bodyBytes.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::size_t kPositionAt = 30;
constexpr std::size_t kCountAt = 62;
constexpr std::size_t kCountAgainAt = 66;
constexpr std::size_t kExtraLengthAt = 70;
constexpr std::size_t kSpacingsAt = 62;

} // namespace

std::array<std::uint8_t, TextImageBody::kSize> TextImageBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    image.write(out.data());
    putPoint(&out[kPositionAt], position);
    putU32(&out[kCountAt], pixelCount);
    putU32(&out[kCountAgainAt], pixelCount);
    putU32(&out[kExtraLengthAt], extraLength);
    return out;
}

std::optional<TextImageBody> TextImageBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return TextImageBody{CoverageImageParams::parse(p), getPoint(p + kPositionAt),
                         getU32(p + kCountAt), getU32(p + kExtraLengthAt)};
}

std::array<std::uint8_t, FontRecord::kSize> FontRecord::encode() const {
    std::array<std::uint8_t, kSize> out{};
    std::copy(logFont.begin(), logFont.end(), out.begin());
    putU16(&out[kSpacingsAt], charSpacing);
    putU16(&out[kSpacingsAt + 2], lineSpacing);
    return out;
}

std::optional<FontRecord> FontRecord::decode(std::span<const std::uint8_t> record) {
    const std::uint8_t *p = exactly<kSize>(record);
    if (p == nullptr)
        return std::nullopt;
    FontRecord out;
    std::copy(p, p + kLogFontSize, out.logFont.begin());
    out.charSpacing = getU16(p + kSpacingsAt);
    out.lineSpacing = getU16(p + kSpacingsAt + 2);
    return out;
}

} // namespace morvane
