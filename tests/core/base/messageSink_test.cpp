/*
 * Exercises message sinks: log lines, message boxes, quit requests and the per-thread choice of
 * sink. HookProbe overrides the platform hooks of either sink class, so a public call such as
 * warning() or fatal() runs its real logic and ends in recorded data instead of a window. One
 * shared case table drives the box tests for the plain and the application sink, which differ in
 * logging before the box and in supplying a missing owner. Tests that swap the thread's sink
 * restore it before they end.
 */
#include "core/base/messageSink.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

// Sees what a sink hands to its platform hooks: debug output, boxes and the quit request.
template <typename Base> class HookProbe : public Base {
public:
    using Base::Base;

    // Holds copies of the text and caption: the hook receives views, which may not outlive the
    // call.
    struct Box {
        std::string text;
        WindowHandle owner;
        std::string caption;
        BoxStyle style;
    };

    WindowHandle ownerWindow() override { return mainWindow; }

    std::vector<std::string> output;
    std::vector<Box> boxes;
    std::vector<int> quits;
    WindowHandle mainWindow = nullptr;
    BoxResult answer = BoxResult::Ok;
    // Each debug line and box in the order they happened, "out:" or "box:" before the text.
    std::vector<std::string> order;

protected:
    // Stores the text in order as well as output; being separate lists, output and boxes could not
    // show whether a line came before a box.
    void debugOutput(std::string_view text) override {
        output.emplace_back(text);
        order.push_back("out:" + std::string(text));
    }
    BoxResult showBox(std::string_view text, WindowHandle owner, std::string_view caption,
                      BoxStyle style) override {
        boxes.push_back({std::string(text), owner, std::string(caption), style});
        order.push_back("box:" + std::string(text));
        return answer;
    }
    // Does not call the base, so after fatal() the test goes on and reads the code from quits.
    void requestQuit(int exitCode) override { quits.push_back(exitCode); }
};

using SinkProbe = HookProbe<MessageSink>;
using AppSinkProbe = HookProbe<AppMessageSink>;

// A caption is the name, a " : " separator and a fixed label; an empty name drops the separator
// too. setName() must show in later caption reads, including a return to the bare label.
TEST(MessageSink, CaptionsCarryTheNamePrefixOnlyWhenThereIsAName) {
    MessageSink unnamed;
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_EQ(unnamed.fatalCaption(), "続行不能なエラーが発生しました！");
    EXPECT_EQ(unnamed.confirmCaption(), "確認メッセージ");
    EXPECT_EQ(unnamed.warningCaption(), "警告メッセージ");
    EXPECT_EQ(unnamed.confirmWindowCaption(), "確認ウインドウ");
    EXPECT_EQ(unnamed.confirmExecuteCaption(), "実行確認ウインドウ");

    MessageSink named("モルバン Ver 1.0");
    EXPECT_EQ(named.warningCaption(), "モルバン Ver 1.0 : 警告メッセージ");
    named.setName("X");
    EXPECT_EQ(named.fatalCaption(), "X : 続行不能なエラーが発生しました！");
    EXPECT_EQ(named.confirmExecuteCaption(), "X : 実行確認ウインドウ");
    named.setName("");
    EXPECT_EQ(named.confirmCaption(), "確認メッセージ");

    EXPECT_EQ(AppMessageSink().name(), "モルバン");
    EXPECT_EQ(AppMessageSink().warningCaption(), "モルバン : 警告メッセージ");
}

using BoxCall = std::function<BoxResult(MessageSink &, std::string_view, WindowHandle,
                                        std::string_view, BoxStyle)>;

// Pairs one box method with the getter of its default caption, so the same checks can run over the
// kinds listed in boxCases().
struct BoxCase {
    const char *kind;
    BoxCall call;
    // Yields a reference, so the lambdas below spell out that return type; a deduced one would be
    // a string copy, and the reference would dangle.
    std::function<const std::string &(const MessageSink &)> defaultCaption;
};

const std::vector<BoxCase> &boxCases() {
    static const std::vector<BoxCase> cases = {
        {"warning",
         [](MessageSink &s, std::string_view t, WindowHandle o, std::string_view c, BoxStyle st) {
             return s.warning(t, o, c, st);
         },
         [](const MessageSink &s) -> const std::string & { return s.warningCaption(); }},
        {"confirm",
         [](MessageSink &s, std::string_view t, WindowHandle o, std::string_view c, BoxStyle st) {
             return s.confirm(t, o, c, st);
         },
         [](const MessageSink &s) -> const std::string & { return s.confirmCaption(); }},
        {"confirmWindow",
         [](MessageSink &s, std::string_view t, WindowHandle o, std::string_view c, BoxStyle st) {
             return s.confirmWindow(t, o, c, st);
         },
         [](const MessageSink &s) -> const std::string & { return s.confirmWindowCaption(); }},
        {"confirmExecute",
         [](MessageSink &s, std::string_view t, WindowHandle o, std::string_view c, BoxStyle st) {
             return s.confirmExecute(t, o, c, st);
         },
         [](const MessageSink &s) -> const std::string & { return s.confirmExecuteCaption(); }},
    };
    return cases;
}

TEST(MessageSink, BoxesUseTheirOwnDefaultCaptionAndPassOwnerStyleAndAnswer) {
    int window = 0;
    for (const BoxCase &c : boxCases()) {
        SCOPED_TRACE(c.kind);
        SinkProbe sink("App");
        sink.mainWindow = &window;
        sink.answer = BoxResult::Yes;

        // The same style goes to all the methods, so one that substituted its own would be caught.
        // An empty caption selects the method's default.
        EXPECT_EQ(c.call(sink, "text\n", nullptr, {}, BoxStyle::ConfirmExecute), BoxResult::Yes);
        EXPECT_EQ(c.call(sink, "t2", &window, "own caption", BoxStyle::Warning), BoxResult::Yes);

        ASSERT_EQ(sink.boxes.size(), 2u);
        EXPECT_EQ(sink.boxes[0].text, "text\n");
        EXPECT_EQ(sink.boxes[0].caption, c.defaultCaption(sink));
        // The plain sink does not give an owner to a box shown without one.
        EXPECT_EQ(sink.boxes[0].owner, nullptr);
        EXPECT_EQ(sink.boxes[0].style, BoxStyle::ConfirmExecute);
        EXPECT_EQ(sink.boxes[1].caption, "own caption");
        EXPECT_EQ(sink.boxes[1].owner, &window);
        EXPECT_EQ(sink.boxes[1].style, BoxStyle::Warning);
        EXPECT_TRUE(sink.output.empty());
        EXPECT_TRUE(sink.quits.empty());
    }
}

// fatal() takes the main window as owner when none is passed, unlike the other boxes of the plain
// sink. The quit request must not depend on the answer, so it comes even when the box reports
// None.
TEST(MessageSink, FatalIsOwnedByTheMainWindowAndQuitsWithMinusOneEvenWithoutABox) {
    int window = 0;
    SinkProbe sink;
    sink.mainWindow = &window;
    sink.answer = BoxResult::None; // the box could not be shown
    sink.fatal("broken\n");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].owner, &window);
    EXPECT_EQ(sink.boxes[0].caption, "続行不能なエラーが発生しました！");
    EXPECT_EQ(sink.boxes[0].style, BoxStyle::Fatal);
    EXPECT_EQ(sink.quits, std::vector<int>{-1});

    sink.fatal("again", "cap", BoxStyle::Warning);
    EXPECT_EQ(sink.boxes[1].caption, "cap");
    EXPECT_EQ(sink.boxes[1].style, BoxStyle::Warning);
}

TEST(MessageSink, DiagnosticLinesGoToTheDebugOutputUnchanged) {
    SinkProbe sink;
    sink.trace("a\n");
    sink.info("ｴﾗｰ");
    sink.error("c: d\n");
    EXPECT_EQ(sink.output, (std::vector<std::string>{"a\n", "ｴﾗｰ", "c: d\n"}));
    EXPECT_TRUE(sink.boxes.empty());
}

TEST(MessageSink, EngineDefaultBoxIsWrittenAsALineAndAnswersNone) {
    // Only the debug output is observed: the box and the quit request take the base path.
    struct OutputProbe : MessageSink {
        std::string out;
        void debugOutput(std::string_view text) override { out += text; }
    } sink;
    EXPECT_EQ(sink.warning("disk full"), BoxResult::None);
    EXPECT_EQ(sink.confirmExecute("save?\n"), BoxResult::None);
    // The base box writes the caption in brackets and the text through debugOutput, adding a
    // newline only where the text lacks one: "disk full" gains one, the save question keeps its
    // single one. The check precedes fatal(), whose box would add a further line.
    EXPECT_EQ(sink.out, "[警告メッセージ] disk full\n[実行確認ウインドウ] save?\n");
    EXPECT_FALSE(sink.quitRequested());
    sink.fatal("end");
    EXPECT_EQ(sink.quitRequested(), -1);
}

// The line is written before the box, so it is already out while the box waits for an answer. A
// null owner becomes the main window; an explicit one, as in the second call, is kept.
TEST(AppMessageSink, WarningLogsAsErrorFirstAndIsOwnedByTheMainWindow) {
    int mainWindow = 0, otherWindow = 0;
    AppSinkProbe sink;
    sink.mainWindow = &mainWindow;
    sink.warning("disk full\n");
    sink.warning("other", &otherWindow);
    EXPECT_EQ(sink.order, (std::vector<std::string>{"out:disk full\n", "box:disk full\n",
                                                    "out:other", "box:other"}));
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].owner, &mainWindow);
    EXPECT_EQ(sink.boxes[0].caption, "モルバン : 警告メッセージ");
    EXPECT_EQ(sink.boxes[0].style, BoxStyle::Warning);
    EXPECT_EQ(sink.boxes[1].owner, &otherWindow);
}

TEST(AppMessageSink, ConfirmationsTraceFirstAndKeepTheirDefaultCaptions) {
    int mainWindow = 0;
    // The table includes warning, so its order and owner fallback are checked here too. Trace and
    // error lines reach the same output hook, so order cannot tell which level was used.
    for (const BoxCase &c : boxCases()) {
        SCOPED_TRACE(c.kind);
        AppSinkProbe sink("T");
        sink.mainWindow = &mainWindow;
        sink.answer = BoxResult::Cancel;
        EXPECT_EQ(c.call(sink, "q", nullptr, {}, BoxStyle::ConfirmWindow), BoxResult::Cancel);
        EXPECT_EQ(sink.order, (std::vector<std::string>{"out:q", "box:q"}));
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].owner, &mainWindow);
        EXPECT_EQ(sink.boxes[0].caption, c.defaultCaption(sink));
    }
}

TEST(ThreadContext, EachThreadStartsWithTheDefaultSinkAndKeepsItsOwn) {
    MessageSink *before = threadContext().sink;
    {
        // Becomes this thread's sink until the block ends, when the previous one is put back; the
        // last check relies on that.
        RecordingMessageSink::Installed recorder;
        EXPECT_EQ(threadContext().sink, &recorder);
        EXPECT_EQ(&threadSink(), &recorder);

        MessageSink *seenByWorker = nullptr;
        // Starts as a non-null address, so the null check below proves that the worker stored its
        // own empty sortContext.
        const void *workerSort = &seenByWorker;
        std::thread worker([&] {
            seenByWorker = threadContext().sink;
            workerSort = threadContext().sortContext;
        });
        // The worker's writes may be read only after the join; earlier reads would be a data race.
        worker.join();
        // A new thread does not inherit its creator's context: the recorder is installed here, yet
        // the worker sees the default sink.
        EXPECT_EQ(seenByWorker, &defaultSink());
        EXPECT_EQ(workerSort, nullptr);
        EXPECT_EQ(defaultSink().name(), "");

        logError("ScaleImage: srcBox clipping error!\n");
        logTrace("t\n");
        logInfo("i\n");
        EXPECT_EQ(recorder.texts(RecordingMessageSink::Kind::Error),
                  std::vector<std::string>{"ScaleImage: srcBox clipping error!\n"});
        EXPECT_EQ(recorder.texts(RecordingMessageSink::Kind::Trace),
                  std::vector<std::string>{"t\n"});
        EXPECT_EQ(recorder.texts(RecordingMessageSink::Kind::Info),
                  std::vector<std::string>{"i\n"});
    }
    EXPECT_EQ(threadContext().sink, before);
}

TEST(ThreadContext, ANullSinkFallsBackToTheDefault) {
    MessageSink *before = threadContext().sink;
    threadContext().sink = nullptr;
    // threadSink() returns a reference, so a null entry has to be replaced by a real sink.
    EXPECT_EQ(&threadSink(), &defaultSink());
    // Later tests on this thread share the context, so the earlier sink goes back in.
    threadContext().sink = before;
}

TEST(BoxStyle, ConventionalStylesSplitIntoButtonsIconAndModality) {
    struct Case {
        BoxStyle style;
        BoxStyle buttons;
        BoxStyle icon;
        bool taskModal;
        std::uint32_t value;
    };
    // The values equal the Win32 MessageBox flags joined by OR: Warning is 0x2000 for task modal,
    // 0x30 for the exclamation icon and 0 for Ok, giving 0x2030; ConfirmExecute is 0x20 for the
    // question icon and 3 for the buttons, giving 0x23.
    const Case cases[] = {
        {BoxStyle::Warning, BoxStyle::Ok, BoxStyle::IconExclamation, true, 0x2030},
        {BoxStyle::Confirm, BoxStyle::Ok, BoxStyle::IconInformation, true, 0x2040},
        {BoxStyle::ConfirmWindow, BoxStyle::OkCancel, BoxStyle::IconQuestion, false, 0x21},
        {BoxStyle::ConfirmExecute, BoxStyle::YesNoCancel, BoxStyle::IconQuestion, false, 0x23},
        {BoxStyle::Fatal, BoxStyle::Ok, BoxStyle::IconStop, true, 0x2010},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<std::uint32_t>(c.style), c.value);
        EXPECT_EQ(boxButtons(c.style), c.buttons);
        EXPECT_EQ(boxIcon(c.style), c.icon);
        EXPECT_EQ(boxTaskModal(c.style), c.taskModal);
        // Ok is zero, so it also serves as the absence of the modality flag. Joining the parts
        // must give the style back, which shows that the split loses no bits.
        EXPECT_EQ(c.buttons | c.icon | (c.taskModal ? BoxStyle::TaskModal : BoxStyle::Ok), c.style);
    }
}

} // namespace
} // namespace morvane
