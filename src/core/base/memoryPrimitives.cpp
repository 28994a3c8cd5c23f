/*
 * Supplies plain memcpy, memset and loop versions of the memory primitives, together with shared
 * index ramps and small numeric helpers. The primitives are reached through a writable table that
 * starts as a copy of a constant one. The ramps also live in one process-wide object, and
 * ensureRampTables must succeed for the needed count before they are read. Both float-to-fixed
 * conversions go through truncateToInt32.
 */
#include "core/base/memoryPrimitives.h"

#include <cmath>
#include <cstring>

namespace morvane {
namespace {

// The regions must not overlap, as memcpy requires.
void copyBytesPlain(void *dst, const void *src, std::size_t count) {
    std::memcpy(dst, src, count);
}

void setBytesPlain(void *dst, std::uint8_t value, std::size_t count) {
    std::memset(dst, value, count);
}

std::uint32_t *fillWordsPlain(std::uint32_t *dst, std::uint32_t value, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        dst[i] = value;
    return dst;
}

std::uint32_t *fillWordRowsPlain(std::uint32_t *dst, std::uint32_t value, std::int32_t count,
                                 std::int32_t rows, std::int32_t rowStep) {
    // rowStep counts bytes, so the row pointer advances as a byte pointer.
    auto *row = reinterpret_cast<std::uint8_t *>(dst);
    for (std::int32_t y = 0; y < rows; ++y, row += rowStep)
        fillWordsPlain(reinterpret_cast<std::uint32_t *>(row), value, count);
    return dst;
}

constexpr MemoryPrimitives kDefaults = {copyBytesPlain, setBytesPlain, fillWordsPlain,
                                        fillWordRowsPlain};

// Truncation toward zero that saturates instead of leaving the 32-bit range.
std::int32_t truncateToInt32(float x) {
    if (std::isnan(x))
        return 0;
    // INT32_MAX has no exact float, so the test uses 2^31; casting a value that large would be
    // undefined.
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

} // namespace

MemoryPrimitives &memoryPrimitives() {
    // A separate copy, so replacing an entry leaves defaultMemoryPrimitives() unchanged.
    static MemoryPrimitives table = kDefaults;
    return table;
}

const MemoryPrimitives &defaultMemoryPrimitives() {
    return kDefaults;
}

RampTables &rampTables() {
    static RampTables tables;
    return tables;
}

bool ensureRampTables(std::int32_t count) {
    RampTables &t = rampTables();
    if (t.built && t.low <= 0 && t.high >= count - 1)
        return true;
    // Cleared before resizing, so a failure in either array leaves the pair marked as not built
    // and the next call tries again.
    t.built = false;
    if (count < 0)
        return false;
    const auto n = static_cast<std::uint64_t>(count);
    t.ints.setElementSize(sizeof(std::int32_t));
    t.floats.setElementSize(sizeof(float));
    if (!t.ints.resize(n) || !t.floats.resize(n))
        return false;
    auto *ints = t.ints.as<std::int32_t>();
    auto *floats = t.floats.as<float>();
    for (std::int32_t i = 0; i < count; ++i) {
        ints[i] = i;
        floats[i] = static_cast<float>(i);
    }
    t.low = 0;
    t.high = count - 1;
    t.built = true;
    return true;
}

void buildCurveTable16(std::int32_t *values, std::int32_t count, float exponent) {
    if (count <= 0)
        return;
    // A single entry skips the loop, since step would divide by zero. With count 3 and exponent 2,
    // step is 0.5 and the entries are 0, 16384 and 65536.
    if (count > 1) {
        const auto step = static_cast<float>(1.0 / static_cast<double>(count - 1));
        for (std::int32_t i = 0; i < count; ++i)
            values[i] =
                truncateToInt32(std::pow(static_cast<float>(i) * step, exponent) * 65536.0f);
    }
    values[count - 1] = 0x10000;
}

std::uint32_t LcgRandom::next() {
    ++calls;
    seed = seed * 134775813u + 1u;
    return seed;
}

std::int32_t LcgRandom::nextScaled() {
    // Advances the seed first, since the product uses the new one. From seed 0 with low 10 and
    // high 20, the seed becomes 1 and the result is 20.
    next();
    const std::uint32_t range = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + range * seed);
}

// Only spaces are skipped, so a sign or tab fails. "  42px" gives value 42 and consumed 4; on
// failure consumed still holds the number of spaces.
bool parseDecimal(std::string_view text, std::int32_t &value, std::int32_t &consumed) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    consumed = static_cast<std::int32_t>(i);
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    std::uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++consumed;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t floatToFixed16(float x) {
    return truncateToInt32(x * 65536.0f);
}

} // namespace morvane
