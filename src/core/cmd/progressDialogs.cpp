/*
 * Keeps one atomic, non-owning pointer to the installed dialogs and opens through it.
 */
#include "core/cmd/progressDialogs.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<ProgressDialogs *> installedDialogs{nullptr};
} // namespace

ProgressDialogs *progressDialogs() {
    return installedDialogs.load();
}

void setProgressDialogs(ProgressDialogs *dialogs) {
    installedDialogs.store(dialogs);
}

std::unique_ptr<ProgressSink> openProgressDialog(const std::string &title) {
    // Read once, so the test and the call see the same dialogs.
    ProgressDialogs *dialogs = progressDialogs();
    return dialogs ? dialogs->open(title) : nullptr;
}

} // namespace morvane
