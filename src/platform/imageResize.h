#pragma once

#include <cstdint>

namespace morvane {

// Size and rectangle of the image primitives, in pixels.
struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ImageRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Interpolation flags of the resize and warp primitives.
enum ImageInterpolation : std::int32_t {
    interNearest = 1,
    interLinear = 2,
    interCubic = 4,
    interSuper = 8,
    interLanczos = 16,
};
// Whether a value is exactly one of the interpolations above.
constexpr bool isKnownInterpolation(std::int32_t mode) {
    return mode == interNearest || mode == interLinear || mode == interCubic ||
           mode == interSuper || mode == interLanczos;
}
// Asks for smoothed edges; the primitives here treat edges the same way with or without it.
constexpr std::int32_t interSmoothEdge = INT32_MIN;

// Results of the image primitives: 0 is success, negative values are errors.
enum ImageStatus : int {
    imageOk = 0,
    imageNullPointer = -1,
    imageSizeError = -2,
    imageRectError = -3,
    imageFactorError = -4,
    imageInterpolationError = -5,
    imageNoMemory = -6,
    imageChannelError = -7,
};

// Resampling of 8-bit images with one or four interleaved channels.
//
// Geometry: pixel k covers [k, k + 1); destination pixel i of a resize whose source starts at
// srcRect.x takes the source centre srcRect.x + shift + (i + 0.5) * fraction - 0.5, where
// fraction is source pixels per destination pixel (1 / factor for the plain resize, shift 0).
// So successive tiles of one resize, each started at the source position of its first pixel,
// join without seams. Kernels read neighbours anywhere inside the source image (srcSize),
// replicating its edge pixels, so a tile's result does not depend on where its rectangle was
// cut.
//
// Kernels (separable, normalised so that a flat image stays flat):
// - nearest: the source pixel containing the centre;
// - linear: the triangle (tent) kernel, radius 1;
// - cubic: Catmull-Rom (Keys' cubic with a = -0.5), radius 2;
// - Lanczos: windowed sinc with three lobes, radius 3;
// - supersampling: the box average of each destination pixel's exact source footprint
//   (partial pixels weighted by their covered length); on an enlarged axis it is linear.
// When an axis is reduced, the linear, cubic and Lanczos kernels are stretched by the
// reduction so that every source pixel contributes (no skipping, no aliasing of fine
// patterns). Results are rounded to the nearest level and saturated to 0..255.
//
// With `part` (in destination pixels), only that part of the destination is worked, plus at
// most the column on either side that shares its vectors: every pixel written gets the bytes
// the whole resize gives it, and the rest of the destination is left as it was. With
// `changed` (in source pixels), the part narrows further to the outputs whose taps read that
// source rectangle: the others would come out as they were.
int resize8u(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
             std::uint8_t *dst, int dstStride, ImageSize dstSize, double xFactor, double yFactor,
             int interpolation, int channels, const ImageRect *part = nullptr,
             const ImageRect *changed = nullptr);

// The weight of a tap at distance x (in source pixels) of the linear, cubic and Lanczos kernels
// above, before normalisation.
double interpolationWeight(int interpolation, double x);

// The fractions (source pixels per destination pixel) of a shifted resize with these factors.
int resizeFractions(ImageSize srcSize, ImageRect srcRect, double xFactor, double yFactor,
                    int interpolation, double *xFraction, double *yFraction);

// Resize of four-channel pixels with sub-pixel source shifts (see the geometry above).
int resizeShift8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                    std::uint8_t *dst, int dstStride, ImageSize dstSize, double xFraction,
                    double yFraction, double xShift, double yShift, int interpolation,
                    const ImageRect *part = nullptr, const ImageRect *changed = nullptr);

} // namespace morvane
