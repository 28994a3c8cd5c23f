/*
 * Holds the gradient set behind the gradient window and turns its current entry into the form a
 * command carries. Colour changes come in through followColours(), which updates the set first and
 * the views after it. commandGradient() binds the frame's present colours itself, so it does not
 * rely on an earlier followColours().
 */
#include "gui/app/frameGradients_p.h"

#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/materials/gradEditDlg.h"
#include "gui/toolwnd/optWnd.h"

#include <vector>

namespace morvane {

FrameGradients::FrameGradients(CMainFrame &frame, AppProfile &profile)
    : frame_(frame), profile_(profile) {}

std::unique_ptr<UICtrlWnd> FrameGradients::makeWindow(ToolWndFrame *tf, QWidget *parent,
                                                      const DockWndDefault &record) {
    auto w = std::make_unique<GradListWnd>(*this);
    // On failure the half-made window dies with w and window_ keeps its former value; it is set
    // only once creation has succeeded.
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    window_ = w.get();
    return w;
}

CmdGradient commandGradientOf(const GradEntry &entry, const GradSettings &settings) {
    CmdGradient out;
    const GradObj &g = entry.gradient();
    if (g.isValid()) {
        // last() is the index of the last stop, not a count: with last() == 1 the buffer holds two
        // stops, the second written at offset kStopSize. An invalid gradient skips this and leaves
        // the command's stops as constructed.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(g.last() + 1) *
                                        CmdGradient::kStopSize);
        for (std::int32_t i = 0; i <= g.last(); ++i)
            g.stop(i).write(bytes.data() + static_cast<std::size_t>(i) * CmdGradient::kStopSize);
        out.setStops(bytes.data(), g.last() + 1);
    }
    out.ownSettings = true;
    out.type = settings.type;
    out.backAndForth = settings.map;
    out.repeatMethod = settings.rep;
    out.repeatCount = settings.repCount;
    return out;
}

bool FrameGradients::hasCurrent() const {
    return gradients_.current >= 0 && gradients_.current < gradients_.count();
}

CmdGradient FrameGradients::commandGradient() {
    // Binding comes before the entry is read, so that stops linked to the foreground or background
    // are written out with today's colours.
    gradients_.bindColors(foreground(), background());
    const GradEntry &entry = gradients_.currentEntry();
    const GradSettings &settings = gradients_.effectiveSettings(entry);
    return commandGradientOf(entry, settings);
}

void FrameGradients::followColours(std::uint32_t start, std::uint32_t end, bool withOpacity,
                                   std::uint32_t foreground, std::uint32_t background) {
    gradients_.fixedEntry().gradient().setTwoColors(start, end, withOpacity);
    gradients_.bindColors(foreground, background);
    if (window_)
        window_->refreshColorLinked();
    gradientChanged();
}

std::uint32_t FrameGradients::foreground() {
    return frame_.colorSlots().foreground;
}

std::uint32_t FrameGradients::background() {
    return frame_.colorSlots().background;
}

void FrameGradients::showStatus(const std::string &text) {
    frame_.setMessageText(QString::fromStdString(text));
}

void FrameGradients::gradientChanged() {
    FrameBrushWindows &windows = frame_.brushWindows();
    if (ToolWnd *box = windows.toolBox())
        box->refreshGradientButton();
    // The options window's two-colour density rows come and go with the current gradient.
    if (OptWnd *options = windows.options())
        options->gradientChanged();
}

bool FrameGradients::editGradient(QWidget *owner, GradEntry &entry) {
    GradEditDlg dlg(owner, entry, foreground(), background());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The dialog's entry is copied back only after OK, and even then the answer is whatever
    // assign() reports.
    return entry.assign(dlg.entry());
}

} // namespace morvane
