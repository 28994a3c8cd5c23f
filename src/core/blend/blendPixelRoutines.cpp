/*
 * Does blend arithmetic on packed 32-bit pixels, single bytes and short rows, keeping no state
 * between calls. The packed-pixel functions take a pixel apart with channel, work on each byte
 * alone and OR it back at its old position, so a result above 255 would spill into the next
 * channel. The row functions convert or look up 16-bit samples, and stampCombineTable hands out
 * the byte-row stamp routines as function pointers.
 */
#include "core/blend/blendPixelRoutines.h"

#include <algorithm>
#include <cstring>

#include "core/blend/blendPixel.h"

namespace morvane {
namespace {

std::uint32_t channel(std::uint32_t v, int i) {
    return (v >> (8 * i)) & 0xFF;
}

} // namespace

std::uint32_t mixPixel4(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= mix255(channel(a, i), channel(b, i), channel(c, i)) << (8 * i);
    return out;
}

std::uint32_t mixTowardSource4(std::uint32_t d, std::uint32_t s, std::uint32_t m) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= mixToward255(channel(d, i), channel(s, i), channel(m, i)) << (8 * i);
    return out;
}

// t = 0 makes the factor 255 and leaves the colour as it was. A channel of 200 with colour 128 and
// t = 255 gives 200·128/255 = 100.
std::uint32_t *multiplyColor(std::uint32_t *pixel, std::uint32_t color, std::uint32_t t) {
    t &= 0xFF;
    std::uint32_t out = *pixel & 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        out |= div255(channel(*pixel, i) * (255 - t + div255(channel(color, i) * t))) << (8 * i);
    *pixel = out;
    return pixel;
}

std::uint32_t scalePixel(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    // f·255 can exceed 32 bits, hence the 64-bit product; the cap holds fractions above one at
    // full weight. f = 0x8000 gives 127, f = 0x10000 gives 255.
    const std::uint32_t w =
        std::uint32_t(std::min<std::uint64_t>(255, (std::uint64_t(f) * 255) >> 16));
    // Copies w into all four weight bytes; w is at most 255, so nothing carries between them.
    return mixPixel4(a, b, w * 0x01010101u);
}

std::uint32_t multiplyPixel4(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= div255(channel(a, i) * channel(b, i)) << (8 * i);
    return out;
}

std::uint32_t screenPixel4(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t x = channel(a, i);
        const std::uint32_t y = channel(b, i);
        out |= (x + y - div255(x * y)) << (8 * i);
    }
    return out;
}

void maxScaledByte(std::uint8_t *d, std::uint32_t s, std::uint32_t m) {
    *d = std::uint8_t(std::max<std::uint32_t>(*d, div255((s & 0xFF) * (m & 0xFF))));
}

// The two branches keep the unsigned difference from wrapping. Steps round down, so the byte never
// passes s but can stall short of it: from 10 toward 20, m = 128 moves it by 5 and m = 25 not at
// all.
void stepTowardByte(std::uint8_t *d, std::uint32_t s, std::uint32_t m) {
    s &= 0xFF;
    m &= 0xFF;
    if (*d < s)
        *d = std::uint8_t(*d + div255((s - *d) * m));
    else
        *d = std::uint8_t(*d - div255((*d - s) * m));
}

void reduceByte(std::uint8_t *d, std::uint32_t, std::uint32_t m) {
    *d = std::uint8_t(*d - div255(*d * (m & 0xFF)));
}

// Unlike reduceByte, repeated calls with a nonzero m do reach 0: 3 with m = 10 loses 1 instead of
// 0. The loss cannot exceed *d, which is at least 1 here.
void reduceByteAtLeastOne(std::uint8_t *d, std::uint32_t, std::uint32_t m) {
    m &= 0xFF;
    if (*d > 0 && m > 0)
        *d = std::uint8_t(*d - std::max<std::uint32_t>(1, div255(*d * m)));
}

void expandPixels8to16(std::uint16_t *out, const std::uint32_t *in, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255
        // becomes exactly 65535; packPixels16to8 gets the same byte back.
        out[4 * i + 0] = std::uint16_t(channel(in[i], 2) * 257);
        out[4 * i + 1] = std::uint16_t(channel(in[i], 1) * 257);
        out[4 * i + 2] = std::uint16_t(channel(in[i], 0) * 257);
        out[4 * i + 3] = std::uint16_t(channel(in[i], 3) * 257);
    }
}

void packPixels16to8(std::uint32_t *out, const std::uint16_t *in, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t r = in[4 * i + 0] >> 8;
        const std::uint32_t g = in[4 * i + 1] >> 8;
        const std::uint32_t b = in[4 * i + 2] >> 8;
        const std::uint32_t a = in[4 * i + 3] >> 8;
        out[i] = b | g << 8 | r << 16 | a << 24;
    }
}

void splitPixels16ToPlanes(const std::uint16_t *in, std::uint8_t *red, std::uint8_t *green,
                           std::uint8_t *blue, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        red[i] = std::uint8_t(in[4 * i + 0] >> 8);
        green[i] = std::uint8_t(in[4 * i + 1] >> 8);
        blue[i] = std::uint8_t(in[4 * i + 2] >> 8);
    }
}

namespace {

template <int Sign>
void curveLookup16(const std::uint32_t *table, std::int32_t k, std::uint16_t *out,
                   const std::uint16_t *source, std::int32_t sourceStep, const std::uint16_t *other,
                   std::int32_t n) {
    // sourceStep counts bytes, so the source is walked by a byte pointer and read with memcpy,
    // which needs no alignment; other advances one value per element.
    const auto *src = reinterpret_cast<const std::uint8_t *>(source);
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint16_t v;
        std::memcpy(&v, src, sizeof v);
        const std::int64_t x = std::int64_t(v) + Sign * std::int64_t(other[i]);
        // With k = 256, a source of 40000 less 10000 gives 255·30000/65535 = 116. Nothing here
        // clamps j.
        const std::int64_t j = std::int64_t(k - 1) * x / 65535;
        // The product is 32 bits wide and wraps for entries above 65537. An entry of 65536 gives
        // 65535, one of 65535 gives 65534.
        out[i] = std::uint16_t((table[j] * 65535u) >> 16);
        src += sourceStep;
    }
}

} // namespace

void curveLookupDiff16(const std::uint32_t *table, std::int32_t k, std::uint16_t *out,
                       const std::uint16_t *source, std::int32_t sourceStep,
                       const std::uint16_t *sub, std::int32_t n) {
    curveLookup16<-1>(table, k, out, source, sourceStep, sub, n);
}

void curveLookupSum16(const std::uint32_t *table, std::int32_t k, std::uint16_t *out,
                      const std::uint16_t *source, std::int32_t sourceStep,
                      const std::uint16_t *add, std::int32_t n) {
    curveLookup16<1>(table, k, out, source, sourceStep, add, n);
}

void stampCombineCopy(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *,
                      std::int32_t n) {
    // The n > 0 test keeps a negative count from turning into a huge size; memmove allows the rows
    // to overlap.
    if (out != a && n > 0)
        std::memmove(out, a, std::size_t(n));
}

// Subtracts the product of both complements from a, stopping at 0. For a = 200 and b = 100 that is
// 200 − 55·155/255 = 167; b = 255 leaves a unchanged.
void stampCombineComplement(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                            std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t t = div255((255u - a[i]) * (255u - b[i]));
        out[i] = std::uint8_t(a[i] > t ? a[i] - t : 0);
    }
}

void stampCombineMultiply(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                          std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(div255(a[i] * b[i]));
}

const StampCombineTable &stampCombineTable(int) {
    // Every level runs the same three routines.
    static constexpr StampCombineTable kTable = {
        {stampCombineCopy, stampCombineComplement, stampCombineMultiply}};
    return kTable;
}

} // namespace morvane
