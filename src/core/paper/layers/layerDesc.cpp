/*
 * Converts a layer description between its packed body and the struct's fields, and checks the
 * values that can be judged without the layer list. read and write rely on the same byte offsets,
 * so a change to one needs the same change in the other. The name travels apart from the body, as
 * CP932 bytes made by nameExtraData and decoded by read. read checks lengths only; ranges are left
 * to isSane, which also looks at storedCanvas, a field read never sets.
 */
#include "core/paper/layers/layerDesc.h"

#include "core/base/blockImgCore.h"
#include "core/base/byteFields.h"
#include "core/base/paperLimits.h"
#include "platform/cp932.h"

#include <cstring>
#include <string_view>

namespace morvane {

bool LayerDesc::read(const std::uint8_t *data, std::size_t size, const std::uint8_t *extra,
                     std::size_t extraSize) {
    if (data == nullptr || size < kSize) {
        return false;
    }
    index = getU16(data + 0);
    colorBits = data[2];
    alphaBits = data[3];
    rect = {getI32(data + 6), getI32(data + 10), getI32(data + 14), getI32(data + 18)};
    blendMode = data[22];
    opacity = data[23];
    depth = getU16(data + 24);
    flags = getU32(data + 26);
    color = getU32(data + 30);
    name.clear();
    if (extra != nullptr && extraSize > 0) {
        // The search stops at extraSize, so text without a zero byte is taken whole; the bytes
        // 'A', 'B', 0, 'C' give n = 2.
        const void *end = std::memchr(extra, 0, extraSize);
        const std::size_t n =
            end != nullptr
                ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(end) - extra)
                : extraSize;
        name = cp932ToUtf8(std::string_view(reinterpret_cast<const char *>(extra), n));
    }
    return true;
}

void LayerDesc::write(std::uint8_t *data) const {
    // Clears the bytes no field covers, 4 to 5 and 34 to 53, so equal descriptions give equal
    // bodies.
    std::memset(data, 0, kSize);
    putU16(data + 0, index);
    data[2] = colorBits;
    data[3] = alphaBits;
    putI32(data + 6, rect.x);
    putI32(data + 10, rect.y);
    putI32(data + 14, rect.w);
    putI32(data + 18, rect.h);
    data[22] = blendMode;
    data[23] = opacity;
    putU16(data + 24, depth);
    putU32(data + 26, flags);
    putU32(data + 30, color);
}

std::string LayerDesc::nameExtraData() const {
    return utf8ToCp932(name);
}

bool LayerDesc::isSane(const PaperLimits &limits) const {
    // Tested before the folder exit below, so it holds for folders too.
    if (blendMode > kLastLayerBlendMode) {
        return false;
    }
    if ((flags & kFolder) != 0) {
        return true; // a folder always covers the paper; its canvas fields are not used
    }
    if (storedCanvas) {
        return isBlockImageRect(rect);
    }
    if (rect.w < 1 || rect.h < 1 || rect.w > limits.maxWidth || rect.h > limits.maxHeight) {
        return false;
    }
    // A canvas may reach beyond the paper, but not further than one largest paper away.
    const std::int64_t reachX = std::int64_t{limits.maxWidth};
    // With a maxHeight of 1000, y may run from -1000 to 1000, both included.
    const std::int64_t reachY = std::int64_t{limits.maxHeight};
    return rect.x >= -reachX && rect.x <= reachX && rect.y >= -reachY && rect.y <= reachY;
}

} // namespace morvane
