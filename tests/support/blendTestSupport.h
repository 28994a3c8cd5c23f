#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/blend/blendDispatch.h"
#include "core/blend/blendRowSet.h"
#include "platform/cpuLevel.h"

namespace morvane {

// Every build of the row routines this processor can run, the portable one first.
inline std::vector<const BlendRowSet *> runnableRowSets() {
    std::vector<const BlendRowSet *> sets = {&blendRowsScalar(), &blendRowsSse2()};
    if (cpuHasAvx2())
        sets.push_back(&blendRowsAvx2());
    return sets;
}

} // namespace morvane
