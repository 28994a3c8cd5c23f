#pragma once

#include "core/base/progressSink.h"

#include <memory>
#include <string>

namespace morvane {

// Opens the progress dialog that a long command shows while it runs. The desktop installs
// its dialog at start-up; without one (headless use, tests) commands run without progress.
class ProgressDialogs {
public:
    virtual ~ProgressDialogs() = default;
    // A dialog with the title, open until the sink is destroyed; none when it cannot open.
    virtual std::unique_ptr<ProgressSink> open(const std::string &title) = 0;
};

// The process-wide dialogs (none until installed).
ProgressDialogs *progressDialogs();
void setProgressDialogs(ProgressDialogs *dialogs);
// A dialog from the installed dialogs, or none.
std::unique_ptr<ProgressSink> openProgressDialog(const std::string &title);

} // namespace morvane
