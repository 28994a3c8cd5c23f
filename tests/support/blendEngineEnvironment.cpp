#include "core/blend/blendDispatch.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Starts the blend engine once per test program, as the program does at start-up, for the
// processor running the tests. A test that installs another processor level puts the engine
// back before it ends.
class BlendEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { initBlendEngine(detectCpuLevel()); }
};

[[maybe_unused]] ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new BlendEngineEnvironment);

} // namespace
} // namespace morvane
