#pragma once

#include "core/base/box.h"
#include "core/tools/transformFrame.h"

#include <cstdint>

namespace morvane {

class CZarelDoc;

// The live picture of the transform tool: the document's edit target holds a working copy of
// the layer (or of its part inside the selection), which the compositor shows in place of the
// layer; every change of the frame renders the copy again through the same drawing the
// committed command uses, so what the user sees is what Enter gives (up to the sampling).
namespace TransformPreview {

// Makes the edit target of the active layer (mask -1: the whole layer) and shows it untouched.
// cut: the part is taken out of the layer, else a copy moves over the layer as it is. The
// colours of the working image around source are weighted by their alpha (weighted tells
// whether they were), so that resampling takes no colour from transparent pixels. False
// (nothing shown) when the target cannot be made.
bool prepare(CZarelDoc &doc, std::int32_t mask, bool cut, const Box &source, bool &weighted);
// The target is ready for the active layer and cuts (or copies) as asked.
bool ready(CZarelDoc &doc, std::int32_t mask, bool cut);
// Renders the source rectangle onto the frame (16.16 paper corners: top-left, top-right,
// bottom-right, bottom-left): by the affine map through corners 0, 1 and 3, or with free by
// the bilinear map onto all four. interpolation: 1 nearest, 2 bilinear. Shows the result;
// false when the frame cannot be drawn or the target is gone.
bool render(CZarelDoc &doc, const Box &source, const FrameCorners &frame, bool free,
            std::int32_t interpolation, bool weighted);
// Ends the preview: the layer is shown as it is and the target released.
void clear(CZarelDoc &doc);

} // namespace TransformPreview

} // namespace morvane
