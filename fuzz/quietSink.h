#pragma once

#include "core/base/messageSink.h"

#include <string_view>

namespace morvane {

// A sink that drops every line, so that a fuzz run's output shows only the fuzzer's own.
class QuietSink final : public MessageSink {
protected:
    void debugOutput(std::string_view) override {}
};

} // namespace morvane
