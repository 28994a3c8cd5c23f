#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "core/paper/layers/layerRotate.h"

#include <bit>

namespace morvane {

namespace {

using Stale = LayerCommandRun::Stale;

// Every replacement of one layer ends alike: the old layer to the record, the cache.
std::int32_t replaced(LayerCommandRun &run, std::int32_t a, std::unique_ptr<LayerBase> old,
                      const Box &rect, Stale rule) {
    run.info.changes = {undoChange::ReplacedLayer{a, std::move(old)}};
    run.markStale(rule, a);
    return run.finish(rect, false);
}

// The commands that remake one layer's pixels at a new place or size work on image layers.
// A folder covers the paper and has commands of its own (the folder offset, the folder
// transforms); turned, resampled or shifted it would leave the paper, and the paper file
// keeps only folders that cover it.
bool isImageLayer(const CmdMngr &m, std::int32_t index) {
    const LayerBase *layer = m.paper().layers().at(index);
    return layer != nullptr && !layer->isFolder();
}

std::int32_t offsetLayer(CmdMngr &m, const LayerOffsetBody &v) {
    if (!isImageLayer(m, v.layer))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, v.copy() ? kLayerOpOffsetCopy : kLayerOpOffset);
    run.applyVisibility(v.layer);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.offsetLayer(v.layer, v.offset, v.firstOption(), v.copy(), rect, &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    if (v.copy()) {
        // The moved copy is a new layer above the row.
        run.info.changes = {undoChange::AddedLayer{.index = v.layer + 1}};
        run.markStale(Stale::Same, v.layer);
        return run.finish(rect, false);
    }
    return replaced(run, v.layer, std::move(old), rect, Stale::Same);
}

std::int32_t resampleLayer(CmdMngr &m, const LayerResampleBody &v) {
    const Size paperSize = m.paper().size();
    if (v.paper != paperSize)
        return CmdMngr::kBadParameter;
    if (!isImageLayer(m, v.layer))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpResample);
    run.applyVisibility(v.layer);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.scaleLayer(v.layer, paperSize, v.size, rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    return replaced(run, v.layer, std::move(old), rect, Stale::Same);
}

std::int32_t rotateLayerBy(CmdMngr &m, const LayerValueBody &v) {
    const float angle = std::bit_cast<float>(v.value);
    if (!isImageLayer(m, v.layer))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpRotate);
    run.applyVisibility(v.layer);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!rotateLayer(run.layers, v.layer, angle, rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    return replaced(run, v.layer, std::move(old), rect, Stale::Same);
}

std::int32_t quarterTurn(CmdMngr &m, const LayerKindBody &v) {
    const std::int32_t turns = v.kind & 3;
    if (turns == 0 || !isImageLayer(m, v.layer))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpQuarterTurn);
    run.applyVisibility(v.layer);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!quarterTurnLayer(run.layers, v.layer, turns, &m.layerCache(), rect, &old))
        return CmdMngr::kFailed;
    return replaced(run, v.layer, std::move(old), rect, Stale::Same);
}

std::int32_t refillLayer(CmdMngr &m, const LayerValueBody &v) {
    LayerCommandRun run(m, kLayerOpRefill);
    run.applyVisibility(v.layer);
    const Box before = imageRectOf(run.paper, v.layer);
    std::unique_ptr<LayerBase> old;
    if (!run.layers.clearLayer(v.layer, v.value, &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    // The paint it held is gone and the fill holds paint wherever it reaches.
    const Box rect = unionOfBoxes(before, imageRectOf(run.paper, v.layer));
    return replaced(run, v.layer, std::move(old), rect, Stale::Same);
}

std::int32_t setLayerColor(CmdMngr &m, const LayerValueBody &v) {
    LayerCommandRun run(m, kLayerOpColor);
    LayerBase *layer = run.layers.at(v.layer);
    if (!layer)
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer);
    const Box rect = imageRectOf(run.paper, v.layer);
    const std::uint32_t old = layer->color();
    layer->setColor(v.value);
    run.info.changes = {undoChange::Recoloured{v.layer, old, v.value}};
    run.markStale(Stale::Same, v.layer);
    return run.finish(rect, false);
}

std::int32_t mergeLayers(CmdMngr &m, const LayerKindBody &v) {
    const std::int32_t kind = v.kind;
    const std::int32_t lower = v.other;
    if (kind > 2)
        return CmdMngr::kFailed;
    static constexpr std::uint8_t kOps[] = {kLayerOpMergeRemove, kLayerOpMergeKeep,
                                            kLayerOpMergeEmpty};
    LayerCommandRun run(m, kOps[kind]);
    run.applyVisibility(v.layer);
    // The layers clipped to a layer merged away take the base below, even when it is hidden.
    const bool rebased = kind == 0 && holdsClipped(run.layers, v.layer);
    const Box rect = mergedRectOf(run.paper, v.layer, lower);
    std::unique_ptr<LayerBase> upperOld, lowerOld;
    const std::int32_t result = run.layers.mergeDown(v.layer, lower, kind, &upperOld, &lowerOld);
    if (result < 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(result, false);
    // Merging into the lower layer removes the upper one (kind 0), keeps it (1) or leaves it
    // empty (2).
    if (kind == 0)
        run.info.changes = {
            undoChange::MergedLayers{lower, std::move(lowerOld), v.layer, std::move(upperOld)}};
    else if (kind == 1)
        run.info.changes = {undoChange::ReplacedLayer{lower, std::move(lowerOld)}};
    else
        run.info.changes = {
            undoChange::ReplacedPair{lower, std::move(lowerOld), v.layer, std::move(upperOld)}};
    run.markStale(Stale::From, lower);
    return rebased ? run.finishWhole() : run.finish(rect, false);
}

// The kind byte is the new type, the option byte takes the old picture's luminance as the
// coverage of a single-colour layer, the colour is the one such a layer takes.
std::int32_t convertLayer(CmdMngr &m, const LayerKindBody &v) {
    LayerCommandRun run(m, kLayerOpConvert);
    run.applyVisibility(v.layer);
    const Box rect = imageRectOf(run.paper, v.layer);
    const std::int32_t type = v.kind;
    const LayerBase *layer = run.layers.at(v.layer);
    const bool wasFolder = layer && layer->isFolder();
    const bool wasBase = holdsClipped(run.layers, v.layer);
    std::unique_ptr<LayerBase> old;
    // A folder that holds layers keeps its type: as anything else it would leave them in no
    // folder, which the paper file cannot hold. The folder goes back and nothing changed.
    const std::int32_t converted = run.layers.changeNested(
        [&]() -> std::int32_t {
            return run.layers.convertLayerType(v.layer, type, v.colour, v.option != 0, &old)
                       ? v.layer
                       : -1;
        },
        [&](std::int32_t row) { run.layers.replaceAt(row, std::move(old), nullptr); });
    if (converted == -1)
        return CmdMngr::kFailed;
    run.layers.renumber();
    if (converted == LayerList::kNotNested)
        return CmdMngr::kBadParameter;
    // The layers clipped right above a layer made a folder clip to nothing, and those above a
    // folder made a layer clip to it, even when it is hidden.
    const bool rebased =
        (type == kLayerTypeFolder) != wasFolder && (wasBase || holdsClipped(run.layers, v.layer));
    if (rebased)
        run.setUnchanged(false);
    return replaced(run, v.layer, std::move(old), rebased ? Box{} : rect, Stale::Same);
}

std::int32_t moveToLevel(CmdMngr &m, const LayerPlaceBody &v) {
    LayerCommandRun run(m, kLayerOpMoveToLevel);
    const LayerBase *layer = run.layers.at(v.layer);
    if (!layer)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = layer->depth();
    const std::int32_t target = v.other;
    run.applyVisibility(v.layer);
    // A folder moved takes the deeper layers after its new place as its members.
    const bool beyond = layer->isFolder() || holdsClipped(run.layers, v.layer);
    // A depth with no folder around it at the new place is refused; the layer goes back.
    const std::int32_t moved = run.layers.changeNested(
        [&] { return run.paper.moveLayerToDepth(v.layer, target, v.depth); },
        [&](std::int32_t row) {
            run.layers.moveLayer(row, v.layer);
            run.layers.at(v.layer)->setDepth(oldDepth);
            run.layers.renumber();
        });
    if (moved == -1)
        return CmdMngr::kFailed;
    if (moved == LayerList::kNotNested) {
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.info.changes = {undoChange::MovedLayer{v.layer, moved, true, oldDepth, v.depth}};
    run.markStale(Stale::Any, 0);
    // The layers clipped to it at its old place and at its new one change, even when it is
    // hidden.
    if (beyond || holdsClipped(run.layers, moved))
        return run.finishWhole();
    return run.finish({}, false);
}

std::int32_t moveFolder(CmdMngr &m, const LayerPlaceBody &v) {
    LayerCommandRun run(m, kLayerOpMoveFolder);
    const LayerBase *folder = run.layers.at(v.layer);
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t from = v.layer;
    const std::int32_t target = v.other;
    const std::int32_t oldDepth = folder->depth();
    const std::int32_t members = v.members;
    // A run moves whole: a folder with all its members, or a plain layer alone. A part of a
    // folder would leave layers whose depth has no folder around them.
    if (members != run.layers.descendantCount(from))
        return CmdMngr::kBadParameter;
    run.applyVisibility(from);
    // A folder moved takes the deeper layers after its new place as its members.
    const bool beyond = folder->isFolder() || holdsClipped(run.layers, from);
    // A depth with no folder around it at the new place is refused; the run goes back, as its
    // undo would take it.
    const std::int32_t result = run.layers.changeNested(
        [&] { return run.layers.moveLayers(from, target, v.depth, members); },
        [&](std::int32_t row) {
            if (row < from)
                run.layers.moveLayers(row, from + members, oldDepth, members);
            else
                run.layers.moveLayers(row - members, from, oldDepth, members);
        });
    if (result == -1)
        return CmdMngr::kFailed;
    if (result == LayerList::kNotNested) {
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    const std::int32_t placed = target < from ? result : result - members;
    run.paper.setCurrentLayer(placed, false);
    run.info.changes = {undoChange::MovedFolder{from, result, members, oldDepth, v.depth}};
    run.markStale(Stale::Any, 0);
    // The layers clipped to it at its old place and at its new one change, even when it is
    // hidden.
    if (beyond || holdsClipped(run.layers, placed))
        return run.finishWhole();
    return run.finish({}, false);
}

std::int32_t setFolderLevel(CmdMngr &m, const LayerPlaceBody &v) {
    LayerCommandRun run(m, kLayerOpFolderLevel);
    const LayerBase *folder = run.layers.at(v.layer);
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = folder->depth();
    // A level with no folder around it, or one that leaves rows of the folder behind, is
    // refused and the folder goes back.
    const std::int32_t set = run.layers.changeNested(
        [&]() -> std::int32_t {
            return run.layers.setFolderDepth(v.layer, v.depth, v.members) ? v.layer : -1;
        },
        [&](std::int32_t row) { run.layers.setFolderDepth(row, oldDepth, v.members); });
    if (set == -1)
        return CmdMngr::kFailed;
    run.layers.renumber();
    if (set == LayerList::kNotNested)
        return CmdMngr::kBadParameter;
    // Its members leave or join the folders around it, whose visibility and opacity they take,
    // and a layer clipped right above it may clip to another base. A hidden folder shows
    // nothing of its own.
    const LayerBase *next = run.layers.at(v.layer + v.members + 1);
    run.setUnchanged((!folder->visible() || folder->attrs().opacity == 0) &&
                     !(next && next->clipped()));
    // The folder and its members.
    run.info.changes = {
        undoChange::ShiftedDepths{v.layer, v.members + 1, std::int32_t{v.depth} - oldDepth}};
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t offsetFolder(CmdMngr &m, const LayerOffsetBody &v) {
    LayerCommandRun run(m, kLayerOpOffsetFolder);
    run.applyVisibility(v.layer);
    Box rect;
    auto replacedLayers = std::make_unique<LayerPtrList>();
    const std::int32_t rows =
        run.layers.moveFolderContents(v.layer, v.offset, rect, replacedLayers.get());
    if (rows < 0)
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::ExchangedRun{v.layer, v.layer, std::move(replacedLayers)}};
    run.markStale(Stale::From, v.layer);
    return run.finish(rect.w > 0 && rect.h > 0 ? rect : LayerCommandRun::kTokenRect, false);
}

// The kind byte splits the part inside the mask off the layer (1) or copies it (0); the option
// byte grows the new layer to cover the paper and the mask (0 keeps the layer's size).
std::int32_t splitOrCopy(CmdMngr &m, const LayerKindBody &v) {
    return splitLayerCommand(m, v.layer, v.other, v.kind != 0, v.option != 0);
}

} // namespace

std::int32_t longLayerCommand(CmdMngr &manager, const CmdParam &command) {
    switch (command.code) {
    case kLayerOffset:
        return withBody<LayerOffsetBody>(manager, command, offsetLayer);
    case kLayerResample:
        return withBody<LayerResampleBody>(manager, command, resampleLayer);
    case kLayerRotate:
        return withBody<LayerValueBody>(manager, command, rotateLayerBy);
    case kLayerSplitOrCopyByMask:
        return withBody<LayerKindBody>(manager, command, splitOrCopy);
    case kLayerRefill:
        return withBody<LayerValueBody>(manager, command, refillLayer);
    case kLayerSetColour:
        return withBody<LayerValueBody>(manager, command, setLayerColor);
    case kLayerMerge:
        return withBody<LayerKindBody>(manager, command, mergeLayers);
    case kLayerConvert:
        return withBody<LayerKindBody>(manager, command, convertLayer);
    case kLayerQuarterTurn:
        return withBody<LayerKindBody>(manager, command, quarterTurn);
    case kLayerMoveToLevel:
        return withBody<LayerPlaceBody>(manager, command, moveToLevel);
    case kLayerMoveFolder:
        return withBody<LayerPlaceBody>(manager, command, moveFolder);
    case kLayerFolderLevel:
        return withBody<LayerPlaceBody>(manager, command, setFolderLevel);
    case kLayerOffsetFolder:
        return withBody<LayerOffsetBody>(manager, command, offsetFolder);
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
