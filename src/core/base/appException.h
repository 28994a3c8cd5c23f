#pragma once

#include "core/base/messageSink.h"
#include "platform/fileException.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace morvane {

// Codes 0 to 68 of the application error table.
inline constexpr std::int32_t kAppErrorCodeCount = 69;

// The program's own exception: an application error code, the name of the source that raised
// it and the line. Thrown by value (throwAppException); catch sites that tell "memory",
// "other exception of ours" and "anything else" apart catch std::bad_alloc, std::exception
// and ... in that order.
class AppException : public std::exception {
public:
    AppException(std::int32_t code, const char *file, std::int32_t line);

    std::int32_t code() const { return code_; }
    const char *file() const { return file_; }
    std::int32_t line() const { return line_; }

    // The table text of a code 0 to 68; any other value gives the invalid-code text
    // "不正なエラーコードです！(%08x)\n" with the value. A value is never taken as an address.
    static std::string messageOf(std::int32_t value);

    // "<file>(<line>): <text of the code>".
    const std::string &errorMessage() const { return message_; }
    // Copies the error message into buffer, cut to size - 1 bytes and terminated. True.
    bool getErrorMessage(char *buffer, std::size_t size) const;
    // Writes the error message as an error line of the thread's sink (no box). Returns 1.
    int reportError() const;

    const char *what() const noexcept override { return message_.c_str(); }

private:
    std::int32_t code_;
    const char *file_;
    std::int32_t line_;
    std::string message_;
};

// Whether e is one of the engine's memory failures: std::bad_alloc, or an AppException of the
// memory codes (3 memory shortage, 5 memory exception, 40 a block that could not be committed).
// Entry points that report failure by their result catch std::exception and rethrow the rest:
//     catch (const std::exception &e) { if (!isMemoryFailure(e)) throw; return false; }
bool isMemoryFailure(const std::exception &e) noexcept;

// Runs body and returns its result; a memory failure thrown inside gives failure instead, any
// other exception passes on.
template <typename R, typename Body> R failOnMemoryFailure(R failure, Body &&body) {
    try {
        return body();
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return failure;
    }
}

// Throws AppException(code, file, line). The block images raise code 3 as std::bad_alloc
// instead; that choice is the caller's.
[[noreturn]] void throwAppException(std::int32_t code, const char *file, std::int32_t line);

// Reports a caught exception of ours the way its own kind does: an AppException as a line of
// the thread's sink; a memory shortage, a file exception or any other std::exception as a
// warning box of the thread's sink.
void reportException(const std::exception &e);

// Shows the text of a code in the thread's sink's warning box (no owner, default caption,
// BoxStyle::Warning) and returns the answer. Callers pass a code, never a text.
BoxResult showErrorCode(std::int32_t value);

// The text of a file exception cause 0 to 14; a value outside that range gives the text of
// the generic cause.
std::string_view fileCauseText(FileCause cause);

// What a guard caught, as the code of the record it saves.
enum class CaughtKind : std::uint32_t {
    Unknown = 1,  // not an exception of ours
    Memory = 2,   // std::bad_alloc
    App = 3,      // AppException; parameters: code, line
    File = 4,     // FileException; parameters: cause, errno
    Standard = 5, // any other std::exception
};

// Called inside a catch (...) block: saves a record of the exception being handled in the
// thread's context (lastException) and returns it.
const ExceptionRecord &saveCaughtException();

// The report of an exception caught by a guard:
// "<name>: unexpected exception!\n    code=0x%08x flag=0x%08x\n    addr=0x<address> params=%d\n"
// and, when there are parameters, an empty line, each parameter as "0x%llx " and a line feed.
std::string unexpectedExceptionText(std::string_view name, const ExceptionRecord &record);
// The same with the window message line "    message=0x%08x, wParam=0x%llx, lParam=0x%llx\n"
// after the first line.
std::string unexpectedWindowExceptionText(std::string_view name, const ExceptionRecord &record,
                                          std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam);
// Show those reports in the thread's sink's warning box (no owner, default caption,
// BoxStyle::Warning) and return the answer.
BoxResult reportUnexpectedException(std::string_view name, const ExceptionRecord &record);
BoxResult reportUnexpectedWindowException(std::string_view name, const ExceptionRecord &record,
                                          std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam);

// The guard of an entry point that must survive whatever its body throws: runs body and
// returns its result; anything thrown is saved in the thread's context, reported under name
// ("Class::method") and gives failure.
template <typename R, typename Body> R runGuarded(std::string_view name, R failure, Body &&body) {
    try {
        return body();
    } catch (...) {
        reportUnexpectedException(name, saveCaughtException());
        return failure;
    }
}

// "<prefix>ﾌｧｲﾙ例外が発生しました。\n<cause text>": the text of a file exception's report.
std::string fileExceptionText(const FileException &e, std::string_view prefix = {});

// The shared error-reporting services.
class ErrorReporter {
public:
    // Reports file exceptions through the sink of the thread that reports.
    ErrorReporter();
    // Reports file exceptions through this sink; null shows nothing.
    explicit ErrorReporter(MessageSink *sink);
    virtual ~ErrorReporter() = default;

    // Shows fileExceptionText as a warning (no owner, default caption, BoxStyle::Warning). True.
    virtual bool reportFileException(const FileException &e, std::string_view prefix = {});
    // The thread's sink's fatal report with the default caption and BoxStyle::Fatal.
    virtual void showFatal(std::string_view text);
    // The thread's sink's warning with no owner, the default caption and BoxStyle::Warning.
    virtual void showWarning(std::string_view text);

private:
    bool followsThread_;
    MessageSink *sink_;
};

// The process-wide reporter (follows the reporting thread's sink).
ErrorReporter &errorReporter();

} // namespace morvane
