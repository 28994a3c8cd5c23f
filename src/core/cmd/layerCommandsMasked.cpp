#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/paper/layers/layerMaskedCopy.h"
#include "core/paper/layers/layerPtrList.h"

#include <algorithm>

namespace morvane {

namespace {

using Stale = LayerCommandRun::Stale;

// Puts the moved copy of a mask in its place; the former mask goes to old.
bool replaceMask(Paper &paper, std::int32_t index, std::unique_ptr<Mask> moved,
                 std::unique_ptr<Mask> &old) {
    if (!paper.masks().replaceAt(index, std::move(moved), &old))
        return false;
    paper.masks().renumber();
    return true;
}

// After a change of the mask the selection draws from, its outline is traced again.
void reloadIfCurrent(CmdMngr &m, std::int32_t maskIndex) {
    if (maskIndex != m.paper().currentMask())
        return;
    const Size size = m.paper().size();
    const Box whole{0, 0, size.w, size.h};
    m.paper().loadDrawMask(maskIndex, m.layerCache(), &whole);
}

// A layer replaced together with its mask: both old objects go to the record. A moved copy
// is a new layer above the row, and only the mask was replaced.
std::int32_t fileLayerAndMask(CmdMngr &m, LayerCommandRun &run, const LayerOffsetBody &v,
                              std::unique_ptr<LayerBase> old, std::unique_ptr<Mask> oldMask,
                              const Box &rect) {
    undoChange::MaskSlotChanged mask{v.other,
                                     MaskSlotChange::exchanged(v.other, std::move(oldMask))};
    if (run.info.op == kLayerOpOffsetMaskCopy)
        run.info.changes = {undoChange::AddedLayer{.index = v.layer + 1}, std::move(mask)};
    else
        run.info.changes = {undoChange::ReplacedLayer{v.layer, std::move(old)}, std::move(mask)};
    run.markStale(Stale::Same, v.layer);
    reloadIfCurrent(m, v.other);
    return run.finish(rect, false);
}

// Code 5: the layer and the mask move together; with f the layer's moved copy goes above it.
std::int32_t offsetLayerAndMask(CmdMngr &m, const LayerOffsetBody &v) {
    LayerCommandRun run(m, v.copy() ? kLayerOpOffsetMaskCopy : kLayerOpOffsetMask);
    const Mask *mask = run.paper.masks().at(v.other);
    if (!run.layers.at(v.layer) || !mask)
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer);
    // The moved mask is made first: once the layer moved, nothing may fail.
    std::unique_ptr<Mask> moved = Mask::copyOf(run.paper.masks(), v.offset, *mask);
    if (!moved)
        return CmdMngr::kFailed;
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.offsetLayer(v.layer, v.offset, v.firstOption(), v.copy(), rect, &old))
        return CmdMngr::kFailed;
    std::unique_ptr<Mask> oldMask;
    if (!replaceMask(run.paper, v.other, std::move(moved), oldMask)) {
        if (v.copy())
            run.layers.removeAt(v.layer + 1);
        else
            run.layers.replaceAt(v.layer, std::move(old), nullptr);
        run.layers.renumber();
        return CmdMngr::kFailed;
    }
    run.layers.renumber();
    return fileLayerAndMask(m, run, v, std::move(old), std::move(oldMask), rect);
}

// Code 20: the part of the layer under the mask moves, and the mask with it.
std::int32_t offsetSelectedPart(CmdMngr &m, const LayerOffsetBody &v) {
    LayerCommandRun run(m, kLayerOpOffsetPart);
    const Mask *mask = run.paper.masks().at(v.other);
    if (!run.layers.at(v.layer) || !mask || !mask->hasImage())
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer);
    std::unique_ptr<Mask> moved = Mask::copyOf(run.paper.masks(), v.offset, *mask);
    const Size size = run.paper.size();
    Box rect{0, 0, size.w, size.h};
    std::unique_ptr<LayerBase> layer =
        moved ? moveMaskedContent(run.layers, v.layer, v.offset, *mask, v.firstOption(), !v.copy(),
                                  v.blendKind(), rect)
              : nullptr;
    std::unique_ptr<LayerBase> old;
    if (!layer || !run.layers.replaceAt(v.layer, std::move(layer), &old))
        return CmdMngr::kFailed;
    std::unique_ptr<Mask> oldMask;
    if (!replaceMask(run.paper, v.other, std::move(moved), oldMask)) {
        run.layers.replaceAt(v.layer, std::move(old), nullptr);
        return CmdMngr::kFailed;
    }
    return fileLayerAndMask(m, run, v, std::move(old), std::move(oldMask), rect);
}

// Code 47: the masked part of every member of a folder moves, and the mask with it.
std::int32_t offsetFolderPart(CmdMngr &m, const LayerOffsetBody &v) {
    LayerCommandRun run(m, kLayerOpOffsetFolderMask);
    const Mask *mask = run.paper.masks().at(v.other);
    if (!mask || !mask->hasImage())
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer);
    std::unique_ptr<Mask> moved = Mask::copyOf(run.paper.masks(), v.offset, *mask);
    if (!moved)
        return CmdMngr::kFailed;
    Box rect;
    auto replacedLayers = std::make_unique<LayerPtrList>();
    const std::int32_t count =
        moveMaskedFolderContents(run.layers, v.layer, v.offset, *mask, v.firstOption(), !v.copy(),
                                 v.blendKind(), rect, replacedLayers.get());
    if (count < 0)
        return CmdMngr::kFailed;
    std::unique_ptr<Mask> oldMask;
    if (!replaceMask(run.paper, v.other, std::move(moved), oldMask)) {
        run.layers.swapLayerRun(v.layer + 1, *replacedLayers);
        return CmdMngr::kFailed;
    }
    // The members after the folder row, and the mask.
    run.info.changes = {undoChange::ExchangedRun{v.layer, v.layer + 1, std::move(replacedLayers)},
                        undoChange::MaskSlotChanged{
                            v.other, MaskSlotChange::exchanged(v.other, std::move(oldMask))}};
    run.markStale(Stale::From, v.layer);
    reloadIfCurrent(m, v.other);
    return run.finish(rect, false);
}

// Code 11: a mask combined into the layer's coverage plane.
std::int32_t maskIntoPlane(CmdMngr &m, const LayerValueBody &v) {
    LayerCommandRun run(m, kLayerOpMaskIntoPlane);
    const Mask *mask = run.paper.masks().at(v.other);
    if (!mask)
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer);
    Box rect;
    std::unique_ptr<BlkImgChannel> old;
    if (!loadMaskIntoLayer(run.layers, v.layer, *mask, static_cast<std::int32_t>(v.value), rect,
                           &old))
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::ReplacedAlphaPlane{v.layer, std::move(old)}};
    run.markStale(Stale::From, v.layer);
    return run.finish(rect, false);
}

// Codes 28 and 29: the coverage plane filled with a value, or inverted, over the layer; the
// plane is saved first.
std::int32_t changePlane(CmdMngr &m, std::int32_t a, bool invert, std::uint8_t value) {
    LayerCommandRun run(m, invert ? kLayerOpInvertPlane : kLayerOpFillPlane);
    LayerBase *layer = run.layers.at(a);
    if (!layer || !layer->image())
        return CmdMngr::kFailed;
    run.applyVisibility(a);
    const std::int32_t plane = layer->alphaPlaneIndex();
    std::unique_ptr<BlkImgChannel> saved;
    if (plane < 0 || plane > 3 || !layer->extractPlane(plane, saved))
        return CmdMngr::kFailed;
    const Box rect = layer->rect();
    const std::uint32_t shift = 8u * static_cast<std::uint32_t>(plane);
    const bool done =
        invert ? layer->image()->xorBox(rect, 0xFFu << shift)
               : layer->image()->fillBox(rect, std::uint32_t{value} << shift, 1u << plane);
    if (!done) {
        // Put back whatever part was written.
        layer->image()->replacePlane(plane, saved, nullptr);
        return CmdMngr::kFailed;
    }
    layer->updateThumbnail(rect);
    run.info.changes = {undoChange::ReplacedAlphaPlane{a, std::move(saved)}};
    run.markStale(Stale::From, a);
    return run.finish(rect, false);
}

// Code 29: the coverage plane inverted.
std::int32_t invertPlane(CmdMngr &m, const LayerPairBody &v) {
    return changePlane(m, v.first, true, 0);
}

// Code 28: the coverage plane set to one value, 0..255; a wider value is refused.
std::int32_t fillPlane(CmdMngr &m, const LayerValueBody &v) {
    if (v.value > 0xFF)
        return CmdMngr::kBadParameter;
    return changePlane(m, v.layer, false, static_cast<std::uint8_t>(v.value));
}

// Code 34: a single-colour layer whose coverage is the mask, above the row.
std::int32_t colourLayerFromMask(CmdMngr &m, const LayerKindBody &v) {
    LayerCommandRun run(m, kLayerOpColorFromMask);
    const Mask *mask = run.paper.masks().at(v.other);
    if (!mask || !run.layers.at(v.layer))
        return CmdMngr::kFailed;
    const std::int32_t row =
        run.layers.addSingleColorLayerFromMask(v.layer, v.kind, v.option, v.colour, mask);
    if (row < 0)
        return CmdMngr::kFailed;
    run.layers.renumber();
    // The new layer shows as it is made, whatever the row below it.
    run.applyVisibility(row);
    run.info.changes = {undoChange::AddedLayer{.index = row}};
    run.markStale(Stale::From, row);
    // The layers clipped right above it now clip to it.
    if (holdsClipped(run.layers, row))
        return run.finishWhole();
    return run.finish(mask->hasImage() ? mask->rect() : LayerCommandRun::kTokenRect, false);
}

} // namespace

std::int32_t maskedLayerCommand(CmdMngr &manager, const CmdParam &command) {
    switch (command.code) {
    case kLayerInvertPlane:
        return withBody<LayerPairBody>(manager, command, invertPlane);
    case kLayerOffsetWithMask:
        return withBody<LayerOffsetBody>(manager, command, offsetLayerAndMask);
    case kLayerMaskIntoPlane:
        return withBody<LayerValueBody>(manager, command, maskIntoPlane);
    case kLayerOffsetSelectedPart:
        return withBody<LayerOffsetBody>(manager, command, offsetSelectedPart);
    case kLayerFillPlane:
        return withBody<LayerValueBody>(manager, command, fillPlane);
    case kLayerColourFromMask:
        return withBody<LayerKindBody>(manager, command, colourLayerFromMask);
    case kLayerOffsetFolderPart:
        return withBody<LayerOffsetBody>(manager, command, offsetFolderPart);
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
