#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/paper/layers/layerDesc.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// The name goes into the extra data before the paper changes, so that running out of memory
// for it leaves the paper as it was. A replayed command already carries it there.
bool takeName(CmdMngr &manager, CmdParam &command, std::uint32_t slot) {
    if (!command.name && command.extra && command.extraLength > 0)
        return true;
    return manager.recordName(command, slot);
}

// The name the extra data holds (CP932, up to its first zero), or none.
bool extraName(const CmdParam &command, std::string &out) {
    if (!command.extra || command.extraLength <= 0)
        return false;
    const auto *text = reinterpret_cast<const char *>(command.extra);
    const auto n = static_cast<std::size_t>(command.extraLength);
    out = cp932ToUtf8(std::string_view(text, strnlen(text, n)));
    return true;
}

// Whether a new layer leaves the picture as it was.
bool newLayerShowsNothing(const LayerList &layers, std::int32_t row, const LayerDesc &desc) {
    // The layers clipped right above it clip to it, or to nothing above a folder.
    if (holdsClipped(layers, row))
        return false;
    // The deeper layers right after a folder are its members: they leave the folder around
    // them for it.
    if (desc.flags & LayerDesc::kFolder)
        return layers.descendantCount(row) == 0;
    const BlendModeEntry &mode = BlendModeTable::entry(desc.blendMode);
    return desc.opacity == 0 || (desc.color >> 24) == 0 ||
           ((mode.flags & kBlendFlagSingleColorNeutral) &&
            (desc.color & 0xFFFFFF) == mode.neutralColor);
}

// The bounds of the clipping base of a row: walking down through rows of its depth, the
// first one that is not clipped.
bool clippingBaseRect(const Paper &paper, std::int32_t row, Box &out) {
    const LayerList &layers = paper.layers();
    const LayerBase *layer = layers.at(row);
    if (!layer)
        return false;
    for (std::int32_t i = row - 1; i >= 0; --i) {
        const LayerBase *below = layers.at(i);
        if (below->depth() != layer->depth())
            return false;
        if (!below->clipped()) {
            out = imageRectOf(paper, i);
            return true;
        }
    }
    return false;
}

Box unite(const Box &a, const Box &b) {
    if (a.w <= 0 || a.h <= 0)
        return b;
    const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

} // namespace

std::int32_t newLayerCommand(CmdMngr &manager, CmdParam &command) {
    if (command.bodyLength != static_cast<std::int32_t>(LayerDesc::kSize))
        return CmdMngr::kBadParameter;
    if (!takeName(manager, command, kNewLayerNameSlotAt))
        return CmdMngr::kNoNameBuffer;
    LayerDesc desc;
    if (!desc.read(command.body, LayerDesc::kSize, command.extra,
                   static_cast<std::size_t>(std::max(command.extraLength, 0))))
        return CmdMngr::kBadParameter;
    LayerCommandRun run(manager, kLayerOpNew);
    const std::int32_t row = run.layers.addLayerFromDesc(desc);
    if (row < 0)
        return CmdMngr::kFailed;
    run.layers.renumber();
    run.paper.setCurrentLayer(row, false);
    run.setUnchanged(newLayerShowsNothing(run.layers, row, desc));
    run.info.changes = {undoChange::AddedLayer{.index = row}};
    run.markStale(LayerCommandRun::Stale::From, row);
    return run.finish({}, true);
}

namespace {

std::int32_t setAttributes(CmdMngr &manager, CmdParam &command,
                           const LayerAttributesBody &decoded) {
    const LayerAttrBody &body = decoded.attrs;
    // Only values a paper file can hold: the layer blend modes and colour protection off
    // (0) or on (255).
    if (body.blendMode > kLastLayerBlendMode ||
        (body.colorProtect != 0 && body.colorProtect != 255))
        return CmdMngr::kBadParameter;
    const std::int32_t index = decoded.layer;
    LayerCommandRun run(manager, kLayerOpAttributes);
    LayerBase *layer = run.layers.at(index);
    if (!layer)
        return CmdMngr::kFailed;
    // A new depth must keep the layer inside a folder, and a folder's members inside it. It
    // is only tried here: setInfo below sets it with the other attributes.
    if (body.depth != layer->depth()) {
        const std::int32_t depth = layer->depth();
        layer->setDepth(body.depth);
        const bool nested = run.layers.depthsNested();
        layer->setDepth(depth);
        if (!nested)
            return CmdMngr::kBadParameter;
    }
    if (!takeName(manager, command, LayerAttributesBody::kNameSlotAt))
        return CmdMngr::kNoNameBuffer;
    const LayerAttrs oldAttrs = layer->attrs();
    const std::string oldName = layer->name();
    // A layer at another depth leaves or joins the folders around it, whose visibility and
    // opacity it takes, and the layers clipped to it at its old depth take another base.
    const bool deeper = body.depth != layer->depth();
    const bool wasBase = holdsClipped(run.layers, index);
    const Size size = run.paper.size();
    Box rect = layer->isFolder() ? Box{0, 0, size.w, size.h} : imageRectOf(run.paper, index);

    LayerInfo next;
    next.fromAttrBody(body);
    next.attrs.reserved = oldAttrs.reserved;
    if (!extraName(command, next.name))
        next.name = oldName;
    LayerInfo old;
    old.fromAttributes(oldAttrs);
    const bool clippedBefore = oldAttrs.clipping != 0;
    // The record's change, with the old name only when the command changes it, is made before
    // the layer changes: memory running out here leaves the layer as it was.
    run.info.changes = {undoChange::ChangedAttributes{
        index, oldAttrs, next.name != oldName ? std::make_unique<std::string>(oldName) : nullptr}};
    if (!layer->setInfo(next))
        return CmdMngr::kFailed;

    LayerInfo now;
    now.fromAttributes(layer->attrs());
    run.setUnchanged(!old.differsInDisplay(now) && !deeper);
    if (run.unchanged())
        rect = LayerCommandRun::kTokenRect;
    Box base;
    if ((clippedBefore || layer->clipped()) && clippingBaseRect(run.paper, index, base))
        rect = unite(rect, base);
    if (deeper && (wasBase || holdsClipped(run.layers, index)))
        rect = {};

    return run.finish(rect, false);
}

} // namespace

std::int32_t layerAttributesCommand(CmdMngr &manager, CmdParam &command) {
    return withBody<LayerAttributesBody>(manager, command, setAttributes);
}

} // namespace morvane
