#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// Mask and anchor of a neighbourhood operation: output pixel (x, y) takes the source square
// from (x - anchorX, y - anchorY) of maskW x maskH.
struct BoxKernel {
    std::int32_t maskW = 1;
    std::int32_t maskH = 1;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
};

// One-byte image primitives over raw rows. src points at the source pixel of the first output
// pixel; the neighbourhood around it must be readable (steps are signed row steps in bytes).

// The mean over the mask, rounded to nearest (half up), by running sums: cost per pixel does
// not grow with the mask.
void boxFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                std::int32_t dstStep, Size size, const BoxKernel &k);

// boxFilter8 for processors where cpuHasAvx2() holds, masks of fewer than 65536 pixels and at
// most 257 rows (16-bit column sums); boxFilter8 hands such masks to it by itself.
void boxFilter8Avx2(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                    std::int32_t dstStep, Size size, const BoxKernel &k);

// The median of the mask (the value of rank n / 2 of the sorted square; masks have an odd
// pixel count), by column histograms and a two-level mask histogram: cost per pixel does not
// grow with the mask. The counts are 16-bit: masks hold at most 65535 pixels (a radius of up to
// 127), which the callers' radius check keeps well within.
void medianFilter8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                   std::int32_t dstStep, Size size, const BoxKernel &k);

// Sum of weight x neighbour over the mask (weights in row order), divided by divisor with
// rounding to nearest (halves away from zero), saturated to 0..255. divisor must not be 0.
void convolve8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
               std::int32_t dstStep, Size size, const BoxKernel &k, const std::int32_t *weights,
               std::int32_t divisor);

// Mirrors size pixels of src into dst about the vertical axis (horizontal = true: columns
// reversed) or about the horizontal axis (rows reversed).
void mirror8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst, std::int32_t dstStep,
             Size size, bool horizontal);

// Plain rectangle copy and fill.
void copy8(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst, std::int32_t dstStep,
           Size size);
void fill8(std::uint8_t *dst, std::int32_t dstStep, Size size, std::uint8_t value);

// u = floor((u * (255 - m) + f * m) / 255) over size: the selection merge of filtered pixels.
void maskMerge8(std::uint8_t *u, std::int32_t uStep, const std::uint8_t *f, std::int32_t fStep,
                const std::uint8_t *m, std::int32_t mStep, Size size);

} // namespace morvane
