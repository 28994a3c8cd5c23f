#pragma once

#include <cstdint>

namespace morvane {

// Routines on one packed pixel, one byte or one short array. A packed pixel is 32 bits,
// 0xAARRGGBB (bytes B, G, R, A in memory); a 16-bit pixel is four values R, G, B, A with
// 65535 = one; amounts and weights run 0..255 and every division by 255 rounds down.

// Blue, green and red become old·(255 − t + colour·t/255)/255; the alpha byte stays.
std::uint32_t *multiplyColor(std::uint32_t *pixel, std::uint32_t color, std::uint32_t t);
// All four channels mixed from a toward b by the 16.16 fraction f (weight (f·255) >> 16).
std::uint32_t scalePixel(std::uint32_t a, std::uint32_t b, std::uint32_t f);
std::uint32_t multiplyPixel4(std::uint32_t a, std::uint32_t b);
std::uint32_t screenPixel4(std::uint32_t a, std::uint32_t b);
// Each channel mixed from a toward b by its own weight byte of c.
std::uint32_t mixPixel4(std::uint32_t a, std::uint32_t b, std::uint32_t c);
// Each channel mixed from d toward s by its weight byte of m, rounded toward s.
std::uint32_t mixTowardSource4(std::uint32_t d, std::uint32_t s, std::uint32_t m);

// Single-byte forms of the dispatch rows (d in place).
void maxScaledByte(std::uint8_t *d, std::uint32_t s, std::uint32_t m);
void stepTowardByte(std::uint8_t *d, std::uint32_t s, std::uint32_t m);
void reduceByte(std::uint8_t *d, std::uint32_t s, std::uint32_t m);
void reduceByteAtLeastOne(std::uint8_t *d, std::uint32_t s, std::uint32_t m);

// Packed pixels to 16-bit pixels (x·257) and back (x >> 8).
void expandPixels8to16(std::uint16_t *out, const std::uint32_t *in, std::int32_t n);
void packPixels16to8(std::uint32_t *out, const std::uint16_t *in, std::int32_t n);
// The high bytes of red, green and blue into three planes; alpha is dropped.
void splitPixels16ToPlanes(const std::uint16_t *in, std::uint8_t *red, std::uint8_t *green,
                           std::uint8_t *blue, std::int32_t n);

// out[i] = (table[j]·65535 mod 2^32) >> 16 with j = (k − 1)·(source_i ∓ sub_i)/65535 (signed,
// truncating). The source advances by sourceStep bytes. The caller keeps j inside 0..k − 1.
void curveLookupDiff16(const std::uint32_t *table, std::int32_t k, std::uint16_t *out,
                       const std::uint16_t *source, std::int32_t sourceStep,
                       const std::uint16_t *sub, std::int32_t n);
void curveLookupSum16(const std::uint32_t *table, std::int32_t k, std::uint16_t *out,
                      const std::uint16_t *source, std::int32_t sourceStep,
                      const std::uint16_t *add, std::int32_t n);

// The stamp combine routines (out row, row a, row b, n) and their table, index 0..2.
using StampCombineFn = void (*)(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                                std::int32_t n);
void stampCombineCopy(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                      std::int32_t n);
void stampCombineComplement(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                            std::int32_t n);
void stampCombineMultiply(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b,
                          std::int32_t n);
struct StampCombineTable {
    StampCombineFn routine[3];
};
// The table for a processor level (both tables hold the same routines).
const StampCombineTable &stampCombineTable(int level);

} // namespace morvane
