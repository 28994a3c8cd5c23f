#pragma once

#include "core/base/box.h"
#include "core/filters/colourFilters.h"
#include "core/filters/neighbourhoodFilters.h"
#include "core/filters/toneCurves.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerList;
class PlaneArrayN;

// Filter codes of the layer filter commands (group 28): the command's code is the filter's.
enum LayerFilterCode : std::int32_t {
    kFilterHls = 0,
    kFilterBrightContrast = 1,
    kFilterGammaCode = 2,
    kFilterLevelsCode = 3,
    kFilterGreyscaleCode = 4,
    kFilterNegativeCode = 5,
    kFilterEdge = 6,
    kFilterMosaicCode = 7,
    kFilterSharpenCode = 8,
    kFilterStrongSharpen = 9,
    kFilterSharpenStrength = 10,
    kFilterReserved11 = 11, // no filter
    kFilterBlur1 = 12,
    kFilterBlur2 = 13,
    kFilterBlurRadius = 14,
    kFilterMedianCode = 15,
    kFilterMirrorVertical = 16,
    kFilterMirrorHorizontal = 17,
    kFilterLastCode = kFilterMirrorHorizontal,
};

// The parameters of every filter; each code reads its own.
struct LayerFilterParams {
    HlsParams hls;
    BrightContrastParams brightContrast;
    GammaParams gamma;
    LevelSetting levels;
    MosaicSetting mosaic;
    std::int32_t strength = 0;
    std::int32_t radius = 1;
};

// The channels the filter of code writes on the layer (kFilterColour, kFilterAlpha and
// kFilterSingleColour bits): the blurs what the layer's protections leave open; the other
// filters of this function's callers blue, green and red, or a single-colour layer's alpha.
// A filter dialog's preview writes the same, so that it shows what the command will do.
std::uint32_t filterChannelsOf(std::int32_t code, const LayerBase &layer);

// Filters the working layer of the row from source (flat planes of the layer's pixels, grown
// by margin on every side) under the optional mask, over the layer's canvas cut to rect when
// rect is not empty; rect receives the filtered rectangle. The working layer takes the row
// layer's attributes. Null (the working layer deleted) for an unknown code, a source that does
// not hold the grown canvas, a rect that misses the canvas or a failed filter.
std::unique_ptr<LayerBase> applyFilter(LayerList &list, std::int32_t code, std::int32_t row,
                                       std::unique_ptr<LayerBase> work, const PlaneArrayN &source,
                                       const PlaneArrayN *mask, std::int32_t margin,
                                       const LayerFilterParams &params, Box &rect);

} // namespace morvane
