#pragma once

#include "core/base/alignedArray.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

// The process-wide table of four memory primitives. Callers always go through the table, so
// faster versions can be put in at start-up (after the processor level is known).
struct MemoryPrimitives {
    void (*copyBytes)(void *dst, const void *src, std::size_t count);
    void (*setBytes)(void *dst, std::uint8_t value, std::size_t count);
    // Writes count 32-bit words (nothing for count <= 0); returns dst.
    std::uint32_t *(*fillWords)(std::uint32_t *dst, std::uint32_t value, std::int32_t count);
    // Writes count words in each of rows rows whose starts are rowStep bytes apart (rowStep
    // may be negative for bottom-up images); nothing for rows <= 0 or count <= 0. Returns dst.
    std::uint32_t *(*fillWordRows)(std::uint32_t *dst, std::uint32_t value, std::int32_t count,
                                   std::int32_t rows, std::int32_t rowStep);
};

// The table in use.
MemoryPrimitives &memoryPrimitives();
// The plain versions the table starts with.
const MemoryPrimitives &defaultMemoryPrimitives();

// Process-wide ramps 0, 1, 2, ... as integers and floats for vectorised index arithmetic.
struct RampTables {
    bool built = false;
    std::int32_t low = 0;
    std::int32_t high = -1;
    AlignedArray ints{sizeof(std::int32_t)};
    AlignedArray floats{sizeof(float)};
};

RampTables &rampTables();

// Makes sure both ramps hold at least 0 .. count - 1: true at once when they already do,
// otherwise rebuilds them with exactly count entries. False when memory runs out or count is
// negative (the tables are then not built).
bool ensureRampTables(std::int32_t count);

// values[i] = truncate(powf(i * step, exponent) * 65536) with step = 1 / (count - 1) as a
// float, and values[count - 1] = 0x10000 exactly. Results out of the 32-bit range saturate
// and a result that is not a number gives 0.
void buildCurveTable16(std::int32_t *values, std::int32_t count, float exponent);

// A source of pseudo-random numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next() = 0;
    virtual std::int32_t nextScaled() = 0;
};

// The 32-bit linear congruential generator of the brush and tone code.
class LcgRandom : public RandomSource {
public:
    LcgRandom(std::int32_t seed, std::int32_t low, std::int32_t high)
        : initialSeed(seed), low(low), high(high), seed(static_cast<std::uint32_t>(seed)) {}

    // seed = seed * 134775813 + 1 (wrapping); returns the new seed.
    std::uint32_t next() override;
    // next(), then low + (high - low) * seed, wrapping in 32 bits.
    std::int32_t nextScaled() override;

    std::int32_t initialSeed;
    std::int32_t low;
    std::int32_t high;
    std::int32_t calls = 0;
    std::uint32_t seed;
};

// Reads a decimal number after leading spaces. consumed receives the number of spaces and
// digits read. False, with value untouched, when no digit follows the spaces. A number too
// long for 32 bits wraps as unsigned 32-bit arithmetic does.
bool parseDecimal(std::string_view text, std::int32_t &value, std::int32_t &consumed);

// truncate(x * 65536), saturating like buildCurveTable16.
std::int32_t floatToFixed16(float x);

} // namespace morvane
