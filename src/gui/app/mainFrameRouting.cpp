#include "core/app/commandIds.h"
#include "core/base/appException.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuPrompts_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/base/toolModes.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/tools/layerToolState.h"
#include "gui/view/zarelView.h"

#include <QWheelEvent>

namespace morvane {

namespace {

// The items of a numbered list share the prompt of their first id.
struct PromptRange {
    int first;
    int last;
};
constexpr PromptRange kPromptRanges[] = {
    {cmd::kLoadToolLayout,
     cmd::kLoadToolLayout + cmd::kLoadToolLayoutCount - 1}, // saved layouts to load
    {cmd::kDeleteToolLayout,
     cmd::kDeleteToolLayout + cmd::kDeleteToolLayoutCount - 1}, // saved layouts to delete
    {cmd::kRecentNibSet, cmd::kRecentNibSet + cmd::kRecentNibSetCount - 1}, // recent pen-tip sets
    {cmd::kRecentBrushSet,
     cmd::kRecentBrushSet + cmd::kRecentBrushSetCount - 1},                    // recent brush sets
    {cmd::kRecentToneSet, cmd::kRecentToneSet + cmd::kRecentToneSetCount - 1}, // recent tone sets
    {cmd::kRecentPalette, cmd::kRecentPalette + cmd::kRecentPaletteCount - 1}, // recent palettes
};

} // namespace

int CMainFrame::showErrorCode(std::int32_t code) {
    messageBox(AppException::messageOf(code));
    return 1;
}

int CMainFrame::showErrorText(const std::string &text) {
    messageBox(text);
    return 1;
}

int CMainFrame::onViewReady() {
    const ToolPair trimming{Mode::kLayerTools, LayerSub::kTrim};
    const ToolPair tracker{Mode::kLayerTools, LayerSub::kRectTracker};
    int visited = 0;
    for (CZarelView *view : canvasViews()) {
        // Giving back a tool may leave these two; the views after that are left as they are.
        const ToolPair tool = modeMngr_.currentTool();
        if (tool != trimming && tool != tracker)
            break;
        // A tracker frame does not outlive the opening of a paper window: every view drops its
        // frame, and the tracker gives back the tool it replaced.
        LayerTools::hideTrackerFrame(*view);
        if (tool == tracker)
            LayerTools::giveBackTrackedTool(*view, true);
        ++visited;
    }
    return visited;
}

int CMainFrame::onFileChanged(CZarelDoc *doc) {
    // Queued from the view: compared before use, as the document may be gone meanwhile.
    CZarelView *active = activeView();
    if (doc == nullptr || active == nullptr || active->document() != doc)
        return 0;
    if (!doc->files().checkExternalChange() || !reopen_)
        return 0;
    return reopen_(*doc) ? 1 : 0;
}

int CMainFrame::menuPromptId(int id) {
    for (const PromptRange &r : kPromptRanges)
        if (id >= r.first && id <= r.last)
            return r.first;
    return id;
}

void CMainFrame::setMessageString(int id) {
    const QString text = menuPromptLine(menuPromptId(id));
    StatusPane &line = statusBar_->pane(kStatusPaneCount - 1);
    if (line.baseText != text) {
        line.baseText = text;
        statusBar_->update();
        hintTextId_ = -1;
    }
}

int CMainFrame::showMenuPrompt(int id, bool popup) {
    setMessageString(id < 8192 || popup ? kIdlePrompt : id);
    return 1;
}

bool CMainFrame::onFrameWheel(int delta) {
    if (CZarelView::settings().toolWheelFunc != 2)
        return false;
    // Towards the user makes the pen larger.
    emit penRadiusStepRequested(delta < 0 ? 1 : -1);
    return true;
}

void CMainFrame::wheelEvent(QWheelEvent *event) {
    if (onFrameWheel(event->angleDelta().y()))
        event->accept();
    else
        QMainWindow::wheelEvent(event);
}

} // namespace morvane
