/*
 * Limits, compares, names and packs the numbers that describe a screen tone. clamp forces a record
 * into range, while inRange only tests it, accepting fractions that clamp would cut to an allowed
 * whole number. pack and unpack move the numbers through a fixed byte layout without checking
 * them, so a record read from bytes may need either of the two.
 */
#include "core/materials/toneParams.h"

#include "core/base/byteFields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

// Indexed by shape number, so the order is fixed by the numbers that pack writes.
const char *const kShapeNames[ToneParams::kShapeCount] = {
    "円(網)", "円(単)", "円(Cos)", "線", "線(X)", "線(Y)", "スクエア", "クロス", "ダイヤ", "菱形"};

// Whole part of v limited to lo..hi; a value that is not a number gives lo.
float wholeClamped(float v, int lo, int hi) {
    if (std::isnan(v) || v < static_cast<float>(lo))
        return static_cast<float>(lo);
    if (v > static_cast<float>(hi))
        return static_cast<float>(hi);
    return static_cast<float>(static_cast<int>(v));
}

// Truncation of a float to int that stays defined for every input.
int truncInt(float v) {
    // Converting NaN or an out-of-range float to int is undefined in C++, so these cases are
    // answered before the cast. 2147483520 is the largest float below 2^31.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

} // namespace

const char *toneShapeName(std::int32_t shape) {
    if (shape < 0 || shape >= ToneParams::kShapeCount)
        return "(unknown)";
    return kShapeNames[shape];
}

// A default record becomes shape 9 (from 255), 36 dpi, 5 lines, border 0, density 1 and angle 0.
// Unlike density and angle, dpi keeps its fraction.
void ToneParams::clamp() {
    shape = shape < 0 ? 0 : (shape > 9 ? 9 : shape);
    if (std::isnan(dpi) || dpi < 36.0f)
        dpi = 36.0f;
    else if (dpi > 1200.0f)
        dpi = 1200.0f;
    lines = lines < 5 ? 5 : (lines > 100 ? 100 : lines);
    border = border < 0 ? 0 : (border > 40 ? 40 : border);
    density = wholeClamped(density, 1, 99);
    angle = wholeClamped(angle, 0, 90);
}

void ToneParams::assignClamped(const ToneParams &other) {
    *this = other;
    clamp();
}

bool ToneParams::equals(const ToneParams &other) const {
    return shape == other.shape && dpi == other.dpi && lines == other.lines &&
           border == other.border && density == other.density && angle == other.angle;
}

bool ToneParams::inRange() const {
    if (shape < 0 || shape > 9 || !(dpi >= 36.0f && dpi <= 1200.0f) || lines < 5 || lines > 100 ||
        border < 0 || border > 40)
        return false;
    // Written as negated conditions so that NaN fails too. A density of 99.5 passes because its
    // whole part is 99, and an angle of -0.5 because it truncates to 0.
    if (!(density >= 1.0f && density < 100.0f) || !(angle > -1.0f && angle < 91.0f))
        return false;
    return true;
}

std::string ToneParams::format() const {
    char buf[160];
    // For example "線 60L 40% 45D 0, 600dpi". Fractions are cut, so unequal records can share a
    // text.
    std::snprintf(buf, sizeof buf, "%s %dL %d%% %dD %d, %ddpi", toneShapeName(shape), lines,
                  truncInt(density), truncInt(angle), border, truncInt(dpi));
    return buf;
}

const std::string &ToneParams::describe() {
    if (autoName)
        text = format();
    return text;
}

void ToneParams::pack(std::uint8_t *out) const {
    std::memset(out, 0, kPackedSize);
    out[0] = static_cast<std::uint8_t>(shape);
    // Bit 0 is derived from the shape, and unpack ignores it.
    out[1] = static_cast<std::uint8_t>(((shape >= 0 && shape <= 9) ? 1 : 0) | (autoName ? 2 : 0));
    putF32(out + 2, dpi);
    putI32(out + 6, lines);
    putU16(out + 10, static_cast<std::uint16_t>(border));
    putF32(out + 12, density);
    putF32(out + 16, angle);
}

ToneParams ToneParams::unpack(const std::uint8_t *in) {
    ToneParams p;
    p.shape = in[0];
    p.autoName = (in[1] & 2) ? 1 : 0;
    p.dpi = getF32(in + 2);
    p.lines = getI32(in + 6);
    p.border = getU16(in + 10);
    p.density = getF32(in + 12);
    p.angle = getF32(in + 16);
    return p;
}

} // namespace morvane
