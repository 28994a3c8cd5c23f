/*
 * Turns boxes, factors and an interpolation code into calls of the platform's resize and warp
 * primitives. The whole-image scalers derive their factors from the two boxes in the prepare step
 * and then resize in a single call. The tile operations map a destination tile back to a clipped
 * source rectangle, settle the output size, check that it fits the destination image and only then
 * let a primitive write. Factors, interpolation and warp offsets are members read by these calls,
 * so they must be set beforehand; status and clipError tell the caller afterwards why a tile gave
 * false.
 */
#include "core/base/scaleImageResize.h"

#include "core/base/pixelMath.h"
#include "platform/imageResize.h"
#include "platform/imageWarp.h"

#include <cmath>
#include <cstring>

namespace morvane {
namespace {

using i64 = std::int64_t;

ImageSize toImageSize(Size s) {
    return {s.w, s.h};
}

// The destination pixels of a tile inside the destination image, or false.
bool tileInside(BMPIF &dst, Point origin, std::int32_t x, std::int32_t y, std::int32_t w,
                std::int32_t h) {
    const Size s = dst.getSize();
    // The differences are taken in 64 bits, so coordinates near the 32-bit limits cannot wrap
    // around and pass the test.
    const i64 lx = i64{x} - origin.x, ly = i64{y} - origin.y;
    return w > 0 && h > 0 && lx >= 0 && ly >= 0 && lx + w <= s.w && ly + h <= s.h;
}

// A part given in destination coordinates, from the tile's corner (the resize clips it to the
// tile); empty without a part.
ImageRect tilePart(const Box &tile, const Box *part) {
    if (!part)
        return {};
    // Only the corner moves and may become negative: a part at x 500 in a tile at x 512 starts at
    // -12. The subtraction is done in 64 bits before it is brought back to 32.
    return {clamp32(i64{part->x} - tile.x), clamp32(i64{part->y} - tile.y), part->w, part->h};
}

ImageRect sourceRect(const Box *b) {
    return b ? ImageRect{b->x, b->y, b->w, b->h} : ImageRect{};
}

// A tile that does not fit wholly inside the destination is skipped, not clipped. The value is
// copied byte for byte, so its memory order is that of the machine.
void fillTile(BMPIF &dst, Point origin, const Box &tile, std::uint32_t value) {
    if (!tileInside(dst, origin, tile.x, tile.y, tile.w, tile.h))
        return;
    for (std::int32_t j = 0; j < tile.h; ++j) {
        std::uint8_t *p = dst.rowAt(tile.x - origin.x, tile.y - origin.y + j);
        for (std::int32_t i = 0; i < tile.w; ++i)
            std::memcpy(p + i64{i} * 4, &value, 4);
    }
}

} // namespace

int ScaleImageResize::kind() const {
    switch (interpolation & ~interSmoothEdge) {
    case interNearest:
        return kScaleResizeNearest;
    case interLinear:
        return kScaleResizeLinear;
    case interCubic:
        return kScaleResizeCubic;
    case interSuper:
        return kScaleResizeSuper;
    case interLanczos:
        return kScaleResizeLanczos;
    default:
        return kScaleResizeOther;
    }
}

// The stored value is replaced outright, so an edge-smoothing bit set earlier is lost and has to
// be added again after this call.
std::int32_t ScaleImageResize::setInterpolation(int k, double factor, bool flag) {
    switch (k) {
    case kScaleNearest:
    case kScaleResizeNearest:
        interpolation = interNearest;
        break;
    case kScaleAreaAverage:
    case kScaleResizeSuper:
        // Written as a negated comparison so that a factor that is not a number counts as a
        // reduction. Without the flag, 0.5 gives interSuper and 1.0 gives interCubic.
        interpolation = !flag && !(factor >= 1.0) ? interSuper : interCubic;
        break;
    case kScaleResizeCubic:
        interpolation = interCubic;
        break;
    case kScaleResizeLanczos:
        interpolation = flag ? interCubic : interLanczos;
        break;
    default:
        interpolation = interLinear;
        break;
    }
    return interpolation;
}

bool ScaleImageResize::prepareFactors() {
    if (!ScaleImage::prepare())
        return false;
    // Destination over source: a 200 pixel source box drawn 100 pixels wide gives 0.5. The inverse
    // factors are not touched here; the tile operations use those.
    xFactor = double(dstBox.w) / double(srcBox.w);
    yFactor = double(dstBox.h) / double(srcBox.h);
    shiftX = shiftY = 0.0;
    return true;
}

bool ScaleImageResize::resizeWhole(int channels) {
    // The source is passed as the whole image plus a rectangle, the destination as a pointer
    // already moved to the corner of dstBox.
    status = resize8u(srcBMP->rowAt(0, 0), toImageSize(srcSize), srcBMP->getStride(),
                      {srcBox.x, srcBox.y, srcBox.w, srcBox.h}, dstBMP->rowAt(dstBox.x, dstBox.y),
                      dstBMP->getStride(), {dstBox.w, dstBox.h}, xFactor, yFactor, interpolation,
                      channels);
    return status == imageOk;
}

bool ScaleImageResize8::checkFormat() {
    return srcBMP && dstBMP && srcBMP->getBytesPerPixel() == 1 && dstBMP->getBytesPerPixel() == 1;
}

bool ScaleImageResize32::checkFormat() {
    return srcBMP && dstBMP && srcBMP->getBytesPerPixel() == 4 && dstBMP->getBytesPerPixel() == 4;
}

bool ScaleImageResizeTile::checkFormat() {
    // The inherited check comes first because it rejects null images before they are asked
    // anything else.
    return ScaleImageResize32::checkFormat() && srcBMP->isFlat() && dstBMP->isFlat() &&
           dstBMP->getSize() == expectedDstSize;
}

// Maps the tile's start and end through inv and widens the end, so that the span reaches at least
// the pixel holding the exact end. Start 100, length 50 and inv 2 give a = 200 and b = 200 +
// trunc(101.9) = 301; with a source length of 280 the span becomes 200 to 280.
bool ScaleImageResizeTile::sourceSpan(std::int32_t start, std::int32_t length, double inv,
                                      std::int32_t srcLength, std::int32_t &s0, std::int32_t &s1) {
    const double a = std::trunc(start * inv);
    const double b = a + std::trunc((double(start) + length) * inv - a + 1.9);
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    const double lo = std::max(a, 0.0), hi = std::min(b, double(srcLength));
    if (lo >= hi)
        return false;
    // Both values now lie between 0 and srcLength, so the conversion to 32 bits cannot overflow.
    s0 = std::int32_t(lo);
    s1 = std::int32_t(hi);
    return true;
}

// With length 50, inv 2 and s0 200, the span would end at 300. In a source of 280 pixels that is
// past the edge, so the result is (280 - 200) * 0.5 = 40; in a source of 400 it stays 50.
std::int32_t ScaleImageResizeTile::tileLength(std::int32_t length, double inv, std::int32_t s0,
                                              std::int32_t s1, std::int32_t srcLength,
                                              double factor) {
    // The last tile of a row or column takes its size from the clipped span.
    if (length * inv + s0 >= srcLength)
        return std::int32_t(std::trunc((s1 - s0) * factor));
    return length;
}

bool ScaleImageResizeTile::resizeTile(BMPIF &source, BMPIF &destination, Point origin,
                                      const Box &tile, const Box *part, const Box *changed) {
    if ((interpolation & ~interSmoothEdge) == interSuper)
        return resizeTileSuper(source, destination, origin, tile, part, changed);
    clipError = 0;
    if (!destination.isValid())
        return false;
    const Size s = source.getSize();
    // The inverse factors are refreshed from the whole source image, not from the tile, so that
    // every tile of one image is cut with the same fractions.
    status = resizeFractions(toImageSize(s), {0, 0, s.w, s.h}, xFactor, yFactor, interpolation,
                             &invXFactor, &invYFactor);
    if (status != imageOk)
        return false;
    std::int32_t x0, x1, y0, y1;
    if (!sourceSpan(tile.x, tile.w, invXFactor, s.w, x0, x1) ||
        !sourceSpan(tile.y, tile.h, invYFactor, s.h, y0, y1)) {
        clipError = 1;
        return false;
    }
    const std::int32_t w = tileLength(tile.w, invXFactor, x0, x1, s.w, xFactor);
    const std::int32_t h = tileLength(tile.h, invYFactor, y0, y1, s.h, yFactor);
    // Tested with the computed size, since a shortened last tile may fit where the full tile box
    // would not. A size of zero is refused here too.
    if (!tileInside(destination, origin, tile.x, tile.y, w, h))
        return false;
    // The span starts on a whole pixel; the shift hands the lost fraction to the resize so that
    // neighbouring tiles join without a jump. Tile x 3 at an inverse of 0.5 starts at 1.5, so x0
    // is 1 and the shift 0.5.
    shiftX = tile.x * invXFactor - x0;
    shiftY = tile.y * invYFactor - y0;
    const ImageRect inTile = tilePart(tile, part), read = sourceRect(changed);
    status = resizeShift8uC4(
        source.rowAt(0, 0), toImageSize(s), source.getStride(), {x0, y0, x1 - x0, y1 - y0},
        destination.rowAt(tile.x - origin.x, tile.y - origin.y), destination.getStride(), {w, h},
        invXFactor, invYFactor, shiftX, shiftY, interpolation, part ? &inTile : nullptr,
        changed ? &read : nullptr);
    return status == imageOk;
}

// Unlike resizeTile it neither computes the inverse factors nor passes a shift: the source
// rectangle starts at the truncated pixel.
bool ScaleImageResizeTile::resizeTileSuper(BMPIF &source, BMPIF &destination, Point origin,
                                           const Box &tile, const Box *part, const Box *changed) {
    clipError = 0;
    if (!destination.isValid())
        return false;
    const Size s = source.getSize();
    std::int32_t x0, x1, y0, y1;
    if (!sourceSpan(tile.x, tile.w, invXFactor, s.w, x0, x1) ||
        !sourceSpan(tile.y, tile.h, invYFactor, s.h, y0, y1)) {
        clipError = 1;
        return false;
    }
    // Lowered so that the resize never produces more pixels than the tile holds.
    const double fx = xFactor - 1e-7, fy = yFactor - 1e-7;
    const std::int32_t w = tileLength(tile.w, invXFactor, x0, x1, s.w, fx);
    const std::int32_t h = tileLength(tile.h, invYFactor, y0, y1, s.h, fy);
    if (!tileInside(destination, origin, tile.x, tile.y, w, h))
        return false;
    const ImageRect inTile = tilePart(tile, part), read = sourceRect(changed);
    status = resize8u(
        source.rowAt(0, 0), toImageSize(s), source.getStride(), {x0, y0, x1 - x0, y1 - y0},
        destination.rowAt(tile.x - origin.x, tile.y - origin.y), destination.getStride(), {w, h},
        fx, fy, interpolation, 4, part ? &inTile : nullptr, changed ? &read : nullptr);
    return status == imageOk;
}

bool ScaleImageResizeTile::warpTile(BMPIF &source, BMPIF &destination, Size d,
                                    std::uint32_t background, Point origin, const Box &tile,
                                    double s, double c, double k) {
    clipError = 0;
    if (!destination.isValid() || !tileInside(destination, origin, tile.x, tile.y, tile.w, tile.h))
        return false;
    const Size S = source.getSize();
    // Centres of the destination (m, o) and of the source (C, u), each moved by the same warp
    // offset.
    const double m = d.w / 2.0 + warpOffsetX, o = d.h / 2.0 + warpOffsetY;
    const double C = S.w / 2.0 + warpOffsetX, u = S.h / 2.0 + warpOffsetY;
    // Takes a destination point relative to its centre, rotates it, scales it by k and adds the
    // source centre; putting in (m, o) gives exactly (C, u).
    const AffineCoeffs toSource = {{c * k, -s * k, C - c * k * m + s * k * o},
                                   {s * k, c * k, u - s * k * m - c * k * o}};
    double bound[2][2];
    status = affineBound({tile.x, tile.y, tile.w, tile.h}, toSource, bound);
    if (status != imageOk)
        return false;
    const double bx0 = std::trunc(bound[0][0]), by0 = std::trunc(bound[0][1]);
    // The high edge is widened before truncation to leave room for neighbouring pixels: 10.0
    // becomes 12 and 10.2 becomes 13.
    const double bx1 = std::trunc(bound[1][0] + 2.9), by1 = std::trunc(bound[1][1] + 2.9);
    const double cx0 = std::max(bx0, 0.0), cy0 = std::max(by0, 0.0);
    const double cx1 = std::min(bx1, double(S.w)), cy1 = std::min(by1, double(S.h));
    // The negated form also catches bounds that are not numbers. The tile is still filled with
    // background, so false with clipError set means a finished, empty tile.
    if (!(cx0 < cx1 && cy0 < cy1)) {
        fillTile(destination, origin, tile, background);
        clipError = 1;
        return false;
    }
    const std::int32_t x0 = std::int32_t(cx0), y0 = std::int32_t(cy0);
    const std::int32_t x1 = std::int32_t(cx1), y1 = std::int32_t(cy1);
    // The warp leaves pixels whose source lies outside untouched.
    if (x0 < 4 || x1 > S.w - 4 || y0 < 4 || y1 > S.h - 4)
        fillTile(destination, origin, tile, background);
    // The inverse of toSource, which holds only while s and c are the sine and cosine of one angle
    // and k is not zero. Subtracting origin turns destination coordinates into pixels of the
    // destination image.
    const AffineCoeffs toDestination = {{c / k, s / k, -(c / k) * C - (s / k) * u + m - origin.x},
                                        {-s / k, c / k, (s / k) * C - (c / k) * u + o - origin.y}};
    // Here the destination pointer is the image's first pixel and the tile is given as a
    // rectangle, matching the translation in toDestination.
    status = warpAffine8uC4(
        source.rowAt(0, 0), toImageSize(S), source.getStride(), {x0, y0, x1 - x0, y1 - y0},
        destination.rowAt(0, 0), destination.getStride(),
        {tile.x - origin.x, tile.y - origin.y, tile.w, tile.h}, toDestination, interpolation);
    // A failed warp leaves the tile undefined: report it instead of a rendered tile.
    return status == imageOk;
}

} // namespace morvane
