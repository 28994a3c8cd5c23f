#include "core/cmd/imageBody.h"

#include "core/base/byteFields.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint64_t kHeadSize = 44;
constexpr std::size_t kLayoutAt = 18;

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

} // namespace morvane
