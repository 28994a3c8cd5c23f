/*
 * Checks the path from an error to what the user or the log gets: code texts, the exception that
 * carries a code with its file and line, and the functions that report exceptions. runGuarded()
 * catches what its body throws, saves a record of it in the thread's context, shows a text made
 * from that record and returns a fallback value. A recording sink installed for the test takes the
 * place of real message boxes, so each test can read back kind, style and text.
 */
#include "core/base/appException.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// The table ends at 68. From 69 on, and for negative values, the code is printed as eight hex
// digits of its unsigned value: 69 gives 00000045 and -1 gives ffffffff. Some valid codes, such as
// 30 and 67, have no words, only their number.
TEST(AppException, MessageOfGivesTableTextsAndInvalidCodeTextForEverythingElse) {
    struct Case {
        std::int32_t value;
        const char *text;
    };
    const Case cases[] = {
        {0, "エラーはありません。(0)\n"},
        {5, "メモリ例外が発生しました！ (5)\n"},
        {6, "ファイル例外が発生しました！ (6)\n"},
        {8, "不正な例外が発生しました (8)\n"},
        {9, " (9)\n"},
        {19, " (19)\n"},
        {30, "(30)\n"},
        {40, "FATAL: failed to commit block！ (40)\n"},
        {52, "failed to retrieve layer attributes! \n"},
        {55, "レイヤフォルダにこの操作は実行できません！\n"},
        {67, "(67)\n"},
        {68, "クイックマスクモードからは実行できません！(68)\n"},
        {69, "不正なエラーコードです！(00000045)\n"},
        {-1, "不正なエラーコードです！(ffffffff)\n"},
        {INT_MIN, "不正なエラーコードです！(80000000)\n"},
        {INT_MAX, "不正なエラーコードです！(7fffffff)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AppException::messageOf(c.value), c.text);
    }
    // A value that happens to be the address of a text is still only a bad code.
    const char *text = "hello";
    const auto asCode = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(text));
    // The low 32 bits of an address can by chance fall within the table, so the check runs only
    // when they do not.
    if (asCode < 0 || asCode >= kAppErrorCodeCount) {
        EXPECT_EQ(AppException::messageOf(asCode).rfind("不正なエラーコードです！(", 0), 0u);
    }
}

TEST(AppException, EveryTableTextEndsWithALineFeedAndNamesItsCode) {
    for (std::int32_t code = 0; code < kAppErrorCodeCount; ++code) {
        SCOPED_TRACE(code);
        const std::string text = AppException::messageOf(code);
        // This has to stop the test, as back() must not be called on an empty string.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        if (code >= 52 && code <= 55)
            continue; // the four layer refusals carry no number
        const std::string number = "(" + std::to_string(code) + ")\n";
        // Compares the end of the text; for code 30 the expected ending "(30)\n" is the whole
        // text.
        EXPECT_EQ(text.substr(text.size() - number.size()), number);
    }
}

TEST(AppException, IsThrownByValueWithFileLineAndFormattedMessage) {
    try {
        throwAppException(40, "blkImg", 123);
        FAIL() << "no exception";
    } catch (const std::exception &e) {
        // The handler catches the standard base class, and the cast shows that the thrown object
        // arrived whole and was not sliced.
        const auto *app = dynamic_cast<const AppException *>(&e);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->code(), 40);
        EXPECT_STREQ(app->file(), "blkImg");
        EXPECT_EQ(app->line(), 123);
        EXPECT_STREQ(e.what(), "blkImg(123): FATAL: failed to commit block！ (40)\n");
        EXPECT_EQ(app->errorMessage(), e.what());
    }
    // A null file name is allowed and leaves only the line in front of the message. Code 70 is
    // outside the table and appears as hex 46.
    EXPECT_EQ(AppException(70, nullptr, -5).errorMessage(),
              "(-5): 不正なエラーコードです！(00000046)\n");
}

// The size includes the terminator, so 16 bytes hold 15 bytes of text. The cut counts bytes, not
// characters, and a shortened message still returns true.
TEST(AppException, GetErrorMessageCutsToTheBufferAndTerminates) {
    const AppException e(3, "vdib", 77);
    const std::string full = "vdib(77): メモリ不足です！ (3)\n";
    ASSERT_EQ(e.errorMessage(), full);

    char small[16];
    // Filling the buffer first proves that the final zero was written by the call and was not
    // there by chance.
    std::memset(small, 'X', sizeof small);
    EXPECT_TRUE(e.getErrorMessage(small, sizeof small));
    EXPECT_EQ(std::string(small), full.substr(0, 15));
    EXPECT_EQ(small[15], '\0');

    // With room for one byte the result is just the terminator.
    char one[1] = {'X'};
    EXPECT_TRUE(e.getErrorMessage(one, 1));
    EXPECT_EQ(one[0], '\0');

    char big[128];
    EXPECT_TRUE(e.getErrorMessage(big, sizeof big));
    EXPECT_EQ(std::string(big), full);
}

// The single entry has the kind Error and not Warning, so no box was asked for.
TEST(AppException, ReportErrorOnlyLogs) {
    RecordingMessageSink::Installed sink;
    EXPECT_EQ(AppException(40, "vch", 9).reportError(), 1);
    ASSERT_EQ(sink.entries().size(), 1u);
    EXPECT_EQ(sink.entries()[0].kind, Kind::Error);
    EXPECT_EQ(sink.entries()[0].text, "vch(9): FATAL: failed to commit block！ (40)\n");
}

// One answer is queued for two calls: the first call returns it, and the second gets None because
// the queue is then empty. Code 1000 is outside the table and appears as hex 3e8.
TEST(ShowErrorCode, ShowsTheCodeTextAsATaskModalWarningAndReturnsTheAnswer) {
    RecordingMessageSink::Installed sink;
    sink.queueAnswer(BoxResult::Ok);
    EXPECT_EQ(showErrorCode(47), BoxResult::Ok);
    EXPECT_EQ(showErrorCode(1000), BoxResult::None);
    ASSERT_EQ(sink.entries().size(), 2u);
    const auto &first = sink.entries()[0];
    EXPECT_EQ(first.kind, Kind::Warning);
    EXPECT_EQ(first.text, "フォント入力中は実行できません！(47)\n");
    EXPECT_EQ(first.owner, nullptr);
    EXPECT_EQ(first.caption, "");
    EXPECT_EQ(first.style, BoxStyle::Warning);
    EXPECT_EQ(sink.entries()[1].text, "不正なエラーコードです！(000003e8)\n");
}

// The kind of exception decides the report. An AppException goes out as Error with its own file
// and line, a failed allocation gets the text of code 5, and a file exception names its cause. An
// exception of another standard type gets the text of code 4, and its own message "odd" does not
// appear.
TEST(ReportException, EachKindIsReportedItsOwnWay) {
    RecordingMessageSink::Installed sink;
    reportException(AppException(16, "doc", 1));
    reportException(std::bad_alloc());
    reportException(FileException(FileCause::DiskFull, 0, "/tmp/x"));
    reportException(std::runtime_error("odd"));
    ASSERT_EQ(sink.entries().size(), 4u);
    EXPECT_EQ(sink.entries()[0].kind, Kind::Error);
    EXPECT_EQ(sink.entries()[0].text, "doc(1): ファイルの読み込みに失敗しました！ (16)\n");
    EXPECT_EQ(sink.entries()[1].kind, Kind::Warning);
    EXPECT_EQ(sink.entries()[1].text, "メモリ例外が発生しました！ (5)\n");
    EXPECT_EQ(sink.entries()[2].text, "ﾌｧｲﾙ例外が発生しました。\nﾃﾞｨｽｸがいっぱいです！");
    EXPECT_EQ(sink.entries()[3].text, "例外が発生しました！ (4)\n");
}

// A record without parameters ends after the count, with no empty line behind it. The address is
// padded to 16 digits even when it is null.
TEST(UnexpectedException, ReportWithoutParametersEndsWithTheCountLine) {
    ExceptionRecord record;
    record.code = 0xC0000005;
    record.flags = 1;
    EXPECT_EQ(unexpectedExceptionText("CZarelView::WindowProc", record),
              "CZarelView::WindowProc: unexpected exception!\n"
              "    code=0xc0000005 flag=0x00000001\n"
              "    addr=0x0000000000000000 params=0\n");
}

// The code is printed in lower-case hex and the address in upper-case. Parameters are not padded,
// and each is followed by a space, including the last.
TEST(UnexpectedException, ParametersFollowAnEmptyLine) {
    ExceptionRecord record;
    record.code = 3;
    record.address = reinterpret_cast<const void *>(std::uintptr_t{0xABCDEF12});
    record.parameterCount = 3;
    record.parameters[0] = 0;
    record.parameters[1] = 0x1f;
    record.parameters[2] = 0xffffffffffffffffull;
    EXPECT_EQ(unexpectedExceptionText("A::b", record), "A::b: unexpected exception!\n"
                                                       "    code=0x00000003 flag=0x00000000\n"
                                                       "    addr=0x00000000ABCDEF12 params=3\n"
                                                       "\n"
                                                       "0x0 0x1f 0xffffffffffffffff \n");
    // The window form adds one line below the heading. The message number is padded to eight
    // digits, and an lParam of -1 appears as 64 set bits.
    EXPECT_EQ(unexpectedWindowExceptionText("CMainFrame::WindowProc", record, 0x201, 0x1, -1),
              "CMainFrame::WindowProc: unexpected exception!\n"
              "    message=0x00000201, wParam=0x1, lParam=0xffffffffffffffff\n"
              "    code=0x00000003 flag=0x00000000\n"
              "    addr=0x00000000ABCDEF12 params=3\n"
              "\n"
              "0x0 0x1f 0xffffffffffffffff \n");
    // A count beyond the stored parameters never reads past them.
    record.parameterCount = 99;
    // The count is printed as it was given, even though fewer parameters can be listed.
    const std::string text = unexpectedExceptionText("A::b", record);
    EXPECT_NE(text.find("params=99\n"), std::string::npos);
}

TEST(RunGuarded, ReturnsTheBodyResultOrSavesReportsAndFails) {
    struct Case {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*thrower)();
        CaughtKind kind;
        std::uint32_t parameterCount;
        std::uint64_t firstParameter;
    };
    // The first parameter of an application exception is its code. For the file exception it is 9,
    // the cause, and not the 29 passed beside it. The order of the cases matters: memory follows
    // file, so its expected 0 shows that the old parameters were cleared.
    const Case cases[] = {
        {"app", [] { throwAppException(40, "blkImg", 7); }, CaughtKind::App, 2, 40},
        {"file", [] { throw FileException(FileCause::BadSeek, 29, "f"); }, CaughtKind::File, 2, 9},
        {"memory", [] { throw std::bad_alloc(); }, CaughtKind::Memory, 0, 0},
        {"standard", [] { throw std::logic_error("x"); }, CaughtKind::Standard, 0, 0},
        {"other", [] { throw 42; }, CaughtKind::Unknown, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageSink::Installed sink;
        // A body that returns normally passes its own result through and reports nothing.
        EXPECT_EQ(runGuarded("CmdMngr::execute", false, [] { return true; }), true);
        EXPECT_TRUE(sink.entries().empty());

        const int result = runGuarded("CmdMngr::execute", -1, [&] {
            c.thrower();
            // Never reached, since thrower() throws first; it gives the lambda an int result to
            // match the fallback of -1.
            return 5;
        });
        EXPECT_EQ(result, -1);
        // The record outlives the call, so code that runs after the fallback value came back can
        // still see what was caught.
        const ExceptionRecord &saved = threadContext().lastException;
        EXPECT_EQ(saved.code, static_cast<std::uint32_t>(c.kind));
        EXPECT_EQ(saved.parameterCount, c.parameterCount);
        EXPECT_EQ(saved.parameters[0], c.firstParameter);
        ASSERT_EQ(sink.entries().size(), 1u);
        EXPECT_EQ(sink.entries()[0].kind, Kind::Warning);
        EXPECT_EQ(sink.entries()[0].style, BoxStyle::Warning);
        // Building the text again from the saved record proves that the box and the record
        // describe the same exception.
        EXPECT_EQ(sink.entries()[0].text, unexpectedExceptionText("CmdMngr::execute", saved));
        EXPECT_EQ(sink.entries()[0].text.rfind("CmdMngr::execute: unexpected exception!\n", 0), 0u);
    }
}

// The prefix is optional and goes in front of the whole text. Cause 15 has no text of its own and
// gets the one for an undefined error.
TEST(ErrorReporter, FileExceptionTextHasPrefixAndCauseText) {
    RecordingMessageSink::Installed sink;
    EXPECT_TRUE(
        errorReporter().reportFileException(FileException(FileCause::FileNotFound, 2, "a.bin")));
    EXPECT_TRUE(errorReporter().reportFileException(FileException(FileCause::EndOfFile, 0, "a.bin"),
                                                    "load: "));
    EXPECT_TRUE(
        errorReporter().reportFileException(FileException(static_cast<FileCause>(15), 0, "a.bin")));
    EXPECT_EQ(sink.texts(Kind::Warning),
              (std::vector<std::string>{
                  "ﾌｧｲﾙ例外が発生しました。\nﾌｧｲﾙが見付かりませんでした！",
                  "load: ﾌｧｲﾙ例外が発生しました。\nﾌｧｲﾙの終わりに達してしまいました！",
                  "ﾌｧｲﾙ例外が発生しました。\n未定義ｴﾗｰです！"}));
    EXPECT_EQ(sink.entries()[0].style, BoxStyle::Warning);
    EXPECT_EQ(sink.entries()[0].owner, nullptr);
}

// A reporter built with a sink sends file exceptions there and not to the thread's sink. With a
// null sink it shows nothing, yet still returns true, so the result does not tell whether anything
// was displayed.
TEST(ErrorReporter, FixedSinkIsUsedForFileExceptionsAndNullShowsNothing) {
    RecordingMessageSink::Installed threadRecorder;
    RecordingMessageSink fixed;
    ErrorReporter toFixed(&fixed);
    ErrorReporter silent(nullptr);
    const FileException e(FileCause::AccessDenied, 13, "x");
    EXPECT_TRUE(toFixed.reportFileException(e));
    EXPECT_TRUE(silent.reportFileException(e));
    EXPECT_EQ(fixed.texts(Kind::Warning),
              std::vector<std::string>{"ﾌｧｲﾙ例外が発生しました。\nﾌｧｲﾙｱｸｾｽが拒否されました！"});
    EXPECT_TRUE(threadRecorder.entries().empty());

    // Fatal and warning reports always go to the reporting thread's sink.
    toFixed.showFatal("dead\n");
    toFixed.showWarning("careful\n");
    ASSERT_EQ(threadRecorder.entries().size(), 2u);
    EXPECT_EQ(threadRecorder.entries()[0].kind, Kind::Fatal);
    EXPECT_EQ(threadRecorder.entries()[0].style, BoxStyle::Fatal);
    EXPECT_EQ(threadRecorder.entries()[1].kind, Kind::Warning);
    EXPECT_EQ(threadRecorder.entries()[1].style, BoxStyle::Warning);
    // showFatal() only shows its message; a value of -1 means that no quit was requested.
    EXPECT_EQ(threadRecorder.quitRequested(), -1);
}

} // namespace
} // namespace morvane
