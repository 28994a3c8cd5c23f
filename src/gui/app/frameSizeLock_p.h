#pragma once

#include "gui/app/sizeLockCounter_p.h"
#include "gui/base/commandTarget.h"

#include <cstdint>

class QWidget;

namespace morvane {

class AppProfile;

// The tool windows' and docking bases' copies of the size lock, which make them refuse a
// change of their size (and report it to the frame).
class SizeLockCopies {
public:
    virtual ~SizeLockCopies() = default;
    virtual void setSizeLocked(bool locked) = 0;
};

// The lock on the tool windows' sizes: the Window menu's switch, and the offer to lift the
// lock when the user keeps trying to resize a window it holds.
class FrameSizeLock final : public CommandTarget {
public:
    // owner: the window the question belongs to.
    FrameSizeLock(AppProfile &profile, QWidget *owner) : profile_(profile), owner_(owner) {}

    // A tool window or docking base refused a resize under the size lock (one attempt per
    // drag): after four attempts within 10 s the user is offered to lift the lock. 1 while
    // counting, -1 after the clock went back, -3 when no lock is set, -2 when the user kept
    // it, 2 when it was lifted.
    int refused(std::uintptr_t attempt);
    void setCopies(SizeLockCopies *copies) { copies_ = copies; }

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    // The lock switched, the windows' copies with it.
    void toggle();

    AppProfile &profile_;
    QWidget *owner_;
    SizeLockCounter counter_;
    SizeLockCopies *copies_ = nullptr;
};

} // namespace morvane
