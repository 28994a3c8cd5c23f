#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/brush/penIconRenderer.h"

#include <cstdint>

namespace morvane {

class Channel;
class PenMethodObj;

// Draws the icon of a brush in the brush-set list: one dab of its pen tip rendered into a
// 48 x 48 image and cached in the tip as grey at the icon size, so that repainting the list
// copies the cache instead of rendering again. The size label goes over the icon.
class BrushIconPainter : private PenIconOwner {
public:
    static constexpr std::int32_t kTargetSide = 48;

    BrushIconPainter();

    // The grey icon of the brush at side x side cached in its tip, rendered first when the
    // cache holds none of that side; null when the tip cannot be rendered. clipped tells
    // whether the tip is larger than the icon shows.
    const Channel *icon(const PenMethodObj &brush, std::int32_t side, bool *clipped);
    // The icon (from the cache or rendered) into rect of the image; false when the tip cannot
    // be rendered or nothing of rect lies in the image.
    bool draw(const PenMethodObj &brush, std::int32_t side, Dib32 &image, const Box &rect,
              bool *clipped);
    // The render target of the last draw that rendered.
    const Dib32 &target() const { return target_; }
    // Renders the icon into the target without the cache; false on failure.
    bool render(const PenMethodObj &brush, std::int32_t side, bool *clipped);
    // Whether the tip holds its grey icon at side x side.
    static bool cached(const PenShapeObj &tip, std::int32_t side);

private:
    bool acceptsShape(const PenShapeObj &) const override { return true; }
    // Renders the icon and caches its greys in the tip; null on failure.
    const Channel *renderGrey(const PenMethodObj &brush, std::int32_t side);

    Dib32 target_;
    PenIconRenderer renderer_;
};

} // namespace morvane
