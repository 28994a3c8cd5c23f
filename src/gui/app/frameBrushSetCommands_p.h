#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"
#include "gui/materials/mtdListWnd.h"

#include <QPointer>

#include <memory>

namespace morvane {

class CMainFrame;
class ToolWndFrame;
struct DockWndDefault;

// The frame's side of the brush-set window: it makes the window (the tool-window manager owns
// it), gives it the brushes, the settings, the brush window and the tool, and runs the frame's
// brush-set keys: the next and previous brush and the five brush slots.
class FrameBrushSet : public BrushSetHost, public CommandTarget {
public:
    static constexpr int kNextBrush = cmd::kNextBrush;
    static constexpr int kPreviousBrush = cmd::kPreviousBrush;
    static constexpr int kSlotFirst = cmd::kSelectBrush1;
    static constexpr int kSlotLast = cmd::kSelectBrush8; // slots 5 to 7 have no brush place
    static constexpr int kSlotCount = 5;

    FrameBrushSet(CMainFrame &frame, AppProfile &profile);

    std::unique_ptr<UICtrlWnd> makeWindow(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    MtdListWnd *window() const { return window_; }

    // BrushSetHost
    BrushEnds &brushEnds() override;
    AppProfile &profile() override { return profile_; }
    PenMethodObj *editedBrush() override;
    void useBrushTool() override;
    void toolBoxChanged() override;
    void showStatus(const std::string &text) override;

    // CommandTarget
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    CMainFrame &frame_;
    AppProfile &profile_;
    QPointer<MtdListWnd> window_;
};

} // namespace morvane
