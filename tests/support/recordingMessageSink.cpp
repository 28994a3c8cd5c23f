/*
 * Turns each call into an entry in one list, in call order, so a test can look afterwards at what
 * was said. Plain lines go through record; boxes go through box, which also takes the next
 * scripted answer from a queue shared by the four box kinds. texts and joined read the list back
 * by kind and leave it unchanged.
 */
#include "support/recordingMessageSink.h"

namespace morvane {

void RecordingMessageSink::trace(std::string_view text) {
    record(Kind::Trace, text);
}

void RecordingMessageSink::info(std::string_view text) {
    record(Kind::Info, text);
}

void RecordingMessageSink::error(std::string_view text) {
    record(Kind::Error, text);
}

// Adds its entry directly: record would drop the caption and style, and box would use up a
// scripted answer. The entry is stored before the quit is requested.
void RecordingMessageSink::fatal(std::string_view text, std::string_view caption, BoxStyle style) {
    entries_.push_back({Kind::Fatal, std::string(text), nullptr, std::string(caption), style});
    requestQuit(-1);
}

BoxResult RecordingMessageSink::warning(std::string_view text, WindowHandle owner,
                                        std::string_view caption, BoxStyle style) {
    return box(Kind::Warning, text, owner, caption, style);
}

BoxResult RecordingMessageSink::confirm(std::string_view text, WindowHandle owner,
                                        std::string_view caption, BoxStyle style) {
    return box(Kind::Confirm, text, owner, caption, style);
}

BoxResult RecordingMessageSink::confirmWindow(std::string_view text, WindowHandle owner,
                                              std::string_view caption, BoxStyle style) {
    return box(Kind::ConfirmWindow, text, owner, caption, style);
}

BoxResult RecordingMessageSink::confirmExecute(std::string_view text, WindowHandle owner,
                                               std::string_view caption, BoxStyle style) {
    return box(Kind::ConfirmExecute, text, owner, caption, style);
}

void RecordingMessageSink::record(Kind kind, std::string_view text) {
    entries_.push_back({kind, std::string(text), nullptr, {}, BoxStyle::Ok});
}

BoxResult RecordingMessageSink::box(Kind kind, std::string_view text, WindowHandle owner,
                                    std::string_view caption, BoxStyle style) {
    entries_.push_back({kind, std::string(text), owner, std::string(caption), style});
    // The box is already recorded here, so an unanswered one still shows in the list. With two
    // answers queued, a warning takes the first, a confirm the second, and a third box gets None.
    if (answers_.empty())
        return BoxResult::None;
    const BoxResult result = answers_.front();
    answers_.pop_front();
    return result;
}

std::vector<std::string> RecordingMessageSink::texts(Kind kind) const {
    std::vector<std::string> out;
    for (const Entry &e : entries_)
        if (e.kind == kind)
            out.push_back(e.text);
    return out;
}

// Puts nothing between entries: "ab" and "cd" give "abcd", so a substring can match across two of
// them.
std::string RecordingMessageSink::joined(Kind kind) const {
    std::string out;
    for (const Entry &e : entries_)
        if (e.kind == kind)
            out += e.text;
    return out;
}

} // namespace morvane
