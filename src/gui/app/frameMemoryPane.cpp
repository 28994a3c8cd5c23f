/*
 * Fills pane 2 of the status bar with memory figures and answers the menu commands that choose
 * what the pane shows. The mode is barInfoType in the profile: 0 leaves the pane to the active
 * view, 1 means physical and 2 virtual memory. Choosing a memory mode writes at once; later calls
 * of show() refresh the text, and shownAt_ and shownFree_, which write() records, tell them
 * whether a new write is due.
 */
#include "gui/app/frameMemoryPane_p.h"

#include "core/app/commandIds.h"
#include "gui/app/idleDriver_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/settings/appProfile.h"
#include "gui/view/zarelView.h"
#include "platform/memoryStatus.h"

namespace morvane {

bool FrameMemoryPane::runCommand(int id) {
    if (id < cmd::kShowPaperSize || id > cmd::kShowVirtualMemory)
        return false;
    // The mode is the id's distance from kShowPaperSize, so the order of the command ids must
    // match the values that write() and show() test.
    profile_.barInfoType = id - cmd::kShowPaperSize;
    CZarelView::settings().barInfoType = profile_.barInfoType;
    shownAt_.reset();
    if (profile_.barInfoType == 0) {
        if (CZarelView *view = frame_.activeView())
            view->updateStatusText();
        else
            frame_.setStatusText(2, {});
    } else {
        MemoryStatus status;
        queryMemoryStatus(status);
        write(status);
    }
    return true;
}

bool FrameMemoryPane::commandState(int id, CommandState &state) {
    if (id < cmd::kShowPaperSize || id > cmd::kShowVirtualMemory)
        return false;
    state = CommandState{};
    state.checked = profile_.barInfoType == id - cmd::kShowPaperSize;
    return true;
}

void FrameMemoryPane::write(const MemoryStatus &status) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    const bool physical = profile_.barInfoType == 1;
    const std::uint64_t total = physical ? status.totalPhys : status.totalVirtual;
    const std::uint64_t free = physical ? status.availPhys : status.availVirtual;
    frame_.setStatusText(2, QString::asprintf(physical ? "Mem %d/%dMB" : "VMem %d/%dMB",
                                              static_cast<int>((total - free) / kMiB),
                                              static_cast<int>(total / kMiB)));
    shownAt_ = tickCount();
    shownFree_ = free;
}

bool FrameMemoryPane::show() {
    if (profile_.barInfoType != 1 && profile_.barInfoType != 2)
        return false;
    std::uint32_t since = 0;
    if (shownAt_) {
        // Unsigned 32-bit subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x100 gives 0x200, or 512 ms.
        since = tickCount() - *shownAt_;
        if (since < 10'000)
            return false;
    }
    MemoryStatus status;
    queryMemoryStatus(status);
    const std::uint64_t free = profile_.barInfoType == 1 ? status.availPhys : status.availVirtual;
    if (shownAt_ && free == shownFree_ && since < 30'000)
        return false;
    write(status);
    return true;
}

} // namespace morvane
