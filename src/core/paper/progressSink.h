#pragma once

#include <string>

namespace morvane {

// What long paper operations tell a progress dialog: a text before each object and one step
// after it. The desktop's progress dialog implements it; tests record the calls.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Shows the text and repaints at once.
    virtual void setText(const std::string &text) = 0;
    // Advances one step.
    virtual void step() = 0;
};

} // namespace morvane
