#pragma once

#include "core/paper/paper.h"
#include "core/paper/paperLimits.h"

#include <gtest/gtest.h>

namespace morvane::test {

// A paper, not set up yet.
class PaperTest : public ::testing::Test {
protected:
    PaperLimits limits;
    Paper paper{&limits};
};

} // namespace morvane::test
