#pragma once

#include "core/base/paperLimits.h"
#include "core/paper/paper.h"

#include <gtest/gtest.h>

namespace morvane::test {

// A paper, not set up yet.
class PaperTest : public ::testing::Test {
protected:
    PaperLimits limits;
    Paper paper{&limits};
};

} // namespace morvane::test
