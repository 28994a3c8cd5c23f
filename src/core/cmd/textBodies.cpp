/*
 * Turns the text commands' body and the font record into fixed-size byte arrays, and reads the
 * text body back. Each encoder starts from a zeroed array, so places that nothing writes go out as
 * zero.
 */
#include "core/cmd/textBodies.h"

#include "core/cmd/bodyBytes_p.h"

#include <algorithm>
#include <iterator>

namespace morvane {

namespace {

constexpr std::size_t kPositionAt = 30;
constexpr std::size_t kCountAt = 62;
constexpr std::size_t kCountAgainAt = 66;
constexpr std::size_t kSpacingsAt = 62;
constexpr std::size_t kFaceAt = 28;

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
    // The count comes from 62 alone; the copy at 66 is not compared with it.
    return TextImageBody{CoverageImageParams::parse(p), getPoint(p + kPositionAt),
                         getU32(p + kCountAt), getU32(p + kExtraLengthAt)};
}

std::array<std::uint8_t, LogFont::kSize> LogFont::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putI32(&out[0], height);
    putI32(&out[4], width);
    putI32(&out[8], escapement);
    putI32(&out[12], orientation);
    putI32(&out[16], weight);
    // Listed in byte order, italic landing at 20 and pitchAndFamily at 27, so reordering changes
    // the layout.
    const std::uint8_t flags[] = {italic,       underline,     strikeOut, charset,
                                  outPrecision, clipPrecision, quality,   pitchAndFamily};
    std::copy(std::begin(flags), std::end(flags), &out[20]);
    // A 40-byte face is cut to 31 bytes at 28 to 58; byte 59 stays zero and ends the name.
    const std::size_t n = std::min(face.size(), kFaceLimit);
    std::copy_n(face.begin(), n, &out[kFaceAt]);
    return out;
}

std::array<std::uint8_t, FontRecord::kSize> FontRecord::encode() const {
    std::array<std::uint8_t, kSize> out{};
    const auto logFont = font.encode();
    std::copy(logFont.begin(), logFont.end(), out.begin());
    // The font fills bytes 0 to 59, so 60 and 61 stay zero.
    putU16(&out[kSpacingsAt], charSpacing);
    putU16(&out[kSpacingsAt + 2], lineSpacing);
    return out;
}

} // namespace morvane
