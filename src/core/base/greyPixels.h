#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The program's grey of red, green and blue bytes 0..255: (19595 R + 38469 G + 7472 B) >> 16.
// The weights add up to 65536, so the sum stays below 2^24 and the grey below 256.
constexpr std::uint8_t greyOfRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint8_t>((19595 * r + 38469 * g + 7472 * b) >> 16);
}

// The grey of a packed B, G, R, A pixel (0xAARRGGBB), as greyOfRgb; the fourth byte does not
// count.
constexpr std::uint8_t greyOfPixel(std::uint32_t p) {
    return greyOfRgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The opaque pixel of grey g: its blue, green and red bytes all g.
constexpr std::uint32_t pixelOfGrey(std::uint32_t g) {
    return 0xFF000000u | g * 0x010101u;
}

// The greys of h rows of w pixels into greys, and greys back as opaque pixels (pixelOfGrey);
// each side's rows lie its stride apart in bytes (negative for rows bottom-up). One call for a
// block: a call a row would cost a quarter of a small icon.
void greysOfPixelRows(const std::uint32_t *from, std::ptrdiff_t fromStride, std::uint8_t *greys,
                      std::ptrdiff_t greysStride, std::int32_t w, std::int32_t h);
void pixelsOfGreyRows(const std::uint8_t *greys, std::ptrdiff_t greysStride, std::uint32_t *pixels,
                      std::ptrdiff_t pixelsStride, std::int32_t w, std::int32_t h);

// The two above as each build makes them: the baseline (SSE2 where the compiler has it) and
// eight pixels a step for processors where cpuHasAvx2() holds. The two above take the AVX2
// build there.
void greysOfPixelRowsBaseline(const std::uint32_t *from, std::ptrdiff_t fromStride,
                              std::uint8_t *greys, std::ptrdiff_t greysStride, std::int32_t w,
                              std::int32_t h);
void pixelsOfGreyRowsBaseline(const std::uint8_t *greys, std::ptrdiff_t greysStride,
                              std::uint32_t *pixels, std::ptrdiff_t pixelsStride, std::int32_t w,
                              std::int32_t h);
void greysOfPixelRowsAvx2(const std::uint32_t *from, std::ptrdiff_t fromStride, std::uint8_t *greys,
                          std::ptrdiff_t greysStride, std::int32_t w, std::int32_t h);
void pixelsOfGreyRowsAvx2(const std::uint8_t *greys, std::ptrdiff_t greysStride,
                          std::uint32_t *pixels, std::ptrdiff_t pixelsStride, std::int32_t w,
                          std::int32_t h);

} // namespace morvane
