/*
 * Routes diagnostic lines and message boxes through a sink chosen per thread. The box methods fill
 * in a default caption and end in showBox, which in the base class turns the box into a line for
 * debugOutput, where trace, info and error also go. AppMessageSink logs the text first and
 * supplies an owner before handing over to the base methods. The log functions look up the sink in
 * the thread's context on each call, so a ThreadSinkScope takes effect at once.
 */
#include "core/base/messageSink.h"

#include <cstdio>

namespace morvane {

MessageSink::MessageSink(std::string_view name) : name_(name) {
    setCaptions();
}

void MessageSink::setName(std::string_view name) {
    name_ = name;
    setCaptions();
}

void MessageSink::setCaptions() {
    // The name "App" gives the prefix "App : ".
    const std::string prefix = name_.empty() ? std::string() : name_ + " : ";
    fatalCaption_ = prefix + "続行不能なエラーが発生しました！";
    confirmCaption_ = prefix + "確認メッセージ";
    warningCaption_ = prefix + "警告メッセージ";
    confirmWindowCaption_ = prefix + "確認ウインドウ";
    confirmExecuteCaption_ = prefix + "実行確認ウインドウ";
}

WindowHandle MessageSink::ownerWindow() {
    return nullptr;
}

void MessageSink::trace(std::string_view text) {
    debugOutput(text);
}
void MessageSink::info(std::string_view text) {
    debugOutput(text);
}
void MessageSink::error(std::string_view text) {
    debugOutput(text);
}

// The box comes before the quit request, and the function returns normally, so callers must not
// rely on it to stop execution.
void MessageSink::fatal(std::string_view text, std::string_view caption, BoxStyle style) {
    showBox(text, ownerWindow(), caption.empty() ? fatalCaption_ : caption, style);
    requestQuit(-1);
}

BoxResult MessageSink::warning(std::string_view text, WindowHandle owner, std::string_view caption,
                               BoxStyle style) {
    return showBox(text, owner, caption.empty() ? warningCaption_ : caption, style);
}

BoxResult MessageSink::confirm(std::string_view text, WindowHandle owner, std::string_view caption,
                               BoxStyle style) {
    return showBox(text, owner, caption.empty() ? confirmCaption_ : caption, style);
}

BoxResult MessageSink::confirmWindow(std::string_view text, WindowHandle owner,
                                     std::string_view caption, BoxStyle style) {
    return showBox(text, owner, caption.empty() ? confirmWindowCaption_ : caption, style);
}

BoxResult MessageSink::confirmExecute(std::string_view text, WindowHandle owner,
                                      std::string_view caption, BoxStyle style) {
    return showBox(text, owner, caption.empty() ? confirmExecuteCaption_ : caption, style);
}

void MessageSink::debugOutput(std::string_view text) {
    // Written by length, because a string_view need not end in a null character.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

BoxResult MessageSink::showBox(std::string_view text, WindowHandle, std::string_view caption,
                               BoxStyle) {
    // No window system here: the box becomes debug output, "[caption] text".
    std::string line = "[";
    line += caption;
    line += "] ";
    line += text;
    // back() is valid even for empty text and caption, since the line already holds the brackets.
    if (line.back() != '\n')
        line += '\n';
    debugOutput(line);
    return BoxResult::None;
}

void MessageSink::requestQuit(int exitCode) {
    // A later request replaces the earlier code.
    quitCode_ = exitCode;
}

BoxResult AppMessageSink::warning(std::string_view text, WindowHandle owner,
                                  std::string_view caption, BoxStyle style) {
    error(text);
    // The qualified call bypasses virtual dispatch; an unqualified one would re-enter this
    // override without end. The base method still reaches a derived showBox.
    return MessageSink::warning(text, ownerOr(owner), caption, style);
}

BoxResult AppMessageSink::confirm(std::string_view text, WindowHandle owner,
                                  std::string_view caption, BoxStyle style) {
    trace(text);
    return MessageSink::confirm(text, ownerOr(owner), caption, style);
}

BoxResult AppMessageSink::confirmWindow(std::string_view text, WindowHandle owner,
                                        std::string_view caption, BoxStyle style) {
    trace(text);
    return MessageSink::confirmWindow(text, ownerOr(owner), caption, style);
}

BoxResult AppMessageSink::confirmExecute(std::string_view text, WindowHandle owner,
                                         std::string_view caption, BoxStyle style) {
    trace(text);
    return MessageSink::confirmExecute(text, ownerOr(owner), caption, style);
}

MessageSink &defaultSink() {
    static MessageSink sink;
    return sink;
}

ThreadContext &threadContext() {
    // The initialiser runs once in each thread, on its first call here, so a thread needs no setup
    // before logging.
    thread_local ThreadContext context = [] {
        ThreadContext c;
        c.sink = &defaultSink();
        return c;
    }();
    return context;
}

MessageSink &threadSink() {
    MessageSink *sink = threadContext().sink;
    // The context's sink is a public pointer that may be set to null; the default sink then stands
    // in.
    return sink ? *sink : defaultSink();
}

void logError(std::string_view text) {
    threadSink().error(text);
}
void logTrace(std::string_view text) {
    threadSink().trace(text);
}
void logInfo(std::string_view text) {
    threadSink().info(text);
}

// previous_ is read in the initialiser list, before the body replaces the sink. The scope keeps
// only a pointer, so the sink must outlive it.
ThreadSinkScope::ThreadSinkScope(MessageSink &sink) : previous_(threadContext().sink) {
    threadContext().sink = &sink;
}

// Nested scopes must end in reverse order, and on the thread that created them, because the
// destructor writes to the context of the thread it runs on.
ThreadSinkScope::~ThreadSinkScope() {
    threadContext().sink = previous_;
}

} // namespace morvane
