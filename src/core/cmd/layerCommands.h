#pragma once

#include "core/cmd/cmdParam.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

class CmdContext;
class CmdMngr;
class LayerBase;

// The codes of the layer commands (group 8); codes 30, 31, 36 to 38, 43, 50, 51 and 56 to 63
// have no command.
enum LayerCode : std::uint8_t {
    kLayerNew = 0,
    kLayerDelete = 1,
    kLayerMove = 2,
    kLayerDuplicate = 3,
    kLayerOffset = 4,
    kLayerOffsetWithMask = 5,
    kLayerMergeDown = 6,
    kLayerCropToPaper = 7,
    kLayerAttributes = 8,
    kLayerMergeClipGroup = 9,
    kLayerMergeAll = 10,
    kLayerMaskIntoPlane = 11,
    kLayerResample = 12,
    kLayerRotate = 13,
    kLayerMatrix = 14,
    kLayerCorners = 15,
    kLayerFromImage = 16,
    kLayerCutMasked = 17,
    kLayerSplitByMask = 18,
    kLayerNewFromMask = 19,
    kLayerOffsetSelectedPart = 20,
    kLayerMatrixMask = 21,
    kLayerCornersMask = 22,
    kLayerSplitOrCopyByMask = 23,
    kLayerRebuildPlanes = 24,
    kLayerDropPlanes = 25,
    kLayerRefill = 26,
    kLayerSetColour = 27,
    kLayerFillPlane = 28,
    kLayerInvertPlane = 29,
    kLayerMerge = 32,
    kLayerConvert = 33,
    kLayerColourFromMask = 34,
    kLayerQuarterTurn = 35,
    kLayerReserved39 = 39, // the long body, no command
    kLayerMoveToLevel = 40,
    kLayerMoveFolder = 41,
    kLayerFolderLevel = 42,
    kLayerReleaseFolder = 44,
    kLayerDeleteFolder = 45,
    kLayerOffsetFolder = 46,
    kLayerOffsetFolderPart = 47,
    kLayerDuplicateFolder = 48,
    kLayerMergeFolder = 49,
    kLayerFolderMatrix = 52,
    kLayerFolderCorners = 53,
    kLayerFolderMatrixMask = 54,
    kLayerFolderCornersMask = 55,
    kLayerTexture = 64,
    kLayerRemoveTexture = 65,
    kLayerBakeTexture = 66,
    kLayerLastCode = kLayerBakeTexture,
};

// Plugs the layer commands (group 8) into a command manager.
void installLayerCommands(CmdMngr &manager);

// The layer-command dispatcher: picks the handler by the command's code.
std::int32_t layerCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);

// The handler families, each checking its body first (-7).
// Codes with a 4-byte body of one or two indices.
std::int32_t shortLayerCommand(CmdMngr &manager, const CmdParam &command);
// Codes with a 20-byte body.
std::int32_t longLayerCommand(CmdMngr &manager, const CmdParam &command);
// New layer or folder from a layer description (code 0) and layer attributes (code 8); both
// move the name into the command's extra data.
std::int32_t newLayerCommand(CmdMngr &manager, CmdParam &command);
std::int32_t layerAttributesCommand(CmdMngr &manager, CmdParam &command);
// Commands that work with a mask or a layer's coverage plane: 5, 11, 20, 28, 29 (a 4-byte
// body), 34 and 47.
std::int32_t maskedLayerCommand(CmdMngr &manager, const CmdParam &command);
// A new layer from a bitmap with the paper file's layer record, texture and extra channels
// (code 16, pasting).
std::int32_t layerFromImageCommand(CmdMngr &manager, const CmdParam &command);
// The two extra channels of a pasted layer, each one plane block, into its extra planes
// (made when it has none); false when either is missing or cannot be read, the channels read
// so far staying in the layer.
bool loadExtraChannels(LayerBase &layer, const std::uint8_t *first, std::size_t firstLength,
                       const std::uint8_t *second, std::size_t secondLength);
// A texture or screen tone attached to a layer (code 64).
std::int32_t layerTextureCommand(CmdMngr &manager, const CmdParam &command);
// Transforms of a layer (codes 14, 15, 21, 22) or of a folder's members (52 to 55).
std::int32_t layerTransformCommand(CmdMngr &manager, const CmdParam &command);
// The part of a layer inside a mask split off (split: the layer keeps only what lies outside)
// or copied to a new layer above; with grow the new layer covers the paper and the mask, else
// it keeps the layer's size.
std::int32_t splitLayerCommand(CmdMngr &manager, std::int32_t a, std::int32_t b, bool split,
                               bool grow);

} // namespace morvane
