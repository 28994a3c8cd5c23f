/*
 * Passes the brush-set window's requests on to the main frame, and turns the frame's brush-set
 * command ids into steps and slot picks in that window. makeWindow has to succeed before the
 * commands act, because it fills the window_ pointer they work through. runCommand asks
 * commandState first, so the two agree on which ids belong here.
 */
#include "gui/app/frameBrushSetCommands_p.h"

#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/mainFrame_p.h"

namespace morvane {

FrameBrushSet::FrameBrushSet(CMainFrame &frame, AppProfile &profile)
    : frame_(frame), profile_(profile) {}

std::unique_ptr<UICtrlWnd> FrameBrushSet::makeWindow(ToolWndFrame *tf, QWidget *parent,
                                                     const DockWndDefault &record) {
    auto w = std::make_unique<MtdListWnd>(*this);
    // window_ is set only after creation succeeds, so a failed attempt leaves the commands as they
    // were.
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    window_ = w.get();
    return w;
}

BrushEnds &FrameBrushSet::brushEnds() {
    return frame_.brushEnds();
}

PenMethodObj *FrameBrushSet::editedBrush() {
    MtdWnd *brush = frame_.brushWindows().brushWindow();
    return brush ? brush->editedBrush() : nullptr;
}

void FrameBrushSet::useBrushTool() {
    constexpr ToolPair kBrushTool{1, 0};
    ModeMngr &modes = frame_.modeMngr();
    // A brush tool that is already current is left alone, so no needless mode change is set off.
    if (!(modes.currentTool() == kBrushTool))
        modes.setModeValue(nullptr, kBrushTool, true, false);
}

void FrameBrushSet::toolBoxChanged() {
    if (ToolWnd *box = frame_.brushWindows().toolBox())
        box->refresh(false);
}

void FrameBrushSet::showStatus(const std::string &text) {
    frame_.setMessageText(QString::fromStdString(text));
}

// True means the id belongs here, even when there is no window to act on. Slot ids past the fifth
// are claimed but select nothing: kSlotFirst + 4 picks slot 4, while kSlotFirst + 5 fails the
// count test.
bool FrameBrushSet::runCommand(int id) {
    CommandState state;
    if (!commandState(id, state))
        return false;
    if (!state.enabled || !window_)
        return true;
    if (id == kNextBrush || id == kPreviousBrush)
        window_->stepBrush(id == kNextBrush ? 0 : 1);
    else if (id - kSlotFirst < kSlotCount)
        window_->selectSlot(id - kSlotFirst);
    return true;
}

bool FrameBrushSet::commandState(int id, CommandState &state) {
    if (id != kNextBrush && id != kPreviousBrush && (id < kSlotFirst || id > kSlotLast))
        return false;
    state = CommandState{};
    state.enabled = window_ != nullptr;
    return true;
}

} // namespace morvane
