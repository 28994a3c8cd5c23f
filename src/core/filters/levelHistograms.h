#pragma once

#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/filters/toneCurves.h"

namespace morvane {

// Counts the levels of a layer's unfiltered pixels over rect into histograms 0, 1 and 2 (red,
// green, blue) and sums them into 3 (RGB); all four are cleared first. source holds the
// planes blue, green, red, alpha; a pixel counts where its alpha is not 0 and, with a
// selection, where the selection is not 0. A single-colour layer counts its alpha into all
// three colours, every pixel (or every selected one). rect is cut to the source and to the
// selection; nothing is counted when that leaves nothing or source has not four planes. The
// number of pixels counted per colour.
std::uint32_t countLayerHistograms(const PlaneArrayN &source, const PlaneArrayN *selection,
                                   const Box &rect, bool singleColour,
                                   LevelHistogram histograms[4]);

} // namespace morvane
