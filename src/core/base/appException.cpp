/*
 * Turns error codes, file causes and caught exceptions into message text and passes it to a
 * message sink. An AppException builds its text when constructed, and reportException() chooses
 * the text and the sink call by the exception's type. For unexpected exceptions the path has two
 * steps: saveCaughtException() fills the thread's record inside a handler, and the
 * unexpected-exception functions then format that record. ErrorReporter adds a choice between the
 * current thread's sink and a fixed one.
 */
#include "core/base/appException.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace morvane {
namespace {

// The position in the table is the error code, so entries must not be moved or removed. The number
// in the text is only typed in, and 52 to 55 carry none.
constexpr std::array<std::string_view, kAppErrorCodeCount> kErrorTexts = {
    "エラーはありません。(0)\n",
    "未知のエラーです！ (1)\n",
    "この機能はサポートされていません。 (2)\n",
    "メモリ不足です！ (3)\n",
    "例外が発生しました！ (4)\n",
    "メモリ例外が発生しました！ (5)\n",
    "ファイル例外が発生しました！ (6)\n",
    "リソース例外が発生しました！ (7)\n",
    "不正な例外が発生しました (8)\n",
    " (9)\n",
    " (10)\n",
    " (11)\n",
    "スキャナが見つかりません！ (12)\n",
    "実行には SSE2 が必要です！ (13)\n",
    "このCPUでは実行できません！ (CMOV が必要)(14)\n",
    "このCPUでは実行できません！ (SSE が必要)(15)\n",
    "ファイルの読み込みに失敗しました！ (16)\n",
    "ファイルの保存に失敗しました！ (17)\n",
    "扱うことのできないファイル形式です！ (18)\n",
    " (19)\n",
    "ファイルが見つかりませんでした！ (20)\n",
    "このファイルはサポートされていません！ (21)\n",
    "ファイルの新規作成に失敗しました！ (22)\n",
    "ファイルのオープンに失敗しました！ (23)\n",
    "ファイルの読み込みエラーです！ (24)\n",
    "ファイルの書き込みエラーです！ (25)\n",
    "ファイルのシークに失敗しました！ (26)\n",
    "ファイルの長さが不正です！ (27)\n",
    "ファイルへの読み込み権がありません！ (28)\n",
    "ファイルへの書き込み権がありません！ (29)\n",
    "(30)\n",
    "(31)\n",
    "ライブラリの初期化に失敗しました！(32)\n",
    "画面表示には 24bit 以上が必要です！ (33)\n",
    "モードの初期化に失敗しました！ (34)\n",
    "ビューの作成に失敗しました！ (35)\n",
    "ビューポートの初期化に失敗しました！ (36)\n",
    "レイヤ変型機能は実行できません！ (おそらくメモリ不足です)(37)\n",
    "フィルタ起動に失敗しました！ (おそらくメモリ不足です)(38)\n",
    "(39)\n",
    "FATAL: failed to commit block！ (40)\n",
    "(41)\n",
    "(42)\n",
    "(43)\n",
    "ドッキングの構成に失敗しました！ (44)\n",
    "ビューのサイズ変更に失敗しました！ (45)\n",
    "これ以上ビューは作成できません！(46)\n",
    "フォント入力中は実行できません！(47)\n",
    "印刷プレビューからは実行できません！(48)\n",
    "このモードからは実行できません！(49)\n",
    "スクリプト再生中は実行できません！(50)\n",
    "設定値が範囲外か不正です！(51)\n",
    "failed to retrieve layer attributes! \n",
    "このレイヤは書き込みが禁止されています！\n",
    "非表示レイヤには描画できません！\n",
    "レイヤフォルダにこの操作は実行できません！\n",
    "アイテムの作成に失敗しました！ (56)\n",
    "アイテムの追加に失敗しました！ (57)\n",
    "アイテムの複製に失敗しました！ (58)\n",
    "アイテムの削除に失敗しました！ (59)\n",
    "アイテムが見つかりません！ (60)\n",
    "アイテムの構成に失敗しました！ (61)\n",
    "(62)\n",
    "(63)\n",
    // No text of their own is known for 64 to 66: they read as the reserved codes do.
    "(64)\n",
    "(65)\n",
    "(66)\n",
    "(67)\n",
    "クイックマスクモードからは実行できません！(68)\n",
};

// Indexed by the numeric value of FileCause, so the order must follow that enumeration.
constexpr std::array<std::string_view, kFileCauseCount> kCauseTexts = {
    "ｴﾗｰはありません。",
    "未定義ｴﾗｰです！",
    "ﾌｧｲﾙが見付かりませんでした！",
    "ﾊﾟｽが間違っています！",
    "ｵｰﾌﾟﾝされているﾌｧｲﾙ数が多すぎます！",
    "ﾌｧｲﾙｱｸｾｽが拒否されました！",
    "不整なﾌｧｲﾙﾊﾝﾄﾞﾙです！",
    "使用中のﾃﾞｨﾚｸﾄﾘは削除できません！",
    "ﾃﾞｨﾚｸﾄﾘ領域がいっぱいです！",
    "ｼｰｸ位置が間違っています！",
    "ﾊｰﾄﾞｳｴｱｴﾗｰです！",
    "ｼｪｱﾘﾝｸﾞｴﾗｰです！",
    "ﾛｯｸ済みﾌｧｲﾙのﾛｯｸはできません！",
    "ﾃﾞｨｽｸがいっぱいです！",
    "ﾌｧｲﾙの終わりに達してしまいました！",
};

// printf into a std::string; the reports are short, so one pass into a generous buffer.
template <typename... Args> void appendf(std::string &out, const char *format, Args... args) {
    char buffer[512];
    // snprintf returns the length the full text would have had, not what it stored. A
    // 600-character result therefore appends the 511 characters that fit, and a negative result
    // appends nothing.
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

void appendHead(std::string &out, std::string_view name) {
    out.append(name);
    out += ": unexpected exception!\n";
}

void appendTail(std::string &out, const ExceptionRecord &record) {
    // The address keeps the platform's pointer form (16 upper-case hex digits); glibc's %p
    // would print "(nil)" for a null address.
    appendf(out, "    code=0x%08x flag=0x%08x\n    addr=0x%016" PRIXPTR " params=%d\n", record.code,
            record.flags, reinterpret_cast<std::uintptr_t>(record.address),
            static_cast<int>(record.parameterCount));
    if (record.parameterCount == 0)
        return;
    out += '\n';
    // The line above prints the count as recorded, but the loop must stay within the parameter
    // array, so it is limited here.
    const std::uint32_t n = record.parameterCount < ExceptionRecord::kMaxParameters
                                ? record.parameterCount
                                : ExceptionRecord::kMaxParameters;
    for (std::uint32_t i = 0; i < n; ++i)
        appendf(out, "0x%llx ", static_cast<unsigned long long>(record.parameters[i]));
    out += '\n';
}

} // namespace

AppException::AppException(std::int32_t code, const char *file, std::int32_t line)
    : code_(code), file_(file ? file : ""), line_(line) {
    message_ = file_;
    appendf(message_, "(%d): ", line_);
    message_ += messageOf(code_);
}

std::string AppException::messageOf(std::int32_t value) {
    if (value >= 0 && value < kAppErrorCodeCount)
        return std::string(kErrorTexts[static_cast<std::size_t>(value)]);
    std::string text;
    // A code outside the table is shown in hex, so -1 appears as ffffffff.
    appendf(text, "不正なエラーコードです！(%08x)\n", static_cast<std::uint32_t>(value));
    return text;
}

bool AppException::getErrorMessage(char *buffer, std::size_t size) const {
    if (!buffer || size == 0)
        return true;
    // One byte is kept for the terminator: a buffer of 8 takes at most 7 bytes of text, and a
    // buffer of 1 becomes an empty string.
    const std::size_t n = message_.size() < size - 1 ? message_.size() : size - 1;
    std::memcpy(buffer, message_.data(), n);
    buffer[n] = '\0';
    return true;
}

int AppException::reportError() const {
    threadSink().error(message_);
    return 1;
}

// Counts as memory failures std::bad_alloc and the application codes 3, 5 and 40, whose table
// texts speak of memory shortage, a memory exception and a block that could not be committed. The
// pointer casts give null on a mismatch instead of throwing, as noexcept requires.
bool isMemoryFailure(const std::exception &e) noexcept {
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return true;
    const auto *app = dynamic_cast<const AppException *>(&e);
    return app && (app->code() == 3 || app->code() == 5 || app->code() == 40);
}

void throwAppException(std::int32_t code, const char *file, std::int32_t line) {
    throw AppException(code, file, line);
}

// An AppException goes out through the sink's error() with its own text. The other kinds become
// warnings: std::bad_alloc shows the text of code 5 and anything unrecognised that of code 4,
// without the exception's what().
void reportException(const std::exception &e) {
    if (const auto *app = dynamic_cast<const AppException *>(&e)) {
        app->reportError();
    } else if (const auto *file = dynamic_cast<const FileException *>(&e)) {
        errorReporter().reportFileException(*file);
    } else if (dynamic_cast<const std::bad_alloc *>(&e)) {
        threadSink().warning(AppException::messageOf(5));
    } else {
        threadSink().warning(AppException::messageOf(4));
    }
}

BoxResult showErrorCode(std::int32_t value) {
    return threadSink().warning(AppException::messageOf(value));
}

std::string_view fileCauseText(FileCause cause) {
    const auto i = static_cast<std::int32_t>(cause);
    // A cause outside the table gets the generic text, so the lookup cannot run past the array.
    if (i < 0 || i >= kFileCauseCount)
        return kCauseTexts[static_cast<std::size_t>(FileCause::Generic)];
    return kCauseTexts[static_cast<std::size_t>(i)];
}

// Call this only while an exception is being handled, since the bare throw below ends the program
// when there is none. The result refers to the thread's one record, which the next call on that
// thread overwrites.
const ExceptionRecord &saveCaughtException() {
    ExceptionRecord &record = threadContext().lastException;
    // Clears what an earlier exception left, because the memory, standard and unknown cases set
    // only the code.
    record = ExceptionRecord{};
    try {
        // Rethrowing lets the handlers sort the exception by type. They are tried in order, so
        // std::exception has to stay behind std::bad_alloc, which derives from it.
        throw;
    } catch (const AppException &e) {
        record.code = static_cast<std::uint32_t>(CaughtKind::App);
        record.parameterCount = 2;
        // A negative code is widened with its sign: -1 is stored as 64 one bits and printed as
        // 0xffffffffffffffff.
        record.parameters[0] = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.code()));
        record.parameters[1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.line()));
    } catch (const FileException &e) {
        record.code = static_cast<std::uint32_t>(CaughtKind::File);
        record.parameterCount = 2;
        record.parameters[0] = static_cast<std::uint64_t>(e.cause());
        record.parameters[1] = static_cast<std::uint64_t>(e.osError());
    } catch (const std::bad_alloc &) {
        record.code = static_cast<std::uint32_t>(CaughtKind::Memory);
    } catch (const std::exception &) {
        record.code = static_cast<std::uint32_t>(CaughtKind::Standard);
    } catch (...) {
        record.code = static_cast<std::uint32_t>(CaughtKind::Unknown);
    }
    return record;
}

std::string unexpectedExceptionText(std::string_view name, const ExceptionRecord &record) {
    std::string text;
    appendHead(text, name);
    appendTail(text, record);
    return text;
}

// Uses the same head and tail as unexpectedExceptionText() and puts the window message and its two
// parameters between them.
std::string unexpectedWindowExceptionText(std::string_view name, const ExceptionRecord &record,
                                          std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam) {
    std::string text;
    appendHead(text, name);
    // The casts match the arguments to %llx, because the 64-bit types may be long rather than long
    // long on some platforms.
    appendf(text, "    message=0x%08x, wParam=0x%llx, lParam=0x%llx\n", message,
            static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
    appendTail(text, record);
    return text;
}

BoxResult reportUnexpectedException(std::string_view name, const ExceptionRecord &record) {
    return threadSink().warning(unexpectedExceptionText(name, record));
}

BoxResult reportUnexpectedWindowException(std::string_view name, const ExceptionRecord &record,
                                          std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam) {
    return threadSink().warning(
        unexpectedWindowExceptionText(name, record, message, wParam, lParam));
}

// Following the thread is a flag of its own, so that a null sink handed to the other constructor
// can mean that file exceptions are not shown.
ErrorReporter::ErrorReporter() : followsThread_(true), sink_(nullptr) {}

ErrorReporter::ErrorReporter(MessageSink *sink) : followsThread_(false), sink_(sink) {}

std::string fileExceptionText(const FileException &e, std::string_view prefix) {
    std::string text(prefix);
    text += "ﾌｧｲﾙ例外が発生しました。\n";
    text += fileCauseText(e.cause());
    return text;
}

bool ErrorReporter::reportFileException(const FileException &e, std::string_view prefix) {
    // The thread's sink is looked up for each report, so the message goes to the thread that
    // reports, not the one that built the object.
    MessageSink *sink = followsThread_ ? &threadSink() : sink_;
    if (sink)
        sink->warning(fileExceptionText(e, prefix));
    return true;
}

void ErrorReporter::showFatal(std::string_view text) {
    threadSink().fatal(text);
}

void ErrorReporter::showWarning(std::string_view text) {
    threadSink().warning(text);
}

ErrorReporter &errorReporter() {
    // Built on the first call, and only once even if threads arrive together. It follows the
    // thread, so one shared object serves them all.
    static ErrorReporter reporter;
    return reporter;
}

} // namespace morvane
