#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// What long paper operations tell a progress dialog: the number of steps to come, a text
// before each object and one step after it. The desktop's progress dialog implements it;
// tests record the calls.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // The number of steps the operation will take; sinks that show no bar ignore it.
    virtual void setTotal(std::int32_t) {}
    // Shows the text and repaints at once.
    virtual void setText(const std::string &text) = 0;
    // Advances one step.
    virtual void step() = 0;
};

// Shows format with its "%s" replaced by name; nothing without a sink.
inline void announceProgress(ProgressSink *progress, const char *format, const std::string &name) {
    if (progress == nullptr)
        return;
    std::string text = format;
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    progress->setText(text);
}

} // namespace morvane
