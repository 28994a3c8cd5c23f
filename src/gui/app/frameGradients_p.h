#pragma once

#include "core/cmd/cmdGradient.h"
#include "core/materials/gradList.h"
#include "gui/materials/gradListWnd.h"

#include <QPointer>

#include <memory>

namespace morvane {

class CMainFrame;
class ToolWndFrame;
struct DockWndDefault;

// The frame's gradient set and its window: the window is made here (the tool-window manager
// owns it) and the gradient tool takes the current gradient from here.
class FrameGradients : public GradListHost {
public:
    FrameGradients(CMainFrame &frame, AppProfile &profile);

    std::unique_ptr<UICtrlWnd> makeWindow(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    GradListWnd *window() const { return window_; }

    // The list's current index lies inside it (else the gradient tool uses the fixed
    // two-colour gradient).
    bool hasCurrent() const;
    // The current gradient as a command carries it, with its effective settings.
    CmdGradient commandGradient();

    // The colours or the two-colour gradient's settings changed: the fixed gradient runs from
    // start to end (fourth byte: opacity, used when withOpacity is set), the stops bound to the
    // colours take them, and the gradient window and the tool box's gradient button show it.
    void followColours(std::uint32_t start, std::uint32_t end, bool withOpacity,
                       std::uint32_t foreground, std::uint32_t background);

    // GradListHost
    GradList &gradients() override { return gradients_; }
    AppProfile &profile() override { return profile_; }
    std::uint32_t foreground() override;
    std::uint32_t background() override;
    void showStatus(const std::string &text) override;
    void gradientChanged() override;
    bool editGradient(QWidget *owner, GradEntry &entry) override;

private:
    CMainFrame &frame_;
    AppProfile &profile_;
    GradList gradients_;
    QPointer<GradListWnd> window_;
};

// The stops and settings of an entry as a command carries them.
CmdGradient commandGradientOf(const GradEntry &entry, const GradSettings &settings);

} // namespace morvane
