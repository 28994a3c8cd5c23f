/*
 * Decides whether a path typed on an options page may be applied. The tests run from the broadest
 * to the narrowest, existence, then rights that can be read, then read access, then write access,
 * and the first that fails ends the check with its message and the field marked.
 */
#include "gui/dialogs/options/optPathCheck_p.h"

#include "core/base/messageSink.h"
#include "platform/accessCheck.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <filesystem>
#include <string>

namespace morvane {

void markField(QLineEdit *field) {
    if (field == nullptr)
        return;
    field->setFocus();
    field->selectAll();
    QApplication::beep();
}

bool checkPathAccess(QWidget *page, QLineEdit *field, std::string_view path, bool writeRequired,
                     AccessCheck *access) {
    if (path.empty())
        return true;
    MessageSink &sink = threadSink();
    std::error_code error;
    // The overload with an error code does not throw; a lookup that fails gives false and so reads
    // as a missing file.
    if (!std::filesystem::exists(std::filesystem::path(std::string(path)), error)) {
        sink.warning("ファイルが見つかりません！\n", page);
        markField(field);
        return false;
    }
    // Declared outside the branch so that it outlives the pointer access may take to it.
    FileAccessCheck own;
    if (access == nullptr) {
        // The kernel answers for the effective user; the name only makes the checker ready.
        own.load();
        own.setUserName("-");
        access = &own;
    }
    std::uint32_t mask = 0;
    if (access->effectiveRights(path, 1, mask) < 1) {
        sink.warning("ファイル情報が読み取れません！\n", page);
        markField(field);
        return false;
    }
    // Compared with the full mask, since holding only some of the read bits is not enough.
    if ((mask & kGenericReadRights) != kGenericReadRights) {
        sink.warning("ファイルに読み取り権がありません！\n", page);
        markField(field);
        return false;
    }
    if ((mask & kGenericWriteRights) == kGenericWriteRights)
        return true;
    if (writeRequired) {
        sink.warning("ファイルに書き込み権がありません！\n", page);
        markField(field);
        return false;
    }
    const std::string question =
        "ファイルに書き込み権がありませんが、よろしいですか？\n    file=" + std::string(path) +
        "\n";
    // Only an explicit Ok passes; any other answer refuses the path like a failed test.
    if (sink.confirm(question, page, {}, BoxStyle::ConfirmWindow) == BoxResult::Ok)
        return true;
    markField(field);
    return false;
}

} // namespace morvane
