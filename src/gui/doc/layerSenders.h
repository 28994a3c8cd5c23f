#pragma once

#include "core/base/box.h"
#include "core/cmd/layerCommands.h"
#include "core/paper/layers/layerDesc.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class BMP;
class DibPacketBuf;
class DocSender;
struct LayerInfo;

// What a transform of a layer, a folder or a selected part carries: the area transformed,
// the tool's four parameter points (16.16), and either the resulting matrix or the four
// target corners.
struct LayerTransformArgs {
    std::int32_t layer = 0;
    // Only the selected-part forms carry a mask.
    std::int32_t mask = 0;
    // 2 from the menu commands.
    std::uint16_t margin = 2;
    // The renderers' interpolation: 1 nearest (the menu's translate and flip commands), 2
    // linear (the free-transform tool when it smooths).
    std::uint32_t interpolation = 1;
    Box rect;
    std::array<Point, 4> params{};
    std::array<double, 6> matrix{1, 0, 0, 0, 1, 0};
    std::array<double, 8> corners{};
    // 0 from the menu commands.
    std::uint8_t flag = 0;
};

// The senders of the layer commands (group 8). Each stamps the live context, builds the exact
// body its command reads and runs it (the document shows what it changed); each answers
// whether the command ran. Checks made before sending refuse without stamping anything.
class LayerSenders {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    // Flags of a layer description the place fix-up reads.
    static constexpr std::uint32_t kKeepDepth = 0x10000;

    explicit LayerSenders(DocSender &doc) : doc_(doc) {}

    // A new layer or folder directly above desc.index, moved past a collapsed folder's members
    // and given the depth and clipping of its neighbourhood.
    bool cmdNewLayer(LayerDesc desc);
    // The fix-up alone, for the description as it will be sent.
    LayerDesc fixNewLayerPlace(LayerDesc desc);
    // A new layer above target from a 32-bit image with the paper and layer attribute blocks
    // (the paper block may be empty), and with the layer's two extra channels, which must
    // both be there. Neither stamps: the paste and the layer file load send them with the
    // context of their last stamp.
    bool cmdNewLayerFromBmp(std::int32_t target, BMP &image,
                            const std::vector<std::uint8_t> &paperAttr,
                            const std::vector<std::uint8_t> &layerAttr);
    bool cmdNewLayerFromClip(std::int32_t target, BMP &image,
                             const std::vector<std::uint8_t> &paperAttr,
                             const std::vector<std::uint8_t> &layerAttr,
                             const std::vector<std::uint8_t> &channel0,
                             const std::vector<std::uint8_t> &channel1);
    // Commands with the 4-byte body of two indices; other codes are refused.
    bool cmdLayerIndexOp(std::uint8_t code, std::int32_t a, std::int32_t b);
    static bool isIndexOpCode(std::uint8_t code);
    bool cmdSetLayerAttr(std::int32_t layer, const LayerInfo &info);
    // Sets or clears the clipping flag through the attributes; true without a command when it
    // already has the value.
    bool setLayerClipping(std::int32_t layer, bool value);

    bool cmdOffsetLayer(std::int32_t layer, Point offset, std::uint8_t flag);
    bool cmdOffsetLayerSel(std::int32_t layer, std::int32_t mask, Point offset, std::uint8_t flag);
    bool cmdOffsetFolder(std::int32_t folder, Point offset);
    bool cmdMoveSelectedPart(std::int32_t layer, std::int32_t mask, Point offset,
                             std::uint8_t first, std::uint8_t second);
    bool cmdMoveSelectedPartFolder(std::int32_t folder, std::int32_t mask, Point offset,
                                   std::uint8_t first, std::uint8_t second);
    bool cmdMoveLayer(std::int32_t layer, std::int32_t position, std::int32_t depth);
    bool cmdMoveFolder(std::int32_t folder, std::int32_t members, std::int32_t position,
                       std::int32_t depth);
    bool cmdMoveLayerLevel(std::int32_t folder, std::int32_t members, std::int32_t depth);
    bool cmdScaleLayer(std::int32_t layer, Size size);
    // The angle in tenths of a degree, 0 to 3600.
    bool cmdRotateLayer(std::int32_t layer, std::int32_t tenths);
    // 3 a quarter turn, 2 a half turn, 1 three quarters.
    bool cmdRotateLayer90(std::int32_t layer, std::uint8_t turn);
    bool cmdClearLayer(std::int32_t layer, std::uint32_t color);
    bool cmdSetSingleColor(std::int32_t layer, std::uint32_t color);
    bool cmdSetLayerAlphaAll(std::int32_t layer, std::uint32_t alpha);
    // 1 copies the layer into the one below, 2 moves it there.
    bool cmdMergeDown(std::int32_t layer, std::int32_t target, std::uint8_t kind);
    // Kind 1 colour layer, 2 single-colour layer; source 0 alpha, 1 luminance. Beeps and
    // refuses when the layer already is of that kind.
    bool cmdConvertLayerKind(std::int32_t layer, std::uint8_t kind, std::uint32_t color,
                             std::uint8_t source);
    bool cmdSingleColorFromSelection(std::int32_t layer, std::int32_t mask, std::uint8_t blendMode,
                                     std::uint8_t opacity, std::uint32_t color);

    // Transforms: the whole layer (14, 15), the whole folder (52, 53), or the part inside a
    // mask (21, 22, 54, 55).
    bool cmdTransformLayer(const LayerTransformArgs &args) { return transform(kLayerMatrix, args); }
    bool cmdTransformFolder(const LayerTransformArgs &args) {
        return transform(kLayerFolderMatrix, args);
    }
    bool cmdTransformLayerSel(const LayerTransformArgs &args) {
        return transform(kLayerMatrixMask, args);
    }
    bool cmdTransformFolderSel(const LayerTransformArgs &args) {
        return transform(kLayerFolderMatrixMask, args);
    }
    bool cmdWarpLayer(const LayerTransformArgs &args) { return transform(kLayerCorners, args); }
    bool cmdWarpFolder(const LayerTransformArgs &args) {
        return transform(kLayerFolderCorners, args);
    }
    bool cmdWarpLayerSel(const LayerTransformArgs &args) {
        return transform(kLayerCornersMask, args);
    }
    bool cmdWarpFolderSel(const LayerTransformArgs &args) {
        return transform(kLayerFolderCornersMask, args);
    }
    // A caller's own body and extra data, unchanged.
    bool cmdLayerCommand(std::uint8_t code, const std::uint8_t *body, std::int32_t bodyLength,
                         const std::uint8_t *extra, std::int32_t extraLength);

    // The Layer menu's own senders of the 4-byte body.
    bool cmdMergeWithLower(std::int32_t layer) {
        return cmdLayerIndexOp(kLayerMergeDown, layer, 0);
    }
    // Refused when the layer's image lies inside the paper.
    bool cmdClearLayerOutsidePaper(std::int32_t layer);
    bool cmdMergeClipGroup(std::int32_t layer) {
        return cmdLayerIndexOp(kLayerMergeClipGroup, layer, 0);
    }
    // Kind 0 an opaque result, 3 transparency kept.
    bool cmdMergeAllLayers(std::int32_t layer, std::int32_t kind) {
        return cmdLayerIndexOp(kLayerMergeAll, layer, kind);
    }
    bool cmdCutSelectionToLayer(std::int32_t layer, std::int32_t mask) {
        return cmdLayerIndexOp(kLayerSplitByMask, layer, mask);
    }
    bool cmdCopySelectionToLayer(std::int32_t layer, std::int32_t mask) {
        return cmdLayerIndexOp(kLayerNewFromMask, layer, mask);
    }
    // Refused when the layer has no watercolour border planes.
    bool cmdFixWatercolorBorder(std::int32_t layer) { return borderOp(kLayerRebuildPlanes, layer); }
    bool cmdDeleteWatercolorBorder(std::int32_t layer) { return borderOp(kLayerDropPlanes, layer); }
    bool cmdInvertLayerAlpha(std::int32_t layer) {
        return cmdLayerIndexOp(kLayerInvertPlane, layer, 0);
    }
    bool cmdUngroupFolder(std::int32_t folder) {
        return cmdLayerIndexOp(kLayerReleaseFolder, folder, 0);
    }
    bool cmdDeleteFolder(std::int32_t folder) {
        return cmdLayerIndexOp(kLayerDeleteFolder, folder, 0);
    }
    bool cmdDuplicateFolder(std::int32_t folder) {
        return cmdLayerIndexOp(kLayerDuplicateFolder, folder, 0);
    }
    bool cmdMergeFolder(std::int32_t folder) {
        return cmdLayerIndexOp(kLayerMergeFolder, folder, 0);
    }
    bool cmdDeleteLayerTone(std::int32_t layer) {
        return cmdLayerIndexOp(kLayerRemoveTexture, layer, 0);
    }
    bool cmdFixLayerTone(std::int32_t layer) {
        return cmdLayerIndexOp(kLayerBakeTexture, layer, 0);
    }
    // The selection's coverage becomes the layer's opacity with a combine mode (2 to 5).
    bool cmdSelectionToLayerAlpha(std::int32_t layer, std::uint32_t mode);
    // The selected part split off (cut) or copied into a new layer of the paper's size.
    bool cmdSelectionToLayer(std::int32_t layer, std::int32_t mask, bool cut);
    // Adds delta to the layer's depth through its attributes; refused below depth 0.
    bool shiftLayerLevel(std::int32_t layer, std::int32_t delta);

    // Makes a layer active without a command: clamped to the layers, shown in the layer
    // window, and an open filter dialog follows it. The new active index.
    std::int32_t setActiveLayer(std::int32_t index);

private:
    bool sendLong(std::uint8_t code, std::span<const std::uint8_t> body);
    bool borderOp(std::uint8_t code, std::int32_t layer);
    bool sendImage(const DibPacketBuf &packet, BMP &image);
    bool transform(std::uint8_t code, const LayerTransformArgs &args);

    DocSender &doc_;
};

} // namespace morvane
