#include "core/cmd/imageBody.h"

#include "core/base/bmp.h"
#include "core/base/byteFields.h"

#include <algorithm>
#include <limits>

namespace morvane {

namespace {

constexpr std::uint64_t kHeadSize = 44;
constexpr std::size_t kLayoutAt = 18;
constexpr std::uint32_t kInfoHeaderSize = 40;

// The dpi a head states for a resolution in pixels per metre (rounded as the bodies always
// were: the inch fraction plus 0.41, in single precision).
std::uint16_t headDpi(std::int32_t pelsPerMeter) {
    const float dpi = static_cast<float>(pelsPerMeter) * 0.0254f + 0.41f;
    return dpi > 0 && dpi < 65536.0f ? static_cast<std::uint16_t>(dpi) : 0;
}

} // namespace

bool readImageBody(const CmdParam &command, ImageBody &out) {
    if (!command.body || command.bodyLength < static_cast<std::int32_t>(kHeadSize))
        return false;
    const std::uint8_t *b = command.body;
    std::uint64_t infoHeader = 0, colours = 0;
    std::int32_t parts = 0;
    switch (b[kLayoutAt]) {
    case 2:
        infoHeader = getU32(b + 20);
        colours = getU32(b + 24);
        out.bitsLength = getU32(b + 28);
        out.row = getU16(b + 32);
        out.partLength[0] = getU16(b + 34);
        out.partLength[1] = getU32(b + 36);
        parts = 2;
        break;
    case 3:
        infoHeader = getU16(b + 20);
        colours = getU16(b + 22);
        out.bitsLength = getU32(b + 24);
        out.row = getU16(b + 28);
        out.partLength[0] = getU16(b + 32);
        out.partLength[1] = getU16(b + 34);
        out.partLength[2] = getU32(b + 36);
        out.partLength[3] = getU32(b + 40);
        parts = 4;
        break;
    default:
        return false;
    }
    std::uint64_t at = kHeadSize;
    for (std::int32_t i = 0; i < parts; ++i) {
        out.part[i] = b + at;
        at += out.partLength[i];
    }
    out.infoLength = infoHeader + 4 * colours;
    out.info = b + std::min<std::uint64_t>(at, static_cast<std::uint64_t>(command.bodyLength));
    return at + out.infoLength == static_cast<std::uint64_t>(command.bodyLength) &&
           out.bitsLength == static_cast<std::uint64_t>(std::max(command.extraLength, 0)) &&
           (out.bitsLength == 0 || command.extra);
}

Box coverPaper(const Box &rect, Size paper) {
    const std::int32_t x = std::min(rect.x, 0), y = std::min(rect.y, 0);
    return {x, y, std::max(rect.x + rect.w, paper.w) - x, std::max(rect.y + rect.h, paper.h) - y};
}

std::vector<std::uint8_t> makeImageBody(const BMP &image, std::int32_t layout, std::int32_t target,
                                        const ImageBodyParts &parts) {
    if (!image.infoBytes() || image.headerSize() != kInfoHeaderSize || layout < 1 || layout > 3)
        return {};
    const std::int32_t partCount = layout == 1 ? 0 : layout == 2 ? 2 : 4;
    constexpr std::size_t kU16 = std::numeric_limits<std::uint16_t>::max();
    constexpr std::size_t kU32 = std::numeric_limits<std::uint32_t>::max();
    for (std::int32_t i = 0; i < partCount; ++i) {
        const bool shortField = i == 0 || (layout == 3 && i == 1);
        if (parts[std::size_t(i)] && parts[std::size_t(i)]->size() > (shortField ? kU16 : kU32))
            return {};
    }
    const auto colours = static_cast<std::uint32_t>(image.colorCount);
    const std::size_t infoLength = kInfoHeaderSize + 4 * std::size_t{colours};
    std::vector<std::uint8_t> body(kHeadSize, 0);
    std::uint8_t *h = body.data();
    putI32(h, image.headerWidth());
    putI32(h + 4, image.headerHeight());
    putI32(h + 8, image.headerWidth());
    putI32(h + 12, image.headerHeight());
    putU16(h + 16, headDpi(image.xPelsPerMeter()));
    h[18] = static_cast<std::uint8_t>(layout);
    const auto bitsSize = static_cast<std::uint32_t>(image.getBitsSize());
    const auto size = [&](std::size_t i) {
        return parts[i] ? static_cast<std::uint32_t>(parts[i]->size()) : 0u;
    };
    if (layout < 3) {
        putU32(h + 20, kInfoHeaderSize);
        putU32(h + 24, colours);
        putU32(h + 28, bitsSize);
        // Layout 1 carries no parts and names no layer: its bytes 32 to 43 stay zero.
        if (layout == 2) {
            putU16(h + 32, static_cast<std::uint16_t>(target));
            putU16(h + 34, static_cast<std::uint16_t>(size(0)));
            putU32(h + 36, size(1));
        }
    } else {
        putU16(h + 20, kInfoHeaderSize);
        putU16(h + 22, static_cast<std::uint16_t>(colours));
        putU32(h + 24, bitsSize);
        putU16(h + 28, static_cast<std::uint16_t>(target));
        putU16(h + 32, static_cast<std::uint16_t>(size(0)));
        putU16(h + 34, static_cast<std::uint16_t>(size(1)));
        putU32(h + 36, size(2));
        putU32(h + 40, size(3));
    }
    for (std::int32_t i = 0; i < partCount; ++i)
        if (const std::vector<std::uint8_t> *part = parts[std::size_t(i)])
            body.insert(body.end(), part->begin(), part->end());
    body.insert(body.end(), image.infoBytes(), image.infoBytes() + infoLength);
    return body;
}

} // namespace morvane
