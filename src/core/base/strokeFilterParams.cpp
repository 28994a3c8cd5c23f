/*
 * Forces stroke filter settings into the ranges their type allows and reports whether type and sub
 * already met them.
 */
#include "core/base/strokeFilterParams.h"

#include "core/base/strokeInterpType.h"
#include <algorithm>

namespace morvane {

void StrokeFilterParams::clampFor(std::int32_t kind) {
    sub = kind <= kStrokeMidpointLine ? 0 : std::clamp(sub, 2, 16);
    if (kind == kStrokeSmoothBSpline || kind == kStrokeSmoothBezier) {
        opt0 = std::clamp(opt0, 2, 20);
        opt1 = std::clamp(opt1, 3, 16);
    } else {
        opt0 = 0;
        opt1 = 0;
    }
}

bool StrokeFilterParams::validate() {
    // Judged before the clamp overwrites the evidence: type 7 with sub 1 returns false and leaves
    // type 5 with sub 2.
    bool valid = type >= kStrokeLine && type <= kStrokeSmoothBezier;
    type = std::clamp<std::int32_t>(type, kStrokeLine, kStrokeSmoothBezier);
    if (type <= kStrokeMidpointLine)
        valid = valid && sub == 0;
    else
        valid = valid && sub >= 2 && sub <= 16;
    clampFor(type);
    return valid;
}

} // namespace morvane
