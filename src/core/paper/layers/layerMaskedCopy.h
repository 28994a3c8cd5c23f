#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class BlkImgChannel;
class BlockImgCore;
class LayerBase;
class LayerList;
class LayerPtrList;
class Mask;

// The coverage byte a of a pixel cut by the mask byte m. Keeping the inside scales a by m;
// removing the inside takes away the covered share without ever making a pixel more opaque:
// 0 under a full mask, a unchanged where m is 0.
inline std::uint8_t keepInsideByte(std::uint8_t a, std::uint8_t m) {
    return static_cast<std::uint8_t>(std::uint32_t{a} * m / 255u);
}
inline std::uint8_t removeInsideByte(std::uint8_t a, std::uint8_t m) {
    if (a == 0 || m == 255)
        return 0;
    const std::uint32_t num = (255u - m) * std::uint32_t{a} * 255u;
    return static_cast<std::uint8_t>(num / (65025u - std::uint32_t{m} * a));
}

// Combines the alpha of the layer's four planes over area with the mask; colours stay. False
// without a mask image or for another pixel layout.
bool applyMaskToAlpha(LayerBase &layer, const Mask &mask, const Box &area, bool keepInside);
// The same for one 1-byte plane; with keepInside the parts of area outside the mask's
// rectangle become 0.
bool applyMaskToPlane(BlockImgCore &plane, const Mask &mask, const Box &area, bool keepInside);

// A copy of the layer (not inserted) holding only what lies inside the mask (keepInside) or
// only what lies outside it; with grow its canvas covers the paper and the mask as well. A
// folder holds no pixels: its copy is whole. Null for a mask without image, for the outside of
// a mask without content, or on failure.
std::unique_ptr<LayerBase> maskedCopy(LayerList &list, const LayerBase &layer, const Mask &mask,
                                      bool keepInside, bool grow);
// The selected part of the row as a new layer directly above it; its position or -1 (also
// for a folder row, whose copy would take its children).
std::int32_t copyMaskedToNewLayer(LayerList &list, std::int32_t index, const Mask &mask, bool grow);
// As copyMaskedToNewLayer, and the row keeps only what lies outside the mask; the former
// layer goes to old. -1 leaves the list as it was.
std::int32_t cutMaskedToNewLayer(LayerList &list, std::int32_t index, const Mask &mask,
                                 std::unique_ptr<LayerBase> *old, bool grow);

// Writes the mask into the coverage (alpha) plane of the row's layer by the mode (a MaskOp:
// kMaskAdd, kMaskSubtract or kMaskIntersect combine, any other replaces). outRect
// receives the area whose coverage may have changed (the content before and after); the
// former coverage plane goes to oldPlane, or is deleted. False, with the layer as it was, for a
// mask without image, a missing row, or a layer whose coverage plane is not a painted plane
// (folders).
bool loadMaskIntoLayer(LayerList &list, std::int32_t index, const Mask &mask, std::int32_t mode,
                       Box &outRect, std::unique_ptr<BlkImgChannel> *oldPlane);

// The row's layer with the selected part (outside false) or the unselected part (outside true)
// moved by offset and blended back in by blendKind (see LayerList::blendLayerInto); with cut
// the part is taken away from where it was, without cut a copy moves. Not inserted; outRect
// receives the new layer's canvas. Null, with nothing changed, on failure and for folders.
std::unique_ptr<LayerBase> moveMaskedContent(LayerList &list, std::int32_t index, Point offset,
                                             const Mask &mask, bool outside, bool cut,
                                             std::int32_t blendKind, Box &outRect);
// moveMaskedContent for every layer inside a folder (folders inside it are copied as they
// are); each replaced layer goes to out in row order. outRect receives the paper united with
// the new canvases ({0, 0, 8, 8} for an empty folder). The descendant count, 0 for an empty
// folder, or -1 for a row that is no folder or on failure (the stack is then as it was).
std::int32_t moveMaskedFolderContents(LayerList &list, std::int32_t index, Point offset,
                                      const Mask &mask, bool outside, bool cut,
                                      std::int32_t blendKind, Box &outRect, LayerPtrList *out);

} // namespace morvane
