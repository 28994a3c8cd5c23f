// Runs an image filter on a layer's working copy.
#include "core/paper/layers/layerFilter.h"

#include "core/base/blkPlanes.h"
#include "core/base/brightContrastCurves.h"
#include "core/base/planeArray.h"
#include "core/filters/filterRunner.h"
#include "core/filters/filterWork.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"

namespace morvane {
namespace {

// The far edges are summed in 64 bits, since x + w of a box near the int32 limit would overflow.
// Equal edges count as inside.
bool boxInside(const Box &inner, const Box &outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           std::int64_t{inner.x} + inner.w <= std::int64_t{outer.x} + outer.w &&
           std::int64_t{inner.y} + inner.h <= std::int64_t{outer.y} + outer.h;
}

// Runs the filter that code stands for, with w's image as destination. The image is dereferenced
// at once, so applyFilter has to check hasImage first. The clip is a copy of rect taken before the
// call, so it keeps the original bounds even if rect changes during filtering.
bool runFilter(std::int32_t code, LayerBase &w, const PlaneArrayN &src, const PlaneArrayN *mask,
               Box &rect, const LayerFilterParams &p, std::uint32_t channels, FilterWork &work) {
    BlkPlanes &dst = *w.image();
    const bool single = w.type() == kLayerTypeSingleColor;
    // The runner filters whole blocks; the command filters its rectangle and reports it as
    // the changed area, so every filter is confined to the working rectangle.
    const Box clip = rect;
    switch (code) {
    case kFilterHls: {
        auto curves = std::make_unique<CurvePair10>();
        curves->reset();
        return filterHLS(dst, src, mask, rect, p.hls, *curves, work, &clip);
    }
    case kFilterBrightContrast: {
        BrightContrastCurves curves;
        curves.reset();
        return filterBrightContrast(dst, src, mask, rect, p.brightContrast, curves, channels, work,
                                    &clip);
    }
    case kFilterGammaCode: {
        GammaTables tables;
        tables.reset();
        // Gamma and levels take no channel mask; a single-colour layer is served by the alpha
        // variant of the filter instead.
        return single ? filterGammaAlpha(dst, src, mask, rect, p.gamma, tables, work, &clip)
                      : filterGamma(dst, src, mask, rect, p.gamma, tables, work, &clip);
    }
    case kFilterLevelsCode: {
        LevelParams tables;
        tables.reset();
        return single ? filterLevelsAlpha(dst, src, mask, rect, p.levels, tables, work, &clip)
                      : filterLevels(dst, src, mask, rect, p.levels, tables, work, &clip);
    }
    case kFilterGreyscaleCode:
        return filterGreyscale(dst, src, mask, rect, work, &clip);
    case kFilterNegativeCode:
        return filterNegative(dst, src, mask, rect, channels, work, &clip);
    case kFilterEdge:
    case kFilterSharpenCode:
    case kFilterStrongSharpen:
        return filterKernelCode(dst, src, mask, rect, code, channels, work, &clip);
    case kFilterMosaicCode:
        return filterMosaic(dst, src, mask, rect, p.mosaic, work, &clip);
    case kFilterSharpenStrength:
        return filterSharpen(dst, src, mask, rect, p.strength, channels, work, &clip);
    case kFilterBlur1:
    case kFilterBlur2:
    case kFilterBlurRadius: {
        // Two of the codes fix the radius and ignore the parameter: kFilterBlur2 with p.radius 9
        // still blurs with radius 2.
        const std::int32_t radius = code == kFilterBlur1 ? 1 : code == kFilterBlur2 ? 2 : p.radius;
        return filterBlur(dst, src, mask, rect, radius, channels, work, &clip);
    }
    case kFilterMedianCode:
        return filterMedian(dst, src, mask, rect, p.radius, channels, work, &clip);
    case kFilterMirrorVertical:
    case kFilterMirrorHorizontal: {
        FlipSetting flip;
        // The flip takes its channels from the layer's own protections and type, not from the mask
        // that filterChannelsOf computed.
        flip.channels = static_cast<std::uint32_t>(w.writableChannels());
        flip.horizontal = code == kFilterMirrorHorizontal;
        return filterFlip(dst, src, mask, rect, flip, work);
    }
    default:
        // Unknown codes and kFilterReserved11 end here, and applyFilter turns the false into a
        // null result.
        return false;
    }
}

} // namespace

std::uint32_t filterChannelsOf(std::int32_t code, const LayerBase &layer) {
    // A blur on a layer with only alpha protected gets kFilterColour; with both protections set
    // the mask is 0. The layer's type plays no part here.
    if (code == kFilterBlur1 || code == kFilterBlur2 || code == kFilterBlurRadius)
        return (layer.attrs().alphaProtect != 0 ? 0u : kFilterAlpha) |
               (layer.attrs().colorProtect != 0 ? 0u : kFilterColour);
    // Protections are not consulted for these codes; only the layer's type decides.
    return layer.type() == kLayerTypeSingleColor ? kFilterSingleColour | kFilterAlpha
                                                 : kFilterColour;
}

// Validates everything before the first pixel is written. work is owned by the parameter, so each
// early return destroys it, and rect is assigned only after the filter has succeeded, so a failed
// call leaves the caller's rectangle as it was.
std::unique_ptr<LayerBase> applyFilter(LayerList &list, std::int32_t code, std::int32_t row,
                                       std::unique_ptr<LayerBase> work, const PlaneArrayN &source,
                                       const PlaneArrayN *mask, std::int32_t margin,
                                       const LayerFilterParams &params, Box &rect) {
    const LayerBase *layer = list.at(row);
    if (layer == nullptr || work == nullptr || !work->hasImage() || margin < 0)
        return nullptr;
    const Box canvas = layer->rect();
    // The margin is widened to 64 bits so that growing the canvas cannot overflow before the edges
    // are compared with the int32 range. A 100 by 50 canvas at (10, 20) with margin 2 becomes 104
    // by 54 at (8, 18), and the source must hold all of that.
    const std::int64_t m = margin;
    const std::int64_t gx = canvas.x - m, gy = canvas.y - m;
    const std::int64_t gw = canvas.w + 2 * m, gh = canvas.h + 2 * m;
    if (gx < INT32_MIN || gy < INT32_MIN || gx + gw > INT32_MAX || gy + gh > INT32_MAX)
        return nullptr;
    const Box area{static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy),
                   static_cast<std::int32_t>(gw), static_cast<std::int32_t>(gh)};
    if (!boxInside(area, source.box()))
        return nullptr;
    Box working = canvas;
    // A rect with no width or height means the whole canvas. Otherwise the two are cut: a canvas
    // of 100 by 100 at (0, 0) and a rect of 50 by 50 at (80, 80) leave 20 by 20 at (80, 80).
    if (rect.w >= 1 && rect.h >= 1 && !intersectBox(working, rect))
        return nullptr;
    if (mask != nullptr && !isFlatPlaneKind(mask->kind()))
        return nullptr;
    // Read from the working layer before copyAttributes runs below, so the protections it arrives
    // with decide what a blur may write, not those of the row's layer.
    const std::uint32_t channels = filterChannelsOf(code, *work);
    FilterWork filterWork;
    if (!runFilter(code, *work, source, mask, working, params, channels, filterWork))
        return nullptr;
    work->copyAttributes(*layer);
    // Covers the whole layer rather than only the filtered rectangle.
    work->updateThumbnail(work->rect());
    rect = working;
    return work;
}

} // namespace morvane
