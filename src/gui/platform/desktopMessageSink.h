#pragma once

#include "core/base/messageSink.h"

#include <functional>

namespace morvane {

// The application's sink on the desktop: boxes are QMessageBox dialogs, modal for the whole
// application, owned by the main window when the caller names no owner; a fatal report ends
// the event loop.
class DesktopMessageSink : public AppMessageSink {
public:
    using AppMessageSink::AppMessageSink;
    // Where boxes without an owner go (the main window once it exists).
    void setOwnerWindow(std::function<WindowHandle()> owner) { owner_ = std::move(owner); }
    WindowHandle ownerWindow() override { return owner_ ? owner_() : nullptr; }
    // An unattended run (a script player told to quit) has nobody to answer a box: its text
    // goes to standard error as the engine's default does, and nothing waits.
    void setUnattended(bool unattended) { unattended_ = unattended; }

protected:
    BoxResult showBox(std::string_view text, WindowHandle owner, std::string_view caption,
                      BoxStyle style) override;
    void requestQuit(int exitCode) override;

private:
    std::function<WindowHandle()> owner_;
    bool unattended_ = false;
};

} // namespace morvane
