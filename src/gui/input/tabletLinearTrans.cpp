#include "gui/input/tabletLinearTrans.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace morvane {

namespace {

// Reads "(a,b)" at p like a scanf of "(%f,%f)": blanks may precede each number. Numbers are
// read without the C locale, which the desktop sets from the environment.
bool readPoint(const char *&p, const char *end, float &a, float &b) {
    const auto number = [&](float &v) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p < end && *p == '+')
            ++p;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
        return true;
    };
    const auto literal = [&](char c) {
        if (p >= end || *p != c)
            return false;
        ++p;
        return true;
    };
    return literal('(') && number(a) && literal(',') && number(b) && literal(')');
}

} // namespace

bool TabletLinearTrans::Axis::parse(std::string_view text) {
    const char *p = text.data();
    const char *end = p + text.size();
    float a = 0, b = 0, c = 0, d = 0;
    if (!readPoint(p, end, a, b) || !readPoint(p, end, c, d))
        return false;
    const float s = a != c ? (d - b) / (c - a) + 1.0f : 1.0f;
    const float o = a + b - s * a;
    // A scale that is not finite or nearly zero would throw the pen off the screen: such a
    // correction leaves the axis as it was.
    if (!std::isfinite(s) || !std::isfinite(o) || std::fabs(s) < kMinScale)
        return false;
    x0 = a;
    y0 = b;
    x1 = c;
    y1 = d;
    scale = s;
    offset = o;
    invScale = 1.0f / scale;
    return true;
}

std::int32_t TabletLinearTrans::Axis::apply(std::int32_t value) const {
    const float v = (static_cast<float>(value) / 65536.0f - offset) * invScale * 65536.0f;
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483647.0f))
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

bool TabletLinearTrans::parse(std::string_view xText, std::string_view yText) {
    const bool xOk = x.parse(xText) && x.active();
    const bool yOk = y.parse(yText) && y.active();
    enabled = xOk || yOk;
    return enabled;
}

std::string TabletLinearTrans::describe() const {
    const auto axisText = [](const Axis &a) -> std::string {
        if (!a.active())
            return "disable";
        char buf[128];
        std::snprintf(buf, sizeof buf, "(%4.1f,%4.1f)(%4.1f,%4.1f)", a.x0, a.y0, a.x1, a.y1);
        return buf;
    };
    return "X:" + axisText(x) + ", Y:" + axisText(y);
}

} // namespace morvane
