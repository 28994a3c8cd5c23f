/*
 * Draws one dab of a pen tip into the middle of an icon image, shrinking tips that exceed the
 * limits. An image has to be bound through setTarget first, since setShape refuses to draw without
 * one. setShape then settles a 16.16 size, a zoom for image tips and a radius for the others,
 * hands the tip to the engine and draws the dab at that size.
 */
#include "core/brush/penIconRenderer.h"

#include "core/base/dib32.h"
#include "core/brush/penShapeObj.h"

#include <algorithm>
#include <memory>

namespace morvane {

PenIconRenderer::PenIconRenderer(const PenIconOwner *owner) : owner_(owner) {}

bool PenIconRenderer::setTarget(Dib32 *image) {
    if (!image || !image->isValid())
        return false;
    if (image == image_ && image->size() == imageSize_ && image->bytesPerPixel == imageFormat_)
        return true;
    image_ = image;
    imageSize_ = image->size();
    imageFormat_ = image->bytesPerPixel;
    // The dab point (the layer origin) lands in the middle of the icon.
    target_.setImage(image, {-(imageSize_.w / 2), -(imageSize_.h / 2)});
    return engine_.prepareTarget(&target_, point);
}

std::int32_t PenIconRenderer::limitedZoom(const PenShapeObj &shape, std::int32_t limit) const {
    const std::int32_t zoom = shape.zoom;
    std::int32_t w = 0, h = 0;
    if (limit <= 0 || !shape.imageSizeAt(zoom, w, h))
        return zoom;
    // The limit is a 16.16 radius, so doubling it gives a diameter in whole pixels: 0x100000
    // (16.0) gives 32. The product is 64-bit because doubling could overflow 32 bits.
    const std::int32_t d = static_cast<std::int32_t>((2 * std::int64_t{limit}) >> 16);
    if (d >= w && d >= h)
        return zoom;
    // Zoom is a percentage of the larger side: 32 pixels for a side of 200 gives 16.
    const std::int32_t z = shape.largerSide > 0 ? d * 100 / shape.largerSide : 0;
    // Never enlarges the tip, and zoomMin wins over the limit, so a tip may still exceed it.
    return z >= shape.zoomMin ? std::min(zoom, std::min(shape.zoomMax, z))
                              : std::min(zoom, shape.zoomMin);
}

std::int32_t PenIconRenderer::fitZoom(const PenShapeObj &shape) {
    const std::int32_t z = fit ? limitedZoom(shape, firstLimit) : shape.zoom;
    if (z != shape.zoom)
        limited = 1;
    return z;
}

std::int32_t PenIconRenderer::fitZoomSecond(const PenShapeObj &shape) const {
    return limitedZoom(shape, secondLimit);
}

bool PenIconRenderer::setShape(const PenShapeObj &shape, std::uint32_t colour) {
    if ((owner_ && !owner_->acceptsShape(shape)) || !image_)
        return false;
    limited = 0;
    std::int32_t size = 0;
    const PenShapeObj *used = &shape;
    std::unique_ptr<PenShapeObj> copy;
    const auto makeCopy = [&] {
        copy = std::make_unique<PenShapeObj>();
        if (copy->assign(shape))
            used = copy.get();
    };
    if (shape.type == PenShapeObj::Image && shape.hasImage()) {
        size = fitZoom(shape) << 16;
        if (limited) {
            makeCopy();
        } else if (const std::int32_t second = fitZoomSecond(shape) << 16; second != size) {
            size = second;
            makeCopy();
        }
    } else {
        // The radius is in hundredths: 250 becomes 163840, which is 2.5 in 16.16.
        size = static_cast<std::int32_t>(std::int64_t{shape.params.shape.radius} * 65536 / 100);
        if (firstLimit > 0 && firstLimit < size) {
            size = firstLimit;
            limited = 1;
        } else if (secondLimit > 0 && secondLimit < size) {
            size = secondLimit;
        }
    }
    engine_.applyShape(used, true, true, true);
    engine_.drawDabAtTipAngle(&target_, point, size, colour);
    return true;
}

} // namespace morvane
