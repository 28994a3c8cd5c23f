/*
 * Turns each kind of paste into one command for the command manager. A paste with a picture builds
 * its body from the image and the clip's blocks, then goes through send(), which attaches the
 * pixel bits as the command's extra data. The selection cut carries no picture and sends a
 * four-byte body of its own.
 */
#include "gui/clipboard/cmdMngrPasteSender.h"

#include "core/base/bmp.h"
#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageBody.h"

#include <limits>

namespace morvane {

namespace {

constexpr std::uint8_t kLayerFromImage = 16;
constexpr std::uint8_t kCutSelection = 17;
constexpr std::uint8_t kPaperFromBitmap = 1;
constexpr std::uint8_t kPaperFromClipboard = 3;

std::vector<std::uint8_t> body(const BMP &image, std::int32_t layout, std::int32_t target,
                               const ClipBlocks &blocks) {
    return makeImageBody(
        image, layout, target,
        {&blocks.paperAttr, &blocks.layerAttr, &blocks.channel0, &blocks.channel1});
}

} // namespace

bool CmdMngrPasteSender::send(std::uint8_t group, std::uint8_t code,
                              const std::vector<std::uint8_t> &body, BMP &image) {
    // The command's length field is a signed 32-bit number, so a body above 2147483647 bytes is
    // refused, as is an empty one.
    if (body.empty() || body.size() > std::size_t{std::numeric_limits<std::int32_t>::max()})
        return false;
    CmdParam command;
    command.group = group;
    command.code = code;
    // The command holds bare pointers into the body and the image, so both must live until
    // command() returns; a temporary body from a caller does.
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    command.extra = image.getBits();
    command.extraLength = static_cast<std::int32_t>(image.getBitsSize());
    return manager_.command(command, live_);
}

bool CmdMngrPasteSender::cutSelection(std::int32_t layer, std::int32_t mask) {
    // The layer fills bytes 0 and 1 and the mask bytes 2 and 3, each cut to 16 bits, so -1 goes
    // out as 0xFFFF.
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
    return send(kGroupLayer, kLayerFromImage, body(image, layout, target, blocks), image);
}

bool CmdMngrPasteSender::newPaperFromClip(BMP &image, const ClipBlocks &blocks) {
    const std::int32_t layout = blocks.hasBothChannels() ? 3 : 2;
    return send(kGroupPaper, kPaperFromClipboard, body(image, layout, 0, blocks), image);
}

bool CmdMngrPasteSender::newPaperFromBmp(BMP &image) {
    return send(kGroupPaper, kPaperFromBitmap, body(image, 1, 0, {}), image);
}

} // namespace morvane
