#include "core/base/numFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace morvane {

namespace {

constexpr std::int64_t kSaturate = std::int64_t{1} << 40;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal integer the way "%d" input does: leading blanks and one plus sign are
// skipped, reading stops at the first non-digit. Works in 64 bits and saturates far beyond the
// 32-bit range, so an overlong number is seen as too large instead of wrapping. digits gets
// how many digits were read; false when there were none. A minus is never accepted here: the
// caller took the one allowed sign before.
bool readInt(std::string_view s, std::size_t &pos, std::int64_t &out, int &digits) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r' ||
                              s[pos] == '\v' || s[pos] == '\f'))
        ++pos;
    if (pos < s.size() && s[pos] == '+')
        ++pos;
    std::int64_t v = 0;
    digits = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        v = std::min(v * 10 + (s[pos] - '0'), kSaturate);
        ++pos;
        ++digits;
    }
    out = v;
    return digits > 0;
}

} // namespace

bool NumFormat::set(std::int32_t newValue, std::int32_t newMin, std::int32_t newMax,
                    std::int32_t newDecimals) {
    if (newMax < newMin)
        return false;
    newDecimals = std::clamp(newDecimals, 0, 9);
    value = std::clamp(newValue, newMin, newMax);
    min = newMin;
    max = newMax;
    decimals = newDecimals;
    divisor = static_cast<std::int32_t>(std::pow(10.0f, static_cast<float>(decimals)));
    hasFraction = divisor > 1;
    allowNegative = min < 0 || max < 0;
    // The integer width: one more than the digits of the larger bound, except for a power of
    // ten. A range of two zeros has no logarithm; width 1 serves it.
    const std::int64_t m = std::max(std::llabs(std::int64_t{min}), std::llabs(std::int64_t{max}));
    int width = 1;
    if (m > 0)
        width = static_cast<int>(std::ceil(std::log10(static_cast<float>(m)))) + 1;
    char buf[32];
    if (hasFraction)
        std::snprintf(buf, sizeof buf, "%%%dd.%%0%dd", width, decimals);
    else
        std::snprintf(buf, sizeof buf, "%%%dd", width);
    format = buf;
    return true;
}

bool NumFormat::parse(std::string_view text, std::int32_t &out) const {
    std::string_view rest = text;
    bool negative = false;
    if (allowNegative && !rest.empty() && rest.front() == '-') {
        negative = true;
        rest.remove_prefix(1);
    }
    if (rest.find('-') != std::string_view::npos)
        return false;
    const std::size_t point = rest.find('.');
    std::int64_t result = 0;
    if (point == std::string_view::npos) {
        std::size_t pos = 0;
        std::int64_t i = 0;
        int digits = 0;
        if (!readInt(rest, pos, i, digits))
            return false;
        result = i * divisor;
    } else {
        if (!hasFraction || rest.find('.', point + 1) != std::string_view::npos)
            return false;
        std::int64_t i = 0;
        std::int64_t f = 0;
        int fractionDigits = 0;
        if (point > 0) {
            std::size_t pos = 0;
            int digits = 0;
            if (!readInt(rest, pos, i, digits) || pos != point)
                return false;
        }
        if (point + 1 < rest.size()) {
            // The digits that directly follow the point decide the scale.
            std::size_t pos = point + 1;
            if (!readInt(rest, pos, f, fractionDigits))
                return false;
            if (!isDigit(rest[point + 1]))
                fractionDigits = 0;
        } else if (point == 0) {
            return false; // a lone point
        }
        for (int n = fractionDigits; n < decimals; ++n)
            f *= 10;
        for (int n = decimals; n < fractionDigits; ++n)
            f /= 10;
        result = i * divisor + f;
    }
    if (negative)
        result = -result;
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(result);
    return true;
}

std::string NumFormat::show(std::int32_t v) const {
    const std::int64_t magnitude = std::llabs(std::int64_t{v});
    char buf[64];
    if (hasFraction)
        std::snprintf(buf, sizeof buf, format.c_str(), static_cast<int>(magnitude / divisor),
                      static_cast<int>(magnitude % divisor));
    else
        std::snprintf(buf, sizeof buf, format.c_str(),
                      static_cast<long long>(magnitude) > INT32_MAX ? INT32_MAX
                                                                    : static_cast<int>(magnitude));
    std::string_view s = buf;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    std::string out;
    if (v < 0)
        out.push_back('-');
    out.append(s);
    return out;
}

std::int32_t stepForRange(std::int64_t rangeWidth) {
    if (rangeWidth <= 30)
        return 1;
    if (rangeWidth <= 50)
        return 2;
    if (rangeWidth < 100)
        return 5;
    return 10;
}

} // namespace morvane
