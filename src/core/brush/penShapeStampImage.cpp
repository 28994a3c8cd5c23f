// Rendering of image tips into a stamp: zoom and flattening by resampling, rotation about the
// dab centre, then coverage from the ink and distances in the tip's own frame.
#include "core/brush/penShapeObj.h"
#include "core/brush/penShapeStamp.h"
#include "platform/imageResize.h"
#include "platform/imageWarp.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace morvane {

namespace {

constexpr float kDegree = 0.017453292519943295f;
// Zooms are percentages; anything beyond this cannot come from a tip's zoom range.
constexpr std::int32_t kLargestZoom = 10000;
// Half an image side must fit 16.16.
constexpr std::int32_t kLargestSide = 32767;
// Resampled tip images larger than this are refused rather than allocated.
constexpr std::int64_t kLargestScaledImage = std::int64_t{1} << 26;

} // namespace

bool PenShapeStamp::setImage(const PenShapeObj *tip, std::int32_t deg, const Point *p) {
    if (!tip || !tip->valid || tip->type != PenShapeObj::Image || !tip->image.isValid())
        return false;
    // A zoom of 0 or a flattening below 1 % would divide by zero: nothing is drawn or the
    // flattening is taken as 1 %.
    if (tip->zoom < 1 || tip->zoom > kLargestZoom || tip->image.width > kLargestSide ||
        tip->image.height > kLargestSide)
        return false;
    const std::int32_t zoomSize = tip->zoom << 16;
    const std::int32_t flat = std::max(1, tip->params.shape.flattening / 10);
    const Point at = p ? *p : Point{};
    if (ready && imageTip == tip && size == zoomSize && flattening == flat && angle == -deg &&
        imageChecksum == tip->checksum && position == at)
        return true;
    ready = 0;
    size = zoomSize;
    flattening = flat;
    angle = -deg;
    radians = static_cast<float>(-deg) * kDegree;
    sine = static_cast<std::int32_t>(std::sin(radians) * 65536.0f);
    cosine = static_cast<std::int32_t>(std::cos(radians) * 65536.0f);
    imageTip = tip;
    imageChecksum = tip->checksum;
    if (!place(tip->image.width * 32768, tip->image.height * 32768, at, true))
        return false;
    if (!renderImage() || !rebuildAlpha(engine))
        return false;
    ready = 1;
    return true;
}

bool PenShapeStamp::renderImage() {
    const Channel &src = imageTip->image;
    const std::int32_t zoom = size >> 16;
    try {
        const std::uint8_t *image = src.getPixelPtr(0, 0);
        std::int32_t stride = src.stride;
        std::int32_t iw = src.width, ih = src.height;
        std::vector<std::uint8_t> scaled;
        if (zoom != 100 || flattening != 100) {
            const double z = zoom / 100.0;
            const auto tw = static_cast<std::int64_t>(std::max(2.0, std::ceil(iw * z)));
            const auto th =
                static_cast<std::int64_t>(std::max(2.0, std::ceil(ih * z * flattening / 100.0)));
            if (tw * th > kLargestScaledImage)
                return false;
            scaled.assign(static_cast<std::size_t>(tw * th), 255);
            // Reductions average every source pixel; enlargements interpolate linearly.
            const int interpolation = zoom < 100 ? interSuper : interLinear;
            const int st = resize8u(
                image, {iw, ih}, stride, {0, 0, iw, ih}, scaled.data(), static_cast<int>(tw),
                {static_cast<std::int32_t>(tw), static_cast<std::int32_t>(th)},
                static_cast<double>(tw) / iw, static_cast<double>(th) / ih, interpolation, 1);
            if (st != imageOk)
                return false;
            image = scaled.data();
            iw = static_cast<std::int32_t>(tw);
            ih = static_cast<std::int32_t>(th);
            stride = iw;
        }
        const std::int64_t n = std::int64_t{width} * height;
        std::vector<std::uint8_t> box(static_cast<std::size_t>(n), 255);
        if (angle != 0) {
            // Turn about both centres, pixel centres at whole coordinates.
            const double icx = iw / 2.0 - 0.5, icy = ih / 2.0 - 0.5;
            const double scx = centreX / 65536.0 - 0.5, scy = centreY / 65536.0 - 0.5;
            AffineCoeffs c;
            rotateCoeffs(angle, 0.0, 0.0, c);
            const double xs = scx - (c[0][0] * icx + c[0][1] * icy);
            const double ys = scy - (c[1][0] * icx + c[1][1] * icy);
            if (rotate8uC1(image, {iw, ih}, stride, {0, 0, iw, ih}, box.data(), width,
                           {0, 0, width, height}, angle, xs, ys, interLinear) != imageOk)
                return false;
        } else {
            const std::int32_t cw = std::min(iw, width), ch = std::min(ih, height);
            for (std::int32_t y = 0; y < ch; ++y)
                std::copy_n(image + std::ptrdiff_t(y) * stride, cw,
                            box.data() + std::int64_t{y} * width);
            // A flattened image sits at the top: move the centre up to its middle.
            centreY -= std::max(0, (height - ch) / 2) * 65536;
        }
        std::int32_t *cov = coverageData();
        for (std::int64_t i = 0; i < n; ++i) {
            // Ink is high; 255 gives exactly a fully covered pixel.
            const std::int32_t v = 255 - box[static_cast<std::size_t>(i)];
            cov[i] = v == 0 ? 0 : (v + 1) * 256;
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    const float hw = static_cast<float>(zoom) * static_cast<float>(imageTip->image.width) * 0.005f;
    const float hh = static_cast<float>(zoom) * static_cast<float>(imageTip->image.height) * 0.005f;
    return renderImageDistance(hw, hh);
}

bool PenShapeStamp::renderImageDistance(float hw, float hh) {
    const float cx = static_cast<float>(centreX) / 65536.0f;
    const float cy = static_cast<float>(centreY) / 65536.0f;
    const float s = static_cast<float>(sine) / 65536.0f;
    const float c = static_cast<float>(cosine) / 65536.0f;
    const float yScale = 100.0f / static_cast<float>(flattening);
    const float norm = std::sqrt(hw * hw + hh * hh);
    if (!(norm > 0.0f))
        return false;
    std::int32_t *dist = distanceData();
    for (std::int32_t y = 0; y < height; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        for (std::int32_t x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float xr = dx * c - dy * s;
            const float yr = (dx * s + dy * c) * yScale;
            const float d = std::sqrt(xr * xr + yr * yr) / norm * 65536.0f;
            dist[std::int64_t{y} * width + x] =
                static_cast<std::int32_t>(std::min(65536.0f, std::nearbyint(d)));
        }
    }
    return true;
}

} // namespace morvane
