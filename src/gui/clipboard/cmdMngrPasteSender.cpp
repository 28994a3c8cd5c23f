#include "gui/clipboard/cmdMngrPasteSender.h"

#include "core/base/bmp.h"
#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"

#include <limits>

namespace morvane {

namespace {

constexpr std::size_t kHeadSize = 44;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint8_t kLayerFromImage = 16;
constexpr std::uint8_t kCutSelection = 17;
constexpr std::uint8_t kPaperFromBitmap = 1;
constexpr std::uint8_t kPaperFromClipboard = 3;

// The dpi a head states for a resolution in pixels per metre (rounded as the packets always
// were: the inch fraction plus 0.41, in single precision).
std::uint16_t headDpi(std::int32_t pelsPerMeter) {
    const float dpi = static_cast<float>(pelsPerMeter) * 0.0254f + 0.41f;
    return dpi > 0 && dpi < 65536.0f ? static_cast<std::uint16_t>(dpi) : 0;
}

} // namespace

std::vector<std::uint8_t> CmdMngrPasteSender::imageBody(BMP &image, std::int32_t layout,
                                                        std::int32_t target,
                                                        const ClipBlocks &blocks) {
    if (!image.infoBytes() || image.headerSize() != kInfoHeaderSize || layout < 1 || layout > 3)
        return {};
    const std::vector<std::uint8_t> *parts[4] = {&blocks.paperAttr, &blocks.layerAttr,
                                                 &blocks.channel0, &blocks.channel1};
    const std::int32_t partCount = layout == 1 ? 0 : layout == 2 ? 2 : 4;
    constexpr std::size_t kU16 = std::numeric_limits<std::uint16_t>::max();
    constexpr std::size_t kU32 = std::numeric_limits<std::uint32_t>::max();
    for (std::int32_t i = 0; i < partCount; ++i) {
        const bool shortField = i == 0 || (layout == 3 && i == 1);
        if (parts[i]->size() > (shortField ? kU16 : kU32))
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
    const auto size = [&](std::int32_t i) { return static_cast<std::uint32_t>(parts[i]->size()); };
    switch (layout) {
    case 1:
        putU32(h + 20, kInfoHeaderSize);
        putU32(h + 24, colours);
        putU32(h + 28, bitsSize);
        break;
    case 2:
        putU32(h + 20, kInfoHeaderSize);
        putU32(h + 24, colours);
        putU32(h + 28, bitsSize);
        putU16(h + 32, static_cast<std::uint16_t>(target));
        putU16(h + 34, static_cast<std::uint16_t>(size(0)));
        putU32(h + 36, size(1));
        break;
    default:
        putU16(h + 20, kInfoHeaderSize);
        putU16(h + 22, static_cast<std::uint16_t>(colours));
        putU32(h + 24, bitsSize);
        putU16(h + 28, static_cast<std::uint16_t>(target));
        putU16(h + 32, static_cast<std::uint16_t>(size(0)));
        putU16(h + 34, static_cast<std::uint16_t>(size(1)));
        putU32(h + 36, size(2));
        putU32(h + 40, size(3));
        break;
    }
    for (std::int32_t i = 0; i < partCount; ++i)
        body.insert(body.end(), parts[i]->begin(), parts[i]->end());
    body.insert(body.end(), image.infoBytes(), image.infoBytes() + infoLength);
    return body;
}

bool CmdMngrPasteSender::send(std::uint8_t group, std::uint8_t code,
                              const std::vector<std::uint8_t> &body, BMP &image) {
    if (body.empty() || body.size() > std::size_t{std::numeric_limits<std::int32_t>::max()})
        return false;
    CmdParam command;
    command.group = group;
    command.code = code;
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    command.extra = image.getBits();
    command.extraLength = static_cast<std::int32_t>(image.getBitsSize());
    return manager_.command(command, live_);
}

bool CmdMngrPasteSender::cutSelection(std::int32_t layer, std::int32_t mask) {
    std::uint8_t body[4];
    putU16(body, static_cast<std::uint16_t>(layer));
    putU16(body + 2, static_cast<std::uint16_t>(mask));
    CmdParam command;
    command.group = kGroupLayer;
    command.code = kCutSelection;
    command.body = body;
    command.bodyLength = sizeof body;
    return manager_.command(command, live_);
}

std::int32_t CmdMngrPasteSender::activeLayer() {
    return manager_.activeLayer();
}

bool CmdMngrPasteSender::newLayerFromClip(std::int32_t target, BMP &image,
                                          const ClipBlocks &blocks) {
    const std::int32_t layout = blocks.hasBothChannels() ? 3 : 2;
    return send(kGroupLayer, kLayerFromImage, imageBody(image, layout, target, blocks), image);
}

bool CmdMngrPasteSender::newPaperFromClip(BMP &image, const ClipBlocks &blocks) {
    const std::int32_t layout = blocks.hasBothChannels() ? 3 : 2;
    return send(kGroupPaper, kPaperFromClipboard, imageBody(image, layout, 0, blocks), image);
}

bool CmdMngrPasteSender::newPaperFromBmp(BMP &image) {
    return send(kGroupPaper, kPaperFromBitmap, imageBody(image, 1, 0, {}), image);
}

} // namespace morvane
