#include "core/cmd/programLimits.h"

namespace morvane {

ProgramLimits &programLimits() {
    static ProgramLimits limits;
    return limits;
}

} // namespace morvane
