// The paper commands of 14-byte bodies: paper colour (6), resolution value (7), every layer
// cropped to the paper (11), the paper colour turned into a background layer (15), a
// single-colour layer turned into the selection (22) and the selection into a single-colour
// layer (23). Codes 20 and 21 have no handler.
#include "core/cmd/commandBody_p.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerPtrList.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;
constexpr const char *kBackgroundName = "背景色";

struct AttrCommand {
    CmdMngr &manager;
    Paper &paper;
    UndoInfo &info;

    void setUnchanged(bool unchanged) { info.pictureUnchanged = unchanged; }

    // The selection's drawing mask follows the masks after a conversion.
    void refreshSelection() {
        const Box whole{0, 0, paper.size().w, paper.size().h};
        paper.loadDrawMask(paper.currentMask(), manager.layerCache(), &whole);
        manager.layerCache().invalidate();
    }

    std::int32_t colour(const PaperColourBody &fields) {
        const std::uint32_t old = paper.paperColor();
        const std::uint32_t colour = fields.colour & kColourBits;
        paper.setPaperColor(colour);
        setUnchanged((old & kColourBits) == colour);
        info.changes = {undoChange::PaperColour{old, colour}};
        return CmdMngr::kDone;
    }

    std::int32_t resolution(const PaperResolutionBody &fields) {
        const std::int32_t dpi = fields.dpi;
        // A resolution the paper file cannot hold is refused, not clamped later.
        if (dpi < Paper::kMinResolution || dpi > Paper::kMaxResolution)
            return CmdMngr::kBadParameter;
        info.changes = {undoChange::PaperResolution{paper.resolution(), dpi}};
        paper.setResolution(dpi);
        return CmdMngr::kDone;
    }

    std::int32_t cropAll(const CropAllBody &) {
        auto replaced = std::make_unique<LayerPtrList>();
        const std::int32_t count = paper.layers().cropAllLayersToPaper(replaced.get());
        if (count <= 0)
            return CmdMngr::kFailed;
        info.changes = {undoChange::CroppedLayers{std::move(replaced)}};
        manager.layerCache().invalidate();
        setUnchanged(true);
        return CmdMngr::kDone;
    }

    std::int32_t background(const ColourToLayerBody &) {
        LayerList &layers = paper.layers();
        const std::uint32_t old = paper.paperColor();
        LayerDesc desc;
        // Made on top of the stack, where a top-level layer always fits, then moved under it:
        // made directly above row 0 it would come between a folder there and its first child.
        desc.index = static_cast<std::uint16_t>(std::clamp(layers.count() - 1, 0, 0xFFFF));
        desc.rect = {0, 0, paper.size().w, paper.size().h};
        desc.opacity = 255;
        desc.flags = LayerDesc::kVisible | LayerDesc::kAlphaProtect;
        desc.color = old | 0xFF000000;
        desc.name = kBackgroundName;
        const std::int32_t formerCurrent = paper.currentLayer();
        const std::int32_t made = layers.addLayerFromDesc(desc);
        if (made < 0)
            return CmdMngr::kFailed;
        std::int32_t row = made;
        if (row != 0 && layers.moveLayer(row, 0) == 0)
            row = 0;
        layers.renumber();
        layers.buildRows();
        // The layer under the stack leaves the current layer where it was.
        paper.setCurrentLayer(row == 0 ? formerCurrent + 1 : row, false);
        setUnchanged(row == 0);
        paper.setPaperColor(kColourBits);
        manager.layerCache().invalidate();
        info.changes = {undoChange::BackgroundLayer{row, old}};
        return CmdMngr::kDone;
    }

    std::int32_t layerToMask(const LayerToSelectionBody &fields) {
        const std::int32_t mode = fields.combineMode;
        const std::int32_t row = fields.row;
        const std::int32_t maskIndex = fields.maskIndex;
        if (mode < kMaskNew || mode > kMaskIntersect)
            return CmdMngr::kBadParameter;
        Box rect;
        std::unique_ptr<LayerBase> layer;
        std::unique_ptr<Mask> mask;
        const std::int32_t result =
            paper.maskFromSingleColorLayer(row, maskIndex, mode, rect, &layer, &mask);
        if (result < 0)
            return CmdMngr::kFailed;
        info.rect = rect;
        info.changes = {undoChange::LayerAndMask{
            row, std::move(layer), MaskSlotChange::fromCombine(result, std::move(mask))}};
        refreshSelection();
        return CmdMngr::kDone;
    }

    std::int32_t maskToLayer(const SelectionToLayerBody &fields) {
        const std::int32_t maskIndex = fields.maskIndex;
        std::unique_ptr<Mask> mask;
        const std::int32_t made = paper.moveMaskToLayer(
            fields.row, fields.blendMode, fields.opacity, fields.colour, maskIndex, &mask);
        if (made < 0)
            return CmdMngr::kFailed;
        info.changes = {undoChange::LayerAndMask{
            made, nullptr,
            mask ? MaskSlotChange::exchanged(maskIndex, std::move(mask)) : MaskSlotChange()}};
        refreshSelection();
        return CmdMngr::kDone;
    }
};

std::uint8_t attrOp(std::uint8_t code) {
    switch (code) {
    case kPaperColour:
        return PaperUndoRecord::kColour;
    case kPaperResolution:
        return PaperUndoRecord::kResolution;
    case kPaperCropAll:
        return PaperUndoRecord::kCropAll;
    case kPaperColourToLayer:
        return PaperUndoRecord::kBackground;
    case kPaperLayerToSelection:
        return PaperUndoRecord::kLayerToMask;
    case kPaperSelectionToLayer:
        return PaperUndoRecord::kMaskToLayer;
    default:
        return 0;
    }
}

} // namespace

std::int32_t paperAttrCommand(CmdMngr &manager, const CmdParam &command) {
    // Every code of the group shares the body's length, the reserved ones too.
    if (command.bodyBytes().size() != PaperColourBody::kSize)
        return CmdMngr::kBadParameter;
    const std::uint8_t op = attrOp(command.code);
    if (op == 0)
        return CmdMngr::kBadCode;
    Paper &paper = manager.paper();
    UndoInfo info(op);
    info.takeBeforeState(paper);
    AttrCommand run{manager, paper, info};
    // The step of the code, on the body the code takes.
    const auto step = [&]<class Body>(std::int32_t (AttrCommand::*of)(const Body &)) {
        return withBody<Body>(manager, command,
                              [&](CmdMngr &, const Body &body) { return (run.*of)(body); });
    };
    std::int32_t result = CmdMngr::kBadCode;
    switch (command.code) {
    case kPaperColour:
        result = step(&AttrCommand::colour);
        break;
    case kPaperResolution:
        result = step(&AttrCommand::resolution);
        break;
    case kPaperCropAll:
        result = step(&AttrCommand::cropAll);
        break;
    case kPaperColourToLayer:
        result = step(&AttrCommand::background);
        break;
    case kPaperLayerToSelection:
        result = step(&AttrCommand::layerToMask);
        break;
    case kPaperSelectionToLayer:
        result = step(&AttrCommand::maskToLayer);
        break;
    default:
        break;
    }
    if (result != CmdMngr::kDone)
        return result;
    return fileUndo(manager, info);
}

} // namespace morvane
