/*
 * Packs a paste into a CmdParam and runs it at once through the manager's command(). The three
 * methods that make a layer or a paper only choose a code and a layout and then meet in send(),
 * which does the packing; cutSelection() carries no image and fills its own small body. A false
 * result means that the packet could not be built or that command() returned false.
 */
#include "gui/clipboard/cmdMngrPasteSender.h"

#include "core/base/bmp.h"
#include "core/cmd/docCmdMngr.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/paperIF.h"

namespace morvane {

namespace {

constexpr std::uint8_t kLayerFromImage = 16;
constexpr std::uint8_t kCutSelection = 17;
constexpr std::uint8_t kPaperFromBitmap = 1;
constexpr std::uint8_t kPaperFromClipboard = 3;

} // namespace

bool CmdMngrPasteSender::send(std::uint8_t group, std::uint8_t code, std::int32_t layout,
                              std::int32_t target, const ClipBlocks &blocks, BMP &image) {
    DibPacketBuf packet;
    if (!packet.setBitmap(image, layout, static_cast<std::uint16_t>(target),
                          {blocks.paperAttr, blocks.layerAttr, blocks.channel0, blocks.channel1}))
        return false;
    CmdParam command;
    command.group = group;
    command.code = code;
    command.body = packet.body();
    command.bodyLength = packet.bodyLength();
    // The pixel rows travel apart from the body, as a pointer to the image's own bits, so image
    // and packet both have to outlive the command() call.
    command.extra = image.getBits();
    command.extraLength = static_cast<std::int32_t>(packet.pixelByteCount());
    return manager_.command(command, live_);
}

bool CmdMngrPasteSender::cutSelection(std::int32_t layer, std::int32_t mask) {
    // Kept in a named local because command.body only points at its bytes. The casts keep the low
    // 16 bits, so -1 would be sent as 65535.
    const auto body =
        LayerPairBody{static_cast<std::uint16_t>(layer), static_cast<std::uint16_t>(mask)}.encode();
    CmdParam command;
    command.group = kGroupLayer;
    command.code = kCutSelection;
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    return manager_.command(command, live_);
}

std::int32_t CmdMngrPasteSender::activeLayer() {
    return manager_.paperIF().activeLayer();
}

bool CmdMngrPasteSender::newLayerFromClip(std::int32_t target, BMP &image,
                                          const ClipBlocks &blocks) {
    // A lone channel block does not raise the layout to 3, although send() hands setBitmap() all
    // four blocks either way.
    const std::int32_t layout = blocks.hasBothChannels() ? 3 : 2;
    return send(kGroupLayer, kLayerFromImage, layout, target, blocks, image);
}

bool CmdMngrPasteSender::newPaperFromClip(BMP &image, const ClipBlocks &blocks) {
    const std::int32_t layout = blocks.hasBothChannels() ? 3 : 2;
    return send(kGroupPaper, kPaperFromClipboard, layout, 0, blocks, image);
}

bool CmdMngrPasteSender::newPaperFromBmp(BMP &image) {
    return send(kGroupPaper, kPaperFromBitmap, 1, 0, ClipBlocks{}, image);
}

} // namespace morvane
