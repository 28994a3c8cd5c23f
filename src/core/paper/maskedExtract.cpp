/*
 * Copies the layer or composite pixels under a mask into a 32-bit image, scaling their alpha by
 * the mask. The area is settled first, by cutting the mask's content to the limit and to the
 * source; each row is then read and masked in turn. A layer's own texture goes on last, over the
 * finished image, at the same paper position.
 */
#include "core/paper/maskedExtract_p.h"

#include "core/base/appException.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/blend/blendPixel.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <cstring>
#include <new>
#include <vector>

namespace morvane {

void maskAlphaRow(std::uint8_t *pixels, const std::uint8_t *mask, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint8_t &a = pixels[4 * i + 3];
        // Mask 128 on alpha 200 gives 25600 / 255, rounded down to 100; the colour bytes stay as
        // read.
        a = static_cast<std::uint8_t>(div255(std::uint32_t{mask[i]} * a));
    }
}

bool Paper::applyLayerTexture(DibCore &image, Box rect, Point paperPos, const LayerBase &layer) {
    ActiveTexture *texture = layer.activeTexture();
    if (!texture || !layer.textureSource() || !layer.textureSource()->ready())
        return false;
    // The uncut rectangle is kept because paperPos belongs to its corner. With rect at x -5 and
    // paperPos x 100 the origin is 105, so image column 0 still reads the texture at paper x 105
    // after the cut.
    const Box wanted = rect;
    if (!intersectBox(rect, Box::fromSize(image.size())))
        return false;
    TextureRowOp op = nullptr;
    if (image.bytesPerPixel == 1)
        op = multiplyRowA8;
    else if (image.bytesPerPixel == 4)
        op = multiplyAlphaA8;
    else
        return false;
    // The texture is read at the paper position of each image pixel.
    const Point origin{static_cast<std::int32_t>(std::int64_t{paperPos.x} - wanted.x),
                       static_cast<std::int32_t>(std::int64_t{paperPos.y} - wanted.y)};
    DibBMPIF adapter(&image, image.isTopDown());
    return texture->applyRows(rect, adapter, op, &origin);
}

bool extractMaskedImage(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                        std::int32_t maskIndex, Dib32 &dst, const Box *limit) {
    const Mask *mask = masks.at(maskIndex);
    if (!mask || mask->kind() != kMaskKind || !mask->plane())
        return false;
    Box area;
    if (!mask->contentBounds(area))
        return false;
    Box sourceRect;
    BlkPlanes *planes = nullptr;
    // A negative index selects the composite, which starts at (0, 0); planes then stays null and
    // marks that case for the rest of the function.
    if (layerIndex < 0) {
        if (!paper.lazyComposite().isValid())
            return false;
        sourceRect = Box::fromSize(paper.lazyComposite().size());
    } else {
        LayerBase *layer = paper.layers().at(layerIndex);
        if (!layer || !isLayerType(layer->type()) || !layer->image() ||
            !layer->image()->isValid() || layer->image()->planeCount != 4)
            return false;
        planes = layer->image();
        sourceRect = layer->rect();
    }
    if (limit && (limit->isEmpty() || !intersectBox(area, *limit)))
        return false;
    if (!intersectBox(area, sourceRect))
        return false;
    if (!(dst.isValid() && dst.isTopDown() && dst.width == area.w && dst.height == area.h) &&
        !dst.create(area.w, area.h, true))
        return false;
    std::vector<std::uint8_t> maskRow;
    try {
        maskRow.resize(static_cast<std::size_t>(area.w));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    const BlkImgChannel *coverage = mask->plane();
    // The composite is filled lazily, so the area has to be composed before its rows are copied.
    if (!planes && !paper.ensureComposed(area))
        return false;
    Dib32 &composite = paper.lazyComposite();
    // A failed read leaves the rows above it already written, so dst holds a complete result only
    // when true is returned.
    for (std::int32_t y = 0; y < area.h; ++y) {
        std::uint8_t *out = dst.getPixelPtr(0, y);
        const std::int32_t py = area.y + y;
        if (planes) {
            if (planes->readRow(Point{area.x, py}, area.w, out, 4 * area.w) != 4 * area.w)
                return false;
        } else {
            std::memcpy(out, composite.getPixelPtr(area.x, py),
                        static_cast<std::size_t>(area.w) * 4);
        }
        if (coverage->readRow(Point{area.x, py}, area.w, maskRow.data(),
                              static_cast<std::uint32_t>(area.w)) !=
            static_cast<std::uint32_t>(area.w))
            return false;
        maskAlphaRow(out, maskRow.data(), area.w);
    }
    // planes is set only after the layer was found, so the lookup needs no second check.
    if (planes) // nothing happens without a ready texture
        Paper::applyLayerTexture(dst, Box::fromSize(dst.size()), area.position(),
                                 *paper.layers().at(layerIndex));
    return true;
}

} // namespace morvane
