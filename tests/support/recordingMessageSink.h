#pragma once

#include "core/base/messageSink.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// A message sink for tests: records every line and box instead of showing anything, and
// answers boxes from a queue of scripted results (None when the queue is empty).
// Install it on the test's thread with RecordingMessageSink::Installed, or ThreadSinkScope.
class RecordingMessageSink : public MessageSink {
public:
    enum class Kind { Trace, Info, Error, Fatal, Warning, Confirm, ConfirmWindow, ConfirmExecute };

    struct Entry {
        Kind kind;
        std::string text;
        WindowHandle owner = nullptr;
        std::string caption; // as passed; empty means the sink's default
        BoxStyle style = BoxStyle::Ok;
    };

    explicit RecordingMessageSink(std::string_view name = {}) : MessageSink(name) {}

    void trace(std::string_view text) override;
    void info(std::string_view text) override;
    void error(std::string_view text) override;
    void fatal(std::string_view text, std::string_view caption = {},
               BoxStyle style = BoxStyle::Fatal) override;
    BoxResult warning(std::string_view text, WindowHandle owner = nullptr,
                      std::string_view caption = {}, BoxStyle style = BoxStyle::Warning) override;
    BoxResult confirm(std::string_view text, WindowHandle owner = nullptr,
                      std::string_view caption = {}, BoxStyle style = BoxStyle::Confirm) override;
    BoxResult confirmWindow(std::string_view text, WindowHandle owner = nullptr,
                            std::string_view caption = {},
                            BoxStyle style = BoxStyle::ConfirmWindow) override;
    BoxResult confirmExecute(std::string_view text, WindowHandle owner = nullptr,
                             std::string_view caption = {},
                             BoxStyle style = BoxStyle::ConfirmExecute) override;

    // The next box answers with result (first queued, first used).
    void queueAnswer(BoxResult result) { answers_.push_back(result); }

    const std::vector<Entry> &entries() const { return entries_; }
    // The texts of the entries of one kind, in order.
    std::vector<std::string> texts(Kind kind) const;
    // All recorded text of one kind joined, for substring checks.
    std::string joined(Kind kind) const;
    void clear() { entries_.clear(); }

    // Installs the sink as the thread's sink for the scope of the object.
    class Installed;

private:
    void record(Kind kind, std::string_view text);
    BoxResult box(Kind kind, std::string_view text, WindowHandle owner, std::string_view caption,
                  BoxStyle style);

    std::vector<Entry> entries_;
    std::deque<BoxResult> answers_;
};

class RecordingMessageSink::Installed : public RecordingMessageSink {
public:
    explicit Installed(std::string_view name = {}) : RecordingMessageSink(name), scope_(*this) {}

private:
    ThreadSinkScope scope_;
};

} // namespace morvane
