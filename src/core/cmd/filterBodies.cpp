/*
 * Converts the filter command's body and its parameter list to and from little-endian bytes.
 * FilterBody has a fixed size and is refused at any other, while FilterValuesExtra takes any
 * length and leaves count and range checks to its reader.
 */
#include "core/cmd/filterBodies.h"

#include "core/base/byteFields.h"

namespace morvane {

std::array<std::uint8_t, FilterBody::kSize> FilterBody::encode() const {
    // Zero-filled because the fields leave gaps: bytes 4 to 5 and 26 to 41 are never written here,
    // and decode skips them.
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], layer);
    putI16(&out[2], maskIndex);
    putI32(&out[6], rect.x);
    putI32(&out[10], rect.y);
    putI32(&out[14], rect.w);
    putI32(&out[18], rect.h);
    putU32(&out[22], strength);
    putU32(&out[kExtraLengthAt], extraLength);
    return out;
}

std::optional<FilterBody> FilterBody::decode(std::span<const std::uint8_t> body) {
    if (body.size() != kSize)
        return std::nullopt;
    const std::uint8_t *p = body.data();
    return FilterBody{getU16(p),
                      getI16(p + 2),
                      {getI32(p + 6), getI32(p + 10), getI32(p + 14), getI32(p + 18)},
                      getU32(p + 22),
                      getU32(p + kExtraLengthAt)};
}

std::vector<std::uint8_t> FilterValuesExtra::encode() const {
    std::vector<std::uint8_t> out(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        putI32(&out[4 * i], values[i]);
    return out;
}

FilterValuesExtra FilterValuesExtra::decode(std::span<const std::uint8_t> extra) {
    FilterValuesExtra out;
    // Whole values only: 10 bytes give 2 values and the last 2 bytes are dropped.
    out.values.resize(extra.size() / 4);
    for (std::size_t i = 0; i < out.values.size(); ++i)
        out.values[i] = getI32(extra.data() + 4 * i);
    return out;
}

} // namespace morvane
