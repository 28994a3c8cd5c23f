#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/paper/layers/layerMaskedCopy.h"
#include "core/paper/layers/layerPtrList.h"

namespace morvane {

namespace {

using Stale = LayerCommandRun::Stale;

std::int32_t deleteLayer(LayerCommandRun &run, std::int32_t a) {
    // A folder that holds layers (the rows above it, one level deeper) goes only with them,
    // by the folder's own command: alone it would leave them in no folder.
    const LayerBase *layer = run.layers.at(a);
    const LayerBase *above = run.layers.at(a + 1);
    if (layer && layer->isFolder() && above && above->depth() > layer->depth())
        return CmdMngr::kBadParameter;
    run.applyVisibility(a);
    // The layers clipped to it, shown or hidden with it, take the base below.
    const bool rebased = holdsClipped(run.layers, a);
    const Box rect = imageRectOf(run.paper, a);
    std::unique_ptr<LayerBase> removed;
    if (!run.paper.removeLayer(a, &removed))
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::RemovedLayer{a, std::move(removed)}};
    run.markStale(Stale::From, a);
    return rebased ? run.finishWhole() : run.finish(rect, true);
}

std::int32_t moveLayer(LayerCommandRun &run, std::int32_t a, std::int32_t b) {
    run.applyVisibility(a);
    const Box rect = imageRectOf(run.paper, a);
    // A folder moved takes the deeper layers after its new place as its members.
    const LayerBase *layer = run.layers.at(a);
    const bool beyond = (layer && layer->isFolder()) || holdsClipped(run.layers, a);
    // The layer keeps its depth: a place with no folder around that depth, or a folder taken
    // away from its members, is refused and the layer goes back.
    const std::int32_t moved = run.layers.changeNested([&] { return run.paper.moveLayer(a, b); },
                                                       [&](std::int32_t row) {
                                                           run.layers.moveLayer(row, a);
                                                           run.layers.renumber();
                                                       });
    if (moved == -1)
        return CmdMngr::kFailed;
    if (moved == LayerList::kNotNested) {
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.info.changes = {undoChange::MovedLayer{a, moved}};
    run.markStale(Stale::Same, a);
    run.markStale(Stale::Same, moved);
    // The layers clipped to it at its old place and at its new one change wherever their
    // paint lies, even when it is hidden.
    if (beyond || holdsClipped(run.layers, moved))
        return run.finishWhole();
    return run.finish(rect, true);
}

std::int32_t duplicateLayer(LayerCommandRun &run, std::int32_t a, std::int32_t b) {
    run.applyVisibility(a);
    const Box rect = imageRectOf(run.paper, a);
    // The copy keeps the depth of its source: a place with no folder around that depth is
    // refused and the copy goes again.
    const std::int32_t copy =
        run.layers.changeNested([&] { return run.layers.duplicateLayerTo(a, b); },
                                [&](std::int32_t row) { run.layers.removeAt(row); });
    if (copy == -1)
        return CmdMngr::kFailed;
    run.layers.renumber();
    if (copy == LayerList::kNotNested)
        return CmdMngr::kBadParameter;
    run.paper.setCurrentLayer(copy, false);
    run.info.changes = {undoChange::AddedLayer{.index = copy}};
    run.markStale(Stale::From, copy);
    // The layers clipped right above the copy now clip to it.
    if (holdsClipped(run.layers, copy))
        return run.finishWhole();
    return run.finish(rect, true);
}

std::int32_t mergeDown(LayerCommandRun &run, std::int32_t a) {
    run.applyVisibility(a);
    // The layers clipped to it clip to the merged layer, which holds the paint below too.
    const bool rebased = holdsClipped(run.layers, a);
    const Box rect = mergedRectOf(run.paper, a, a - 1);
    std::unique_ptr<LayerBase> upper, lower;
    const std::int32_t merged = run.layers.mergeDown(a, a - 1, 0, &upper, &lower);
    if (merged < 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(merged, false);
    run.info.changes = {undoChange::MergedLayers{a - 1, std::move(lower), a, std::move(upper)}};
    run.markStale(Stale::From, a - 1);
    return rebased ? run.finishWhole() : run.finish(rect, true);
}

std::int32_t cropToPaper(LayerCommandRun &run, std::int32_t a) {
    std::unique_ptr<LayerBase> cropped = run.layers.cropLayerToPaper(a);
    std::unique_ptr<LayerBase> old;
    if (!cropped || !run.layers.replaceAt(a, std::move(cropped), &old))
        return CmdMngr::kFailed;
    run.setUnchanged(true);
    run.info.changes = {undoChange::ReplacedLayer{a, std::move(old)}};
    run.markStale(Stale::Same, a);
    return run.finish({}, true);
}

std::int32_t mergeClipGroup(LayerCommandRun &run, std::int32_t a) {
    Box rect;
    auto removed = std::make_unique<LayerPtrList>();
    const std::int32_t merged = run.layers.mergeClipGroup(a, rect, removed.get());
    if (merged <= 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(a, false);
    run.info.changes = {undoChange::CollapsedRun{a, merged, std::move(removed)}};
    run.markStale(Stale::From, a);
    return run.finish(rect, true);
}

std::int32_t mergeAll(LayerCommandRun &run, std::int32_t b) {
    auto removed = std::make_unique<LayerPtrList>();
    // The merge composites the whole stack into the composite itself where it takes it.
    const std::int32_t former = run.layers.mergeAll(b, removed.get(), run.paper.lazyComposite());
    if (former <= 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(0, false);
    // Merging everything starts at row 0; `former` is the number of layers it merged.
    run.info.changes = {undoChange::CollapsedRun{0, former - 1, std::move(removed)}};
    run.markStale(Stale::Any, 0);
    return run.finish({}, true);
}

// Cut: the part of the layer under the mask is removed (the copy taken to the clipboard
// beforehand is the document's). The rest of the layer stays as it was.
std::int32_t cutMaskedPart(LayerCommandRun &run, std::int32_t a, std::int32_t b) {
    const LayerBase *layer = run.layers.at(a);
    const Mask *mask = run.paper.masks().at(b);
    if (!layer || !mask || !mask->hasImage())
        return CmdMngr::kFailed;
    run.applyVisibility(a);
    // Only paint under selected pixels changes.
    Rect removed;
    run.paper.layerMaskRect(a, b, removed);
    std::unique_ptr<LayerBase> rest = maskedCopy(run.layers, *layer, *mask, false, false);
    std::unique_ptr<LayerBase> old;
    if (!rest || !run.layers.replaceAt(a, std::move(rest), &old))
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::ReplacedLayer{a, std::move(old)}};
    run.markStale(Stale::Same, a);
    return run.finish(Box::fromRect(removed), true);
}

std::int32_t releaseFolder(LayerCommandRun &run, std::int32_t a) {
    std::unique_ptr<LayerBase> folder;
    std::uint8_t firstClipped = 0;
    const std::int32_t members = run.layers.releaseFolder(a, &folder, &firstClipped);
    if (members < 0)
        return CmdMngr::kFailed;
    const std::int32_t current = run.paper.currentLayer();
    if (current > 0 && current >= a)
        run.paper.setCurrentLayer(current - 1, false);
    // The members no longer take the folder's visibility and opacity, a clipped first member
    // clips to the layer below, and a layer clipped just above the folder to the members.
    const bool scaled =
        members > 0 && folder && (!folder->visible() || folder->attrs().opacity != 255);
    const bool rebased =
        members > 0 && folder && clippedAt(run.layers, a + members, folder->depth());
    run.setUnchanged(firstClipped == 0 && !scaled && !rebased);
    run.info.changes = {undoChange::RemovedFolder{a, std::move(folder), members}};
    run.markStale(Stale::From, a);
    const Size size = run.paper.size();
    return run.finish({0, 0, size.w, size.h}, true);
}

std::int32_t deleteFolder(LayerCommandRun &run, std::int32_t a) {
    const std::int32_t n = run.layers.descendantCount(a);
    const LayerBase *folder = run.layers.at(a);
    if (!folder || !folder->isFolder() || n + 1 >= run.layers.count())
        return CmdMngr::kFailed;
    auto removed = std::make_unique<LayerPtrList>();
    std::uint8_t anyLayer = 0;
    const std::int32_t depth = folder->depth();
    if (run.layers.deleteFolder(a, removed.get(), &anyLayer) != n)
        return CmdMngr::kFailed;
    // A layer clipped right above the folder clips to the layer below it now.
    const bool rebased = clippedAt(run.layers, a, depth);
    const std::int32_t current = run.paper.currentLayer();
    if (current > a + n)
        run.paper.setCurrentLayer(current - (n + 1), false);
    else if (current >= a)
        run.paper.setCurrentLayer(a > 0 ? a - 1 : 0, false);
    run.setUnchanged(anyLayer == 0 && !rebased);
    run.info.changes = {undoChange::RemovedRun{a, n, std::move(removed)}};
    run.markStale(Stale::From, a);
    const Size size = run.paper.size();
    return run.finish({0, 0, size.w, size.h}, true);
}

std::int32_t duplicateFolder(LayerCommandRun &run, std::int32_t a) {
    run.applyVisibility(a);
    std::int32_t members = 0;
    Rect shown;
    const std::int32_t copy = run.layers.duplicateFolder(a, &members, &shown);
    if (copy <= 0)
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.paper.setCurrentLayer(copy, false);
    run.info.changes = {undoChange::InsertedRun{.first = copy, .extra = members}};
    run.markStale(Stale::From, copy);
    return run.finish(Box::fromRect(shown), true);
}

std::int32_t mergeFolder(LayerCommandRun &run, std::int32_t a) {
    std::int32_t members = 0;
    Rect shown;
    std::unique_ptr<LayerBase> flat = run.layers.flattenFolder(a, &members, &shown);
    auto replaced = std::make_unique<LayerPtrList>();
    if (!flat || !run.layers.replaceRun(a, std::move(flat), members, *replaced))
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(a, false);
    run.info.changes = {undoChange::CollapsedRun{a, members, std::move(replaced)}};
    run.markStale(Stale::From, a);
    // A layer clipped right above the folder clips to the merged layer now.
    if (holdsClipped(run.layers, a))
        return run.finishWhole();
    return run.finish(Box::fromRect(shown), true);
}

std::int32_t rebuildPlanes(LayerCommandRun &run, std::int32_t a) {
    const LayerBase *layer = run.layers.at(a);
    if (!layer || !layer->hasExtraPlanes())
        return CmdMngr::kFailed;
    run.applyVisibility(a);
    const Box rect = imageRectOf(run.paper, a);
    std::unique_ptr<LayerBase> copy = run.layers.cloneLayer(a);
    std::unique_ptr<LayerBase> old;
    if (!copy || !run.layers.replaceAt(a, std::move(copy), &old))
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::ReplacedLayer{a, std::move(old)}};
    run.markStale(Stale::From, a);
    return run.finish(rect, true);
}

std::int32_t dropPlanes(LayerCommandRun &run, std::int32_t a) {
    LayerBase *layer = run.layers.at(a);
    if (!layer || !layer->hasExtraPlanes())
        return CmdMngr::kFailed;
    run.applyVisibility(a);
    const Box rect = imageRectOf(run.paper, a);
    std::unique_ptr<BlkPlaneGA8> planes;
    layer->swapExtraPlanes(planes);
    run.info.changes = {undoChange::ReplacedExtraPlanes{a, std::move(planes)}};
    run.markStale(Stale::From, a);
    return run.finish(rect, true);
}

std::int32_t removeTexture(LayerCommandRun &run, std::int32_t a) {
    LayerBase *layer = run.layers.at(a);
    if (!layer)
        return CmdMngr::kFailed;
    const Box rect = imageRectOf(run.paper, a);
    std::unique_ptr<PatternParams> previous;
    layer->setTexture(nullptr, &previous);
    run.info.changes = {undoChange::Retextured{a, std::move(previous)}};
    return run.finish(rect, true);
}

std::int32_t bakeTexture(LayerCommandRun &run, std::int32_t a) {
    const Box rect = imageRectOf(run.paper, a);
    std::unique_ptr<LayerBase> old;
    if (!run.layers.fixLayerTone(a, &old))
        return CmdMngr::kFailed;
    run.info.changes = {undoChange::ReplacedLayer{a, std::move(old)}};
    run.markStale(Stale::From, a);
    return run.finish(rect, true);
}

std::int32_t splitOrCopy(LayerCommandRun &run, std::int32_t a, std::int32_t b, bool split,
                         bool grow) {
    Rect inside;
    run.paper.layerMaskRect(a, b, inside);
    std::unique_ptr<LayerBase> old;
    const std::int32_t made = split ? run.paper.splitLayerByMask(a, b, &old, grow)
                                    : run.paper.newLayerFromMask(a, b, grow);
    if (made < 0)
        return CmdMngr::kFailed;
    run.info.op = split ? kLayerOpSplitByMask : kLayerOpNewFromMask;
    // A copy of the masked part is a new layer after the row.
    if (split)
        run.info.changes = {undoChange::SplitLayer{.index = a, .old = std::move(old)}};
    else
        run.info.changes = {undoChange::AddedLayer{.index = a + 1}};
    run.markStale(Stale::From, a);
    // The layers clipped right above the new layer now clip to it.
    if (holdsClipped(run.layers, a + 1))
        return run.finishWhole();
    return run.finish(Box::fromRect(inside), true);
}

} // namespace

std::int32_t splitLayerCommand(CmdMngr &manager, std::int32_t a, std::int32_t b, bool split,
                               bool grow) {
    LayerCommandRun run(manager, 0);
    return splitOrCopy(run, a, b, split, grow);
}

namespace {

std::int32_t runPair(CmdMngr &manager, const CmdParam &command, const LayerPairBody &body) {
    const std::int32_t a = body.first;
    const std::int32_t b = body.second;
    switch (command.code) {
    case kLayerDelete: {
        LayerCommandRun run(manager, kLayerOpDelete);
        return deleteLayer(run, a);
    }
    case kLayerMove: {
        LayerCommandRun run(manager, kLayerOpMove);
        return moveLayer(run, a, b);
    }
    case kLayerDuplicate: {
        LayerCommandRun run(manager, kLayerOpDuplicate);
        return duplicateLayer(run, a, b);
    }
    case kLayerMergeDown: {
        LayerCommandRun run(manager, kLayerOpMergeRemove);
        return mergeDown(run, a);
    }
    case kLayerCropToPaper: {
        LayerCommandRun run(manager, kLayerOpCropToPaper);
        return cropToPaper(run, a);
    }
    case kLayerMergeClipGroup: {
        LayerCommandRun run(manager, kLayerOpMergeClipGroup);
        return mergeClipGroup(run, a);
    }
    case kLayerMergeAll: {
        LayerCommandRun run(manager, kLayerOpMergeAll);
        return mergeAll(run, b);
    }
    case kLayerCutMasked: {
        LayerCommandRun run(manager, kLayerOpCutMasked);
        return cutMaskedPart(run, a, b);
    }
    case kLayerSplitByMask:
        return splitLayerCommand(manager, a, b, true, false);
    case kLayerNewFromMask:
        return splitLayerCommand(manager, a, b, false, false);
    case kLayerRebuildPlanes: {
        LayerCommandRun run(manager, kLayerOpRebuildPlanes);
        return rebuildPlanes(run, a);
    }
    case kLayerDropPlanes: {
        LayerCommandRun run(manager, kLayerOpDropPlanes);
        return dropPlanes(run, a);
    }
    case kLayerReleaseFolder: {
        LayerCommandRun run(manager, kLayerOpReleaseFolder);
        return releaseFolder(run, a);
    }
    case kLayerDeleteFolder: {
        LayerCommandRun run(manager, kLayerOpDeleteFolder);
        return deleteFolder(run, a);
    }
    case kLayerDuplicateFolder: {
        LayerCommandRun run(manager, kLayerOpDuplicateFolder);
        return duplicateFolder(run, a);
    }
    case kLayerMergeFolder: {
        LayerCommandRun run(manager, kLayerOpMergeFolder);
        return mergeFolder(run, a);
    }
    case kLayerRemoveTexture: {
        LayerCommandRun run(manager, kLayerOpTexture);
        return removeTexture(run, a);
    }
    case kLayerBakeTexture: {
        LayerCommandRun run(manager, kLayerOpBakeTexture);
        return bakeTexture(run, a);
    }
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace

std::int32_t shortLayerCommand(CmdMngr &manager, const CmdParam &command) {
    return withBody<LayerPairBody>(manager, command, runPair);
}

} // namespace morvane
