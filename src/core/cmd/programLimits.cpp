/*
 * Holds the one shared set of limits, built on first use.
 */
#include "core/cmd/programLimits_p.h"

namespace morvane {

ProgramLimits &programLimits() {
    static ProgramLimits limits;
    return limits;
}

} // namespace morvane
