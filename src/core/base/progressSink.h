#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    const std::string_view f = format;
    const auto at = f.find("%s");
    if (at == std::string_view::npos) {
        progress->setText(std::string(f));
        return;
    }
    std::string text(f.substr(0, at));
    text.append(name).append(f.substr(at + 2));
    progress->setText(text);
}

} // namespace morvane
