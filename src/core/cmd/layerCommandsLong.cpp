#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerCommandRun.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "core/paper/layers/layerRotate.h"

#include <bit>
#include <cstring>

namespace morvane {

namespace {

using Stale = LayerCommandRun::Stale;

// Every replacement of one layer ends alike: the old layer to the record, the cache.
std::int32_t replaced(LayerCommandRun &run, std::int32_t a, std::unique_ptr<LayerBase> old,
                      const Box &rect, Stale rule) {
    run.info.layer = a;
    run.info.obj1 = std::move(old);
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

std::int32_t offsetLayer(CmdMngr &m, const LongBody &v) {
    if (!isImageLayer(m, v.layer()))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, v.copy() ? kLayerOpOffsetCopy : kLayerOpOffset);
    run.applyVisibility(v.layer());
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.offsetLayer(v.layer(), v.offset(), v.fromContent(), v.copy(), rect, &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.info.offset = v.offset();
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t resampleLayer(CmdMngr &m, const LongBody &v) {
    const Size paperSize = m.paper().size();
    if (v.oldSize() != paperSize)
        return CmdMngr::kBadParameter;
    if (!isImageLayer(m, v.layer()))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpResample);
    run.applyVisibility(v.layer());
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.scaleLayer(v.layer(), paperSize, v.newSize(), rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    run.info.newSize = v.newSize();
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t rotateLayerBy(CmdMngr &m, const LongBody &v) {
    const float angle = std::bit_cast<float>(static_cast<std::uint32_t>(v.angleBits()));
    if (!isImageLayer(m, v.layer()))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpRotate);
    run.applyVisibility(v.layer());
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!rotateLayer(run.layers, v.layer(), angle, rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    run.info.value = v.angleBits();
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t quarterTurn(CmdMngr &m, const LongBody &v) {
    const std::int32_t turns = v.quarterTurns() & 3;
    if (turns == 0 || !isImageLayer(m, v.layer()))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpQuarterTurn);
    run.applyVisibility(v.layer());
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!quarterTurnLayer(run.layers, v.layer(), turns, &m.layerCache(), rect, &old))
        return CmdMngr::kFailed;
    run.info.value = v.quarterTurns();
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t refillLayer(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpRefill);
    run.applyVisibility(v.layer());
    const Box rect = imageRectOf(run.paper, v.layer());
    std::unique_ptr<LayerBase> old;
    if (!run.layers.clearLayer(v.layer(), v.colour(), &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.info.value = static_cast<std::int32_t>(v.colour());
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t setLayerColor(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpColor);
    LayerBase *layer = run.layers.at(v.layer());
    if (!layer)
        return CmdMngr::kFailed;
    run.applyVisibility(v.layer());
    const Box rect = imageRectOf(run.paper, v.layer());
    const std::uint32_t old = layer->color();
    const std::uint32_t color = v.colour();
    layer->setColor(color);
    run.info.layer = v.layer();
    run.info.value = static_cast<std::int32_t>(color);
    run.info.oldValue = static_cast<std::int32_t>(old);
    run.markStale(Stale::Same, v.layer());
    return run.finish(rect, false);
}

std::int32_t mergeLayers(CmdMngr &m, const LongBody &v) {
    const std::int32_t kind = v.mergeKind();
    if (kind > 2)
        return CmdMngr::kFailed;
    static constexpr std::uint8_t kOps[] = {kLayerOpMergeRemove, kLayerOpMergeKeep,
                                            kLayerOpMergeEmpty};
    LayerCommandRun run(m, kOps[kind]);
    run.applyVisibility(v.layer());
    const Box rect = imageRectOf(run.paper, v.layer());
    std::unique_ptr<LayerBase> upper, lower;
    const std::int32_t result =
        run.layers.mergeDown(v.layer(), v.lowerLayer(), kind, &upper, &lower);
    if (result < 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(result, false);
    run.info.layer = v.layer();
    run.info.second = v.lowerLayer();
    if (upper)
        run.info.obj1 = std::move(upper);
    run.info.obj2 = std::move(lower);
    run.markStale(Stale::From, v.lowerLayer());
    return run.finish(rect, false);
}

std::int32_t convertLayer(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpConvert);
    run.applyVisibility(v.layer());
    const Box rect = imageRectOf(run.paper, v.layer());
    const std::int32_t type = v.layerType();
    std::unique_ptr<LayerBase> old;
    if (!run.layers.convertLayerType(v.layer(), type, v.layerColour(), v.keepImage(), &old))
        return CmdMngr::kFailed;
    // A folder that holds layers keeps its type: as anything else it would leave them in no
    // folder, which the paper file cannot hold. The folder goes back and nothing changed.
    if (!run.layers.depthsNested()) {
        run.layers.replaceAt(v.layer(), std::move(old), nullptr);
        run.layers.renumber();
        return CmdMngr::kBadParameter;
    }
    run.layers.renumber();
    run.info.value = type;
    return replaced(run, v.layer(), std::move(old), rect, Stale::Same);
}

std::int32_t moveToLevel(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpMoveToLevel);
    const LayerBase *layer = run.layers.at(v.layer());
    if (!layer)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = layer->depth();
    const std::int32_t depth = v.depth();
    run.applyVisibility(v.layer());
    const std::int32_t moved = run.paper.moveLayerToDepth(v.layer(), v.targetRow(), depth);
    if (moved < 0)
        return CmdMngr::kFailed;
    // A depth with no folder around it at the new place is refused; the layer goes back.
    if (!run.layers.depthsNested()) {
        run.layers.moveLayer(moved, v.layer());
        run.layers.at(v.layer())->setDepth(oldDepth);
        run.layers.renumber();
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.info.layer = v.layer();
    run.info.second = moved;
    run.info.oldValue = oldDepth;
    run.info.value = depth;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t moveFolder(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpMoveFolder);
    const LayerBase *folder = run.layers.at(v.layer());
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = folder->depth();
    const std::int32_t depth = v.depth();
    const std::int32_t members = v.members();
    // A run moves whole: a folder with all its members, or a plain layer alone. A part of a
    // folder would leave layers whose depth has no folder around them.
    if (members != run.layers.descendantCount(v.layer()))
        return CmdMngr::kBadParameter;
    run.applyVisibility(v.layer());
    const std::int32_t result = run.layers.moveLayers(v.layer(), v.targetRow(), depth, members);
    if (result < 0)
        return CmdMngr::kFailed;
    // A depth with no folder around it at the new place is refused; the run goes back, as its
    // undo would take it.
    if (!run.layers.depthsNested()) {
        if (result < v.layer())
            run.layers.moveLayers(result, v.layer() + members, oldDepth, members);
        else
            run.layers.moveLayers(result - members, v.layer(), oldDepth, members);
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.paper.setCurrentLayer(v.targetRow() < v.layer() ? result : result - members, false);
    run.info.layer = v.layer();
    run.info.second = result;
    run.info.depths = (oldDepth & 0xFFFF) | (depth << 16);
    run.info.count = members;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t setFolderLevel(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpFolderLevel);
    const LayerBase *folder = run.layers.at(v.layer());
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = folder->depth();
    const std::int32_t depth = v.depth();
    const std::int32_t members = v.members();
    if (!run.layers.setFolderDepth(v.layer(), depth, members))
        return CmdMngr::kFailed;
    // A level with no folder around it, or one that leaves rows of the folder behind, is
    // refused and the folder goes back.
    if (!run.layers.depthsNested()) {
        run.layers.setFolderDepth(v.layer(), oldDepth, members);
        run.layers.renumber();
        return CmdMngr::kBadParameter;
    }
    run.layers.renumber();
    run.setUnchanged(true);
    run.info.layer = v.layer();
    run.info.depths = (oldDepth & 0xFFFF) | (depth << 16);
    run.info.count = members;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t offsetFolder(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpOffsetFolder);
    run.applyVisibility(v.layer());
    Box rect;
    auto replacedLayers = std::make_unique<LayerPtrList>();
    const std::int32_t rows =
        run.layers.moveFolderContents(v.layer(), v.offset(), rect, replacedLayers.get());
    if (rows < 0)
        return CmdMngr::kFailed;
    run.info.layer = v.layer();
    run.info.count = rows - 1;
    run.info.offset = v.offset();
    run.info.obj1 = std::move(replacedLayers);
    run.markStale(Stale::From, v.layer());
    return run.finish(rect.w > 0 && rect.h > 0 ? rect : LayerCommandRun::kTokenRect, false);
}

} // namespace

std::int32_t longLayerCommand(CmdMngr &manager, const CmdParam &command) {
    if (command.bodyLength != LongBody::kSize)
        return CmdMngr::kBadParameter;
    const LongBody v = LongBody::read(command.body);
    switch (command.code) {
    case kLayerOffset:
        return offsetLayer(manager, v);
    case kLayerResample:
        return resampleLayer(manager, v);
    case kLayerRotate:
        return rotateLayerBy(manager, v);
    case kLayerSplitOrCopyByMask:
        return splitLayerCommand(manager, v.layer(), v.mask(), v.split(), v.cut());
    case kLayerRefill:
        return refillLayer(manager, v);
    case kLayerSetColour:
        return setLayerColor(manager, v);
    case kLayerMerge:
        return mergeLayers(manager, v);
    case kLayerConvert:
        return convertLayer(manager, v);
    case kLayerQuarterTurn:
        return quarterTurn(manager, v);
    case kLayerMoveToLevel:
        return moveToLevel(manager, v);
    case kLayerMoveFolder:
        return moveFolder(manager, v);
    case kLayerFolderLevel:
        return setFolderLevel(manager, v);
    case kLayerOffsetFolder:
        return offsetFolder(manager, v);
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
