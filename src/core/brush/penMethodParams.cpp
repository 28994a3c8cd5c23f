/*
 * Defines which brush modes exist and which parameter values are allowed. A mode is not stored in
 * a brush but found by looking up its kind, variant and pen flag in one table, whose row numbers
 * serve as mode indices elsewhere. Clamping works on single fields and does not check that they
 * form a known mode.
 */
#include "core/brush/penMethodParams.h"

#include "core/brush/penKind.h"

#include <algorithm>

namespace morvane {

namespace {

// The row position is the mode index used for built-in brushes, icon cells and name counters, so
// moving a row changes all of them.
constexpr PenMethodMode kModes[kPenMethodModeCount] = {
    {kPenKindPen, 0, 1, "ペン", 48, 0x2},
    {kPenKindPen, 0, 0, "エアーブラシ", 49, 0x101},
    {kPenKindWatercolour, 0, 0, "水彩", 50, 0x101},
    {kPenKindBleed, 0, 1, "水彩+にじみ", 50, 0x2},
    {kPenKindBorderPen, 0, 1, "ペン+境界", 51, 0x2},
    {kPenKindWatercolour, kWatercolourBorderVariant, 0, "水彩+境界", 51, 0x101},
    {kPenKindBlur, 0, 0, "ぼかし", 52, 0},
    {kPenKindEraser, 0, 0, "消しゴム", 54, 0},
    {kPenKindEraser, 1, 0, "消しゴム(強)", 55, 0},
    {kPenKindPull, 0, 0, "ひっぱり", 56, 0},
    {kPenKindFinger, 0, 0, "指先", 57, 0},
    {kPenKindBurn, 0, 0, "焼き込み", 58, 0},
    {kPenKindBurn, 1, 0, "覆い焼き", 59, 0},
    {kPenKindClearWatercolour, 0, 0, "透明水彩", 50, 0x101},
    {kPenKindFilter, 0, 0, "フィルタ", 53, 0},
    {kPenKindChannelReplace, 0, 0, "色成分置換", 60, 0x101},
};

template <typename T> void clampField(T &v, int lo, int hi) {
    v = static_cast<T>(std::clamp(static_cast<int>(v), lo, hi));
}

} // namespace

// The wildcards are one-sided: -1 counts as equal for the other's kind but for this object's
// linePrecision, so swapping the two can change the answer. Working on copies leaves both
// originals intact.
bool PenMethodParams::matches(const PenMethodParams &other) const {
    PenMethodParams a = *this;
    PenMethodParams b = other;
    if (b.kind == -1)
        b.kind = a.kind;
    if (a.linePrecision == -1)
        a.linePrecision = b.linePrecision;
    return a == b;
}

// Brings each field listed to its nearest limit, so a roughness of 255 becomes 100. Fields not
// listed, such as variant and the mode options, pass unchanged.
void PenMethodParams::clampToRanges() {
    clampField(kind, 0, 11);
    clampField(linePrecision, 0, 3);
    clampField(blendMode, 0, 22);
    clampField(blendVariant, 0, 2);
    for (std::uint8_t *v : {&hueJitter, &saturationJitter, &lightnessJitter})
        clampField(*v, 0, 200);
    for (std::uint8_t *v : {&angleJitter, &radiusJitter, &minDensity, &minRadius, &roughness})
        clampField(*v, 0, 100);
    clampField(roughnessDensity, 0, 99);
    // A density or spacing of 0 would paint nothing or place dabs forever on one point.
    clampField(density, 1, 1000);
    clampField(spacing, 1, 5000);
    clampField(positionJitter, 0, 500);
    clampField(hardness, 5, 600);
    clampField(taperIn, 0, 100);
    clampField(taperOut, 0, 100);
}

const PenMethodMode *brushModeRow(std::int32_t index) {
    return index >= 0 && index < kPenMethodModeCount ? &kModes[index] : nullptr;
}

std::int32_t findPenMethodMode(std::int32_t kind, std::uint8_t variant, std::uint8_t penFlag) {
    for (std::int32_t i = 0; i < kPenMethodModeCount; ++i) {
        const PenMethodMode &m = kModes[i];
        // A kind of -1 fits any row and the first match wins: variant 0 with pen flag 0 then gives
        // index 1, as row 0 has the flag set.
        if ((kind == -1 || kind == m.kind) && variant == m.variant && penFlag == m.penFlag)
            return i;
    }
    return -1;
}

} // namespace morvane
