/*
 * Keeps the shared limits in a function-local static, constructed on the first call.
 */
#include "core/brush/penSizeLimits.h"

namespace morvane {

PenSizeLimits &appPenLimits() {
    static PenSizeLimits limits;
    return limits;
}

} // namespace morvane
