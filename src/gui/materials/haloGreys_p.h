#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The kernels of a size label over opaque grey pixels. The label's box is read once into
// greys, one byte a pixel, blended there as one run of bytes through the label's layers, and
// written back as opaque grey pixels.

// x * a / 255 (both 0..255), rounded as the painter rounds it when it weighs a colour by a
// coverage.
constexpr std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a;
    return ((t + (t >> 8) + 0x80) >> 8) & 0xFF;
}

// What lies under a block of pixels: whether every one is opaque, and whether every one is
// grey (its blue, green and red bytes equal).
struct GreysUnder {
    bool opaque, grey;
};

// Reads h rows of w pixels (rows stride bytes apart) and writes each pixel's blue byte to greys
// (rows greysStride bytes apart), which is its grey when the pixel is grey. An empty block is
// opaque and grey.
GreysUnder greysUnder(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                      std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride);

// Blends n greys (a multiple of 16) through count layers in turn, each the painter's
// source-over of an opaque colour on an opaque pixel: layers[s][i] is the part of grey i that
// layer s leaves (255 - its coverage c), and the grey becomes
// colour * c / 255 + grey * (255 - c) / 255, each product rounded as the painter rounds it.
// The first `white` layers are white, the rest the grey ink (0..255). Each layer is read for
// n bytes.
void blendGreyLayers(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                     int count, int white, std::uint32_t ink);

// The two above as each build makes them: the baseline (SSE2 where the compiler has it) and
// the forms for processors where cpuHasAvx2() holds, which the two above take there.
GreysUnder greysUnderBaseline(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                              std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride);
GreysUnder greysUnderAvx2(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                          std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride);
void blendGreyLayersBaseline(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                             int count, int white, std::uint32_t ink);
void blendGreyLayersAvx2(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                         int count, int white, std::uint32_t ink);

} // namespace morvane
