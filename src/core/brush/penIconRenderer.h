#pragma once

#include "core/brush/imagePenTarget.h"
#include "core/brush/penDab.h"
#include "core/brush/penTipEngine.h"

#include <cstdint>

namespace morvane {

class Dib32;
class PenShapeObj;

// What a list window tells the icon renderer: whether it draws icons for a shape at all.
class PenIconOwner {
public:
    virtual ~PenIconOwner() = default;
    virtual bool acceptsShape(const PenShapeObj &shape) const = 0;
};

// Draws the small pictures of brushes, pen tips and pen radii in the material lists: one dab
// of the tip through its own pen-tip engine into an icon image, with large tips shrunk to fit.
class PenIconRenderer {
public:
    explicit PenIconRenderer(const PenIconOwner *owner);
    PenIconRenderer(const PenIconRenderer &) = delete;
    PenIconRenderer &operator=(const PenIconRenderer &) = delete;

    // Binds the icon image and prepares the engine for it (not again for the image already
    // bound with the same size and format); the kind's preparation result.
    bool setTarget(Dib32 *image);
    // One dab of shape, centred in the bound image, in colour; false when the owner refuses
    // the shape or no image is bound.
    bool setShape(const PenShapeObj &shape, std::uint32_t colour);
    // The zoom of an image tip shrunk to the first limit (fit flag set) or to the second.
    std::int32_t fitZoom(const PenShapeObj &shape);
    std::int32_t fitZoomSecond(const PenShapeObj &shape) const;

    PenTipEngine &engine() { return engine_; }
    const ImagePenTarget &target() const { return target_; }

    PenDabPoint point{0, 0, 255};
    std::int32_t secondLimit = 0; // 16.16 radius, 0 = none
    std::int32_t firstLimit = 0;
    std::uint8_t fit = 0;
    std::uint8_t limited = 0; // set by setShape when the first limit shrank the tip

private:
    std::int32_t limitedZoom(const PenShapeObj &shape, std::int32_t limit) const;

    const PenIconOwner *owner_;
    ImagePenTarget target_;
    Dib32 *image_ = nullptr;
    Size imageSize_;
    std::int32_t imageFormat_ = 0;
    PenTipEngine engine_;
};

} // namespace morvane
