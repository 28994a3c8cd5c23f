#pragma once

#include "gui/base/commandTarget.h"

#include <cstdint>
#include <optional>

namespace morvane {

class AppProfile;
class CMainFrame;
struct MemoryStatus;

// What the status bar's paper-size pane shows: the active paper's size, or the memory in use
// out of the physical or the virtual total. Its menu chooses; the idle passes keep the
// memory figures current.
class FrameMemoryPane final : public CommandTarget {
public:
    FrameMemoryPane(CMainFrame &frame, AppProfile &profile) : frame_(frame), profile_(profile) {}

    // The memory figures in memory modes: at most every 10 s, and every 30 s while the free
    // amount stays the same. True when written.
    bool show();

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    void write(const MemoryStatus &status);

    CMainFrame &frame_;
    AppProfile &profile_;
    // The last write: tick and free amount.
    std::optional<std::uint32_t> shownAt_;
    std::uint64_t shownFree_ = 0;
};

} // namespace morvane
