#include "core/base/strokeFilterParams.h"

#include <algorithm>

namespace morvane {

void StrokeFilterParams::clampFor(std::int32_t kind) {
    sub = kind <= 1 ? 0 : std::clamp(sub, 2, 16);
    if (kind == 3 || kind == 5) {
        opt0 = std::clamp(opt0, 2, 20);
        opt1 = std::clamp(opt1, 3, 16);
    } else {
        opt0 = 0;
        opt1 = 0;
    }
}

bool StrokeFilterParams::validate() {
    bool valid = type >= 0 && type <= 5;
    type = std::clamp(type, 0, 5);
    if (type <= 1)
        valid = valid && sub == 0;
    else
        valid = valid && sub >= 2 && sub <= 16;
    clampFor(type);
    return valid;
}

} // namespace morvane
