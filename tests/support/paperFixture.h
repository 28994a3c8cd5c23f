#pragma once

#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/paper.h"
#include "core/paper/paperLimits.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

namespace morvane::test {

// A paper (not set up yet) with the blend engine and the blend-mode table ready.
class PaperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    PaperLimits limits;
    Paper paper{&limits};
};

} // namespace morvane::test
