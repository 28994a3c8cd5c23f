#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Message box style: a button set, an icon and the modality, combined with |. The values keep
// the bit layout that the callers' literal styles (0x2030 and so on) were written in.
enum class BoxStyle : std::uint32_t {
    Ok = 0x0,
    OkCancel = 0x1,
    YesNoCancel = 0x3,
    YesNo = 0x4,
    IconStop = 0x10,
    IconQuestion = 0x20,
    IconExclamation = 0x30,
    IconInformation = 0x40,
    TaskModal = 0x2000,

    // The styles the callers pass by convention.
    Warning = 0x2030,      // task-modal, exclamation icon, OK
    Confirm = 0x2040,      // task-modal, information icon, OK
    ConfirmWindow = 0x21,  // OK and Cancel, question icon
    ConfirmExecute = 0x23, // Yes, No and Cancel, question icon
    Fatal = 0x2010,        // task-modal, stop icon, OK
};

constexpr BoxStyle operator|(BoxStyle a, BoxStyle b) {
    return static_cast<BoxStyle>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// The button set (Ok, OkCancel, YesNoCancel, YesNo) of a style.
constexpr BoxStyle boxButtons(BoxStyle s) {
    return static_cast<BoxStyle>(static_cast<std::uint32_t>(s) & 0xFu);
}
// The icon (IconStop .. IconInformation, or Ok for none) of a style.
constexpr BoxStyle boxIcon(BoxStyle s) {
    return static_cast<BoxStyle>(static_cast<std::uint32_t>(s) & 0xF0u);
}
constexpr bool boxTaskModal(BoxStyle s) {
    return (static_cast<std::uint32_t>(s) & static_cast<std::uint32_t>(BoxStyle::TaskModal)) != 0;
}

// What the user answered. None: no box was shown.
enum class BoxResult : std::int32_t {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// An opaque window that owns a box; the desktop passes its top-level widget here. The engine
// never looks inside.
using WindowHandle = void *;

// Where every diagnostic line and message box goes. Code asks the thread's context for its
// sink (threadSink()) or keeps the one it found when it was built.
//
// This base is the engine's default: trace, info and error lines go to standard error, and
// a box is not shown but written there too (result None). The desktop derives from it and
// overrides showBox, requestQuit and ownerWindow.
class MessageSink {
public:
    explicit MessageSink(std::string_view name = {});
    virtual ~MessageSink() = default;
    MessageSink(const MessageSink &) = delete;
    MessageSink &operator=(const MessageSink &) = delete;

    // The window that owns boxes shown without an owner; none here.
    virtual WindowHandle ownerWindow();

    // Diagnostic lines, written unchanged (callers end them with a line feed).
    virtual void trace(std::string_view text);
    virtual void info(std::string_view text);
    virtual void error(std::string_view text);

    // Shows the box with the caption (empty: fatalCaption) owned by ownerWindow(), then asks
    // the event loop to end with exit code -1, also when no box could be shown. The caller
    // keeps running until control returns to the loop.
    virtual void fatal(std::string_view text, std::string_view caption = {},
                       BoxStyle style = BoxStyle::Fatal);
    // Boxes with the given owner (may be null) and caption (empty: the sink's default caption
    // of that kind). Return the user's answer, None when no box was shown.
    virtual BoxResult warning(std::string_view text, WindowHandle owner = nullptr,
                              std::string_view caption = {}, BoxStyle style = BoxStyle::Warning);
    virtual BoxResult confirm(std::string_view text, WindowHandle owner = nullptr,
                              std::string_view caption = {}, BoxStyle style = BoxStyle::Confirm);
    virtual BoxResult confirmWindow(std::string_view text, WindowHandle owner = nullptr,
                                    std::string_view caption = {},
                                    BoxStyle style = BoxStyle::ConfirmWindow);
    virtual BoxResult confirmExecute(std::string_view text, WindowHandle owner = nullptr,
                                     std::string_view caption = {},
                                     BoxStyle style = BoxStyle::ConfirmExecute);

    const std::string &name() const { return name_; }
    // Renames the sink and rebuilds the captions.
    void setName(std::string_view name);
    // Rebuilds the five captions from the name: "<name> : " before each, nothing when the
    // name is empty.
    void setCaptions();

    const std::string &fatalCaption() const { return fatalCaption_; }
    const std::string &confirmCaption() const { return confirmCaption_; }
    const std::string &warningCaption() const { return warningCaption_; }
    const std::string &confirmWindowCaption() const { return confirmWindowCaption_; }
    const std::string &confirmExecuteCaption() const { return confirmExecuteCaption_; }

    // The exit code of the last fatal report's quit request, if any (the base sink has no
    // event loop and only remembers it).
    std::optional<int> quitRequested() const { return quitCode_; }

protected:
    // Where trace, info and error lines go: standard error here.
    virtual void debugOutput(std::string_view text);
    // Shows one box; the caption is already resolved. The base writes caption and text to
    // the debug output and returns None.
    virtual BoxResult showBox(std::string_view text, WindowHandle owner, std::string_view caption,
                              BoxStyle style);
    // Asks the event loop to end with the exit code.
    virtual void requestQuit(int exitCode);

private:
    std::string name_;
    std::string fatalCaption_;
    std::string confirmCaption_;
    std::string warningCaption_;
    std::string confirmWindowCaption_;
    std::string confirmExecuteCaption_;
    std::optional<int> quitCode_;
};

// The application's sink: a warning is first written as an error line and a confirmation as
// a trace line, and a box without an owner is owned by the main window. The desktop derives
// from it to show real boxes (showBox, requestQuit, ownerWindow).
class AppMessageSink : public MessageSink {
public:
    // The product name that the sink carries until the shell gives it its versioned title.
    static constexpr std::string_view kProductName = "モルバン";

    explicit AppMessageSink(std::string_view name = kProductName) : MessageSink(name) {}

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

private:
    WindowHandle ownerOr(WindowHandle owner) { return owner ? owner : ownerWindow(); }
};

// What a guard saved about the exception it caught (see appException.h): a kind code, flags,
// an address and up to 15 parameters.
struct ExceptionRecord {
    static constexpr int kMaxParameters = 15;
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    const void *address = nullptr;
    std::uint32_t parameterCount = 0;
    std::uint64_t parameters[kMaxParameters] = {};
};

// The per-thread record. Every thread starts with the default sink.
struct ThreadContext {
    MessageSink *sink = nullptr;
    // The polygon rasterizer's vertex list during its sort.
    const void *sortContext = nullptr;
    ExceptionRecord lastException;
};

// The calling thread's context.
ThreadContext &threadContext();
// The calling thread's sink (never null).
MessageSink &threadSink();
// The process's default sink, that every thread starts with.
MessageSink &defaultSink();

// Write the text through the thread's sink as an error, trace or information line.
void logError(std::string_view text);
void logTrace(std::string_view text);
void logInfo(std::string_view text);

// Installs a sink as the calling thread's sink for the lifetime of the scope and puts the
// previous one back afterwards (tests, worker threads).
class ThreadSinkScope {
public:
    explicit ThreadSinkScope(MessageSink &sink);
    ~ThreadSinkScope();
    ThreadSinkScope(const ThreadSinkScope &) = delete;
    ThreadSinkScope &operator=(const ThreadSinkScope &) = delete;

private:
    MessageSink *previous_;
};

} // namespace morvane
