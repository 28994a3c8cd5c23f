/*
 * Routes each layer command to the handler for its code. A table built at compile time maps codes
 * to families; layerCommand checks the code against the table's size, answers code 39 itself, then
 * switches on the family and returns that handler's result as it is. Apart from code 39, bodies
 * are checked by the handlers. The manager has to be given layerCommand through
 * installLayerCommands before it can route the group here.
 */
#include "core/cmd/layerCommands.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerLongBodies.h"

#include <array>

namespace morvane {

namespace {

// None has to keep the value 0, which the table's empty initialiser gives to every code left
// unassigned.
enum class Family : std::uint8_t {
    None,
    New,
    Attributes,
    Short,
    Long,
    Masked,
    Transform,
    Texture,
    Image
};

// The handler family of every code of the group; codes without one are refused.
constexpr std::array<Family, kLayerLastCode + 1> familyTable() {
    // Holds 67 entries, for codes 0 to 66. A code not set below, such as 30, stays None and ends
    // in kBadCode.
    std::array<Family, kLayerLastCode + 1> t{};
    t[kLayerNew] = Family::New;
    t[kLayerAttributes] = Family::Attributes;
    t[kLayerFromImage] = Family::Image;
    t[kLayerTexture] = Family::Texture;
    for (LayerCode c : {kLayerDelete, kLayerMove, kLayerDuplicate, kLayerMergeDown,
                        kLayerCropToPaper, kLayerMergeClipGroup, kLayerMergeAll, kLayerCutMasked,
                        kLayerSplitByMask, kLayerNewFromMask, kLayerRebuildPlanes, kLayerDropPlanes,
                        kLayerReleaseFolder, kLayerDeleteFolder, kLayerDuplicateFolder,
                        kLayerMergeFolder, kLayerRemoveTexture, kLayerBakeTexture})
        t[c] = Family::Short;
    // A code added here also needs a case in longLayerCommand, whose default refuses it with
    // kBadCode.
    for (LayerCode c :
         {kLayerOffset, kLayerResample, kLayerRotate, kLayerSplitOrCopyByMask, kLayerRefill,
          kLayerSetColour, kLayerMerge, kLayerConvert, kLayerQuarterTurn, kLayerMoveToLevel,
          kLayerMoveFolder, kLayerFolderLevel, kLayerOffsetFolder})
        t[c] = Family::Long;
    for (LayerCode c :
         {kLayerOffsetWithMask, kLayerMaskIntoPlane, kLayerOffsetSelectedPart, kLayerFillPlane,
          kLayerInvertPlane, kLayerColourFromMask, kLayerOffsetFolderPart})
        t[c] = Family::Masked;
    for (LayerCode c :
         {kLayerMatrix, kLayerCorners, kLayerMatrixMask, kLayerCornersMask, kLayerFolderMatrix,
          kLayerFolderCorners, kLayerFolderMatrixMask, kLayerFolderCornersMask})
        t[c] = Family::Transform;
    return t;
}

constexpr std::array<Family, kLayerLastCode + 1> kFamilies = familyTable();

} // namespace

void installLayerCommands(CmdMngr &manager) {
    manager.setGroupHandler(kGroupLayer, &layerCommand);
}

// The command is not const because the new-layer and attributes handlers move the name into its
// extra data.
std::int32_t layerCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    // Must come before the lookup, as the array's operator[] checks no bounds: 66 passes, 67 is
    // refused.
    if (command.code >= kFamilies.size())
        return CmdMngr::kBadCode;
    // This code has the long body but no command behind it.
    if (command.code == kLayerReserved39)
        return command.bodyBytes().size() == kLayerLongBodySize ? CmdMngr::kBadCode
                                                                : CmdMngr::kBadParameter;
    switch (kFamilies[command.code]) {
    case Family::New:
        return newLayerCommand(manager, command);
    case Family::Attributes:
        return layerAttributesCommand(manager, command);
    case Family::Short:
        return shortLayerCommand(manager, command);
    case Family::Long:
        return longLayerCommand(manager, command);
    case Family::Masked:
        return maskedLayerCommand(manager, command);
    case Family::Transform:
        return layerTransformCommand(manager, command);
    case Family::Texture:
        return layerTextureCommand(manager, command);
    case Family::Image:
        return layerFromImageCommand(manager, command);
    // Leaves the switch for the refusal below. Without a default label, compilers can warn about a
    // family that has no case.
    case Family::None:
        break;
    }
    return CmdMngr::kBadCode;
}

} // namespace morvane
