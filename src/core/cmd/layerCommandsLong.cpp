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

// The depth in the low 16 bits of a long command's c, the member count in its high 16 bits.
std::int32_t depthOf(std::int32_t c) {
    return static_cast<std::int16_t>(c & 0xFFFF);
}
std::int32_t membersOf(std::int32_t c) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(c) >> 16) & 0xFFFF);
}

// Every replacement of one layer ends alike: the old layer to the record, the cache.
std::int32_t replaced(LayerCommandRun &run, std::int32_t a, std::unique_ptr<LayerBase> old,
                      const Box &rect, Stale rule) {
    run.info.a = a;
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
    if (!isImageLayer(m, v.a))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, v.f ? kLayerOpOffsetCopy : kLayerOpOffset);
    run.applyVisibility(v.a);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.offsetLayer(v.a, {v.c, v.d}, v.e != 0, v.f != 0, rect, &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.info.b = v.c;
    run.info.c = v.d;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t resampleLayer(CmdMngr &m, const LongBody &v) {
    const Size paperSize = m.paper().size();
    if (v.oldWidth != paperSize.w || v.oldHeight != paperSize.h)
        return CmdMngr::kBadParameter;
    if (!isImageLayer(m, v.a))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpResample);
    run.applyVisibility(v.a);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.scaleLayer(v.a, paperSize, {v.c, v.d}, rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    run.info.b = v.c;
    run.info.c = v.d;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t rotateLayerBy(CmdMngr &m, const LongBody &v) {
    const float angle = std::bit_cast<float>(static_cast<std::uint32_t>(v.c));
    if (!isImageLayer(m, v.a))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpRotate);
    run.applyVisibility(v.a);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!rotateLayer(run.layers, v.a, angle, rect, &m.layerCache(), &old))
        return CmdMngr::kFailed;
    run.info.b = v.c;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t quarterTurn(CmdMngr &m, const LongBody &v) {
    const std::int32_t turns = v.c & 3;
    if (turns == 0 || !isImageLayer(m, v.a))
        return CmdMngr::kFailed;
    LayerCommandRun run(m, kLayerOpQuarterTurn);
    run.applyVisibility(v.a);
    Box rect;
    std::unique_ptr<LayerBase> old;
    if (!quarterTurnLayer(run.layers, v.a, turns, &m.layerCache(), rect, &old))
        return CmdMngr::kFailed;
    run.info.b = v.c & 0xFF;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t refillLayer(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpRefill);
    run.applyVisibility(v.a);
    const Box rect = imageRectOf(run.paper, v.a);
    std::unique_ptr<LayerBase> old;
    if (!run.layers.clearLayer(v.a, static_cast<std::uint32_t>(v.c), &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.info.b = v.c;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t setLayerColor(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpColor);
    LayerBase *layer = run.layers.at(v.a);
    if (!layer)
        return CmdMngr::kFailed;
    run.applyVisibility(v.a);
    const Box rect = imageRectOf(run.paper, v.a);
    const std::uint32_t old = layer->color();
    const auto color = static_cast<std::uint32_t>(v.c);
    layer->setColor(color);
    run.info.a = v.a;
    run.info.b = static_cast<std::int32_t>(color);
    run.info.c = static_cast<std::int32_t>(old);
    run.markStale(Stale::Same, v.a);
    return run.finish(rect, false);
}

std::int32_t mergeLayers(CmdMngr &m, const LongBody &v) {
    const std::int32_t kind = v.c & 0xFF;
    if (kind > 2)
        return CmdMngr::kFailed;
    static constexpr std::uint8_t kOps[] = {kLayerOpMergeRemove, kLayerOpMergeKeep,
                                            kLayerOpMergeEmpty};
    LayerCommandRun run(m, kOps[kind]);
    run.applyVisibility(v.a);
    const Box rect = imageRectOf(run.paper, v.a);
    std::unique_ptr<LayerBase> upper, lower;
    const std::int32_t result = run.layers.mergeDown(v.a, v.b, kind, &upper, &lower);
    if (result < 0)
        return CmdMngr::kFailed;
    run.paper.setCurrentLayer(result, false);
    run.info.a = v.a;
    run.info.b = v.b;
    if (upper)
        run.info.obj1 = std::move(upper);
    run.info.obj2 = std::move(lower);
    run.markStale(Stale::From, v.b);
    return run.finish(rect, false);
}

std::int32_t convertLayer(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpConvert);
    run.applyVisibility(v.a);
    const Box rect = imageRectOf(run.paper, v.a);
    const std::int32_t type = v.c & 0xFF;
    const bool keepImage = ((v.c >> 8) & 0xFF) != 0;
    std::unique_ptr<LayerBase> old;
    if (!run.layers.convertLayerType(v.a, type, static_cast<std::uint32_t>(v.d), keepImage, &old))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.info.b = type;
    return replaced(run, v.a, std::move(old), rect, Stale::Same);
}

std::int32_t moveToLevel(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpMoveToLevel);
    const LayerBase *layer = run.layers.at(v.a);
    if (!layer)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = layer->depth();
    const std::int32_t depth = depthOf(v.c);
    run.applyVisibility(v.a);
    const std::int32_t moved = run.paper.moveLayerToDepth(v.a, v.b, depth);
    if (moved < 0)
        return CmdMngr::kFailed;
    // A depth with no folder around it at the new place is refused; the layer goes back.
    if (!run.layers.depthsNested()) {
        run.layers.moveLayer(moved, v.a);
        run.layers.at(v.a)->setDepth(oldDepth);
        run.layers.renumber();
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.info.a = v.a;
    run.info.b = moved;
    run.info.c = oldDepth;
    run.info.d = depth;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t moveFolder(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpMoveFolder);
    const LayerBase *folder = run.layers.at(v.a);
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = folder->depth();
    const std::int32_t depth = depthOf(v.c);
    const std::int32_t members = membersOf(v.c);
    // A run moves whole: a folder with all its members, or a plain layer alone. A part of a
    // folder would leave layers whose depth has no folder around them.
    if (members != run.layers.descendantCount(v.a))
        return CmdMngr::kBadParameter;
    run.applyVisibility(v.a);
    const std::int32_t result = run.layers.moveLayers(v.a, v.b, depth, members);
    if (result < 0)
        return CmdMngr::kFailed;
    // A depth with no folder around it at the new place is refused; the run goes back, as its
    // undo would take it.
    if (!run.layers.depthsNested()) {
        if (result < v.a)
            run.layers.moveLayers(result, v.a + members, oldDepth, members);
        else
            run.layers.moveLayers(result - members, v.a, oldDepth, members);
        run.paper.setCurrentLayer(run.info.before.currentLayer, false);
        return CmdMngr::kBadParameter;
    }
    run.paper.setCurrentLayer(v.b < v.a ? result : result - members, false);
    run.info.a = v.a;
    run.info.b = result;
    run.info.c = (oldDepth & 0xFFFF) | (depth << 16);
    run.info.d = members;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t setFolderLevel(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpFolderLevel);
    const LayerBase *folder = run.layers.at(v.a);
    if (!folder)
        return CmdMngr::kFailed;
    const std::int32_t oldDepth = folder->depth();
    const std::int32_t depth = depthOf(v.c);
    const std::int32_t members = membersOf(v.c);
    if (!run.layers.setFolderDepth(v.a, depth, members))
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.setUnchanged(true);
    run.info.a = v.a;
    run.info.b = (oldDepth & 0xFFFF) | (depth << 16);
    run.info.c = members;
    run.markStale(Stale::Any, 0);
    return run.finish({}, false);
}

std::int32_t offsetFolder(CmdMngr &m, const LongBody &v) {
    LayerCommandRun run(m, kLayerOpOffsetFolder);
    run.applyVisibility(v.a);
    Box rect;
    auto replacedLayers = std::make_unique<LayerPtrList>();
    const std::int32_t rows =
        run.layers.moveFolderContents(v.a, {v.c, v.d}, rect, replacedLayers.get());
    if (rows < 0)
        return CmdMngr::kFailed;
    run.info.a = v.a;
    run.info.b = rows - 1;
    run.info.c = v.c;
    run.info.d = v.d;
    run.info.obj1 = std::move(replacedLayers);
    run.markStale(Stale::From, v.a);
    return run.finish(rect.w > 0 && rect.h > 0 ? rect : LayerCommandRun::kTokenRect, false);
}

} // namespace

std::int32_t longLayerCommand(CmdMngr &manager, const CmdParam &command) {
    if (command.bodyLength != LongBody::kSize)
        return CmdMngr::kBadParameter;
    const LongBody v = LongBody::read(command.body);
    switch (command.code) {
    case 4:
        return offsetLayer(manager, v);
    case 12:
        return resampleLayer(manager, v);
    case 13:
        return rotateLayerBy(manager, v);
    case 23:
        return splitLayerCommand(manager, v.a, v.b, (v.c & 0xFF) != 0, ((v.c >> 8) & 0xFF) != 0);
    case 26:
        return refillLayer(manager, v);
    case 27:
        return setLayerColor(manager, v);
    case 32:
        return mergeLayers(manager, v);
    case 33:
        return convertLayer(manager, v);
    case 35:
        return quarterTurn(manager, v);
    case 40:
        return moveToLevel(manager, v);
    case 41:
        return moveFolder(manager, v);
    case 42:
        return setFolderLevel(manager, v);
    case 46:
        return offsetFolder(manager, v);
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
