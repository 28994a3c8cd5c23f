/*
 * Counts refused resizes of locked tool windows, offers to lift the lock, and serves the menu
 * command that switches it. Both ways end in toggle(), which changes the profile's flag first and
 * then passes it to the windows' copies, if there are any.
 */
#include "gui/app/frameSizeLock_p.h"

#include "core/app/commandIds.h"
#include "core/base/messageSink.h"
#include "gui/app/idleDriver_p.h"
#include "gui/settings/appProfile.h"

namespace morvane {

int FrameSizeLock::refused(std::uintptr_t attempt) {
    const std::int32_t counted = counter_.attempt(attempt, tickCount());
    if (counted != 0)
        return counted;
    if (!profile_.lockResize)
        return -3;
    // Cleared before the question, so a user who keeps the lock is asked again only after a fresh
    // run of attempts.
    counter_.reset();
    if (threadSink().confirmWindow("ツールウインドウのサイズ変更ロックを解除しますか？", owner_) !=
        BoxResult::Ok)
        return -2;
    toggle();
    return 2;
}

bool FrameSizeLock::runCommand(int id) {
    if (id != cmd::kSizeLock)
        return false;
    toggle();
    return true;
}

bool FrameSizeLock::commandState(int id, CommandState &state) {
    if (id != cmd::kSizeLock)
        return false;
    state = CommandState{};
    state.checked = profile_.lockResize;
    return true;
}

void FrameSizeLock::toggle() {
    profile_.lockResize = !profile_.lockResize;
    if (copies_ != nullptr)
        copies_->setSizeLocked(profile_.lockResize);
}

} // namespace morvane
