// Group 28: one filter on one layer, limited to a rectangle and, while the selection mode is
// on, to a mask. The filter writes a copy of the layer, which takes the layer's row; the old
// layer goes to the undo record. The command code is the filter's number; its parameters
// travel as the extra data and are checked for size and range before the filter sees them.
#include "core/base/appException.h"
#include "core/base/planeArray.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/filters/filterSource.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerFilter.h"

#include <climits>

namespace morvane {

namespace {

// The parameters of a filter code from its extra data, or false when they do not fit.
bool readParams(std::int32_t code, const FilterValuesExtra &extra, LayerFilterParams &p) {
    const std::int32_t need = filterParamsLength(code);
    if (need < 0 || extra.values.size() < static_cast<std::size_t>(need) / 4)
        return false;
    auto value = [&extra](std::size_t i) { return extra.values[i]; };
    switch (code) {
    case kFilterHls:
        p.hls = {value(0), value(1), value(2)};
        return true;
    case kFilterBrightContrast:
        p.brightContrast = {value(0), value(1)};
        return true;
    case kFilterGammaCode:
        p.gamma = {value(0), value(1), value(2)};
        return true;
    case kFilterLevelsCode:
        p.levels = {value(0), value(1), value(2), value(3), value(4), value(5)};
        return true;
    case kFilterMosaicCode:
        p.mosaic = {static_cast<std::uint32_t>(value(0)), value(1), value(2), value(3), value(4)};
        return p.mosaic.cellWidth >= 1 && p.mosaic.cellWidth <= kMaxMosaicCell &&
               p.mosaic.cellHeight >= 1 && p.mosaic.cellHeight <= kMaxMosaicCell;
    case kFilterSharpenStrength:
        p.strength = value(0);
        return true;
    case kFilterBlurRadius:
    case kFilterMedianCode:
        p.radius = value(0);
        return p.radius >= 0 &&
               p.radius <= (code == kFilterBlurRadius ? kMaxBlurRadius : kMaxMedianRadius);
    default:
        return true; // the one-shot filters take no parameters
    }
}

// The margin of source pixels a filter reads around the layer.
std::int32_t marginOf(std::int32_t code, const LayerFilterParams &p) {
    switch (code) {
    case kFilterEdge:
    case kFilterSharpenCode:
    case kFilterStrongSharpen:
    case kFilterSharpenStrength:
    case kFilterBlur1:
        return 2;
    case kFilterBlur2:
        return 3;
    case kFilterBlurRadius:
    case kFilterMedianCode:
        return p.radius + 1;
    default:
        return 0;
    }
}

std::uint8_t filterOp(std::int32_t code) {
    return static_cast<std::uint8_t>(code <= kFilterSharpenStrength ? 52 + code : 51 + code);
}

std::int32_t runFilter(CmdMngr &manager, const CmdParam &command, const FilterBody &body) {
    if (body.extraLength != static_cast<std::uint32_t>(command.extraLength))
        return CmdMngr::kBadParameter;
    const std::int32_t code = command.code;
    if (!isFilterCode(code))
        return CmdMngr::kBadCode;
    LayerFilterParams params;
    if (!readParams(code, FilterValuesExtra::decode(command.extraBytes()), params))
        return CmdMngr::kBadParameter;
    Paper &paper = manager.paper();
    LayerList &layers = paper.layers();
    const std::int32_t row = body.layer;
    const LayerBase *layer = layers.at(row);
    if (!layer || !layer->image())
        return CmdMngr::kNotReady;
    // The source: the layer's pixels over its rectangle grown by the margin on every side.
    const std::int32_t margin = marginOf(code, params);
    const Box canvas = layer->rect();
    const std::int64_t grownW = std::int64_t{canvas.w} + 2 * margin;
    const std::int64_t grownH = std::int64_t{canvas.h} + 2 * margin;
    if (grownW > INT32_MAX || grownH > INT32_MAX)
        return CmdMngr::kNotReady;
    const Box grown{canvas.x - margin, canvas.y - margin, static_cast<std::int32_t>(grownW),
                    static_cast<std::int32_t>(grownH)};
    // Nothing on the paper changes until the filtered layer replaces the old one, so running
    // short of memory up to there is a plain refusal that keeps the undo history.
    const std::int32_t maskIndex = body.maskIndex;
    UndoInfo info(filterOp(code));
    Box rect = body.rect;
    std::unique_ptr<LayerBase> filtered;
    const std::int32_t prepared = failOnMemoryFailure(CmdMngr::kNotReady, [&]() -> std::int32_t {
        std::unique_ptr<PlaneArrayN> source = flatPlanesOver(*layer->image(), grown);
        if (!source)
            return CmdMngr::kNotReady;
        // The selection limits the filter only while its mode is on.
        std::unique_ptr<PlaneArrayN> maskPlanes;
        if (manager.maskRowMode()) {
            const Mask *mask = paper.masks().at(maskIndex);
            if (mask && mask->hasImage()) {
                Box area = mask->rect();
                if (!mask->image()->extractPlanes(area, maskPlanes) || !maskPlanes)
                    return CmdMngr::kNotReady;
            }
        }
        info.takeBeforeState(paper);
        filtered = applyFilter(layers, code, row, layers.duplicateLayerObject(layer, 0, false),
                               *source, maskPlanes.get(), margin, params, rect);
        return 0;
    });
    if (prepared < 0)
        return prepared;
    std::unique_ptr<LayerBase> old;
    if (!filtered || !layers.replaceAt(row, std::move(filtered), &old))
        return CmdMngr::kFailed;
    layers.buildRows();
    if (manager.layerCache().cachedLayer() == row)
        manager.layerCache().invalidate();
    manager.setChangedRect(rect);
    info.changes = {undoChange::ReplacedLayer{row, std::move(old)}};
    info.rect = rect;
    return fileUndo(manager, info);
}

} // namespace

std::int32_t filterCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    return withBody<FilterBody>(manager, command, runFilter);
}

} // namespace morvane
