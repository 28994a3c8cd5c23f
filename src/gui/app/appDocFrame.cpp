/*
 * Answers what documents ask of the main window by looking it up in frame_ at each call, so
 * nothing is cached here and a later change in the window shows in the next answer. Queries go
 * through the frame's objects, brush windows, material windows, gradients and mode manager.
 * Requests about one view act on the view passed in, while tool notices go to the active view.
 * Where a view, tool window manager or window may be absent, the null case is handled here, so
 * documents need not test for it first.
 */
#include "gui/app/appDocFrame_p.h"

#include "core/base/pathUtil.h"
#include "core/cmd/penRecords.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/materials/textureMaterial.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameBrushCommands_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/jpegOptDlg.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/tools/textInputWnd.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"

namespace morvane {

CZarelView *AppDocFrame::activeView() const {
    return frame_.activeView();
}

bool AppDocFrame::activeFrameMaximised() const {
    const CChildFrame *child = frame_.activeChildFrame();
    // With no child frame open the answer is false, the same as for a frame that is not maximised.
    return child != nullptr && child->isMaximized();
}

// Narrows inOut in place to the part of the paper the view shows, and returns what intersectBox
// reports. A null view sets no limit: the box stays as it was and the answer is true.
bool AppDocFrame::visiblePaperRect(CZarelView *view, Box &inOut) {
    if (view == nullptr)
        return true;
    return intersectBox(inOut, view->renderer.visiblePaperRect());
}

FrameSnapshot AppDocFrame::frameSnapshot() const {
    FrameSnapshot s;
    MaterialObject &tones = frame_.objects().paperTones();
    MaterialObject &patterns = frame_.materialWindows().patterns();
    // Being switched on is not enough: the tone must also be ready. The item is taken only under
    // the same test, so the flag and the item agree; the pattern follows the same rule.
    s.paperToneInUse = tones.isEnabled() && tones.isReady();
    s.paperTone = s.paperToneInUse ? tones.currentItem() : nullptr;
    s.patternInUse = patterns.isEnabled() && patterns.isReady();
    s.pattern = s.patternInUse ? patterns.currentItem() : nullptr;
    // A stroke is combined with the matiere tone while it is on, in the frame's scope.
    s.matiereTone = frame_.materialWindows().holders().activeMatiereTone();
    // Derived from the tone just fetched, the same test secondTextureOn makes, so the two answers
    // agree for the same window state.
    s.matiereToneInUse = s.matiereTone != nullptr;
    s.combineMode = static_cast<std::uint8_t>(frame_.brushWindows().combineMode());
    return s;
}

bool AppDocFrame::secondTextureOn() const {
    return frame_.materialWindows().holders().activeMatiereTone() != nullptr;
}

void AppDocFrame::closeFrameOf(CZarelView *view) {
    // The walk starts at the view itself and climbs its parents to the nearest child frame. A null
    // view, or one outside any child frame, closes nothing.
    for (QWidget *w = view; w != nullptr; w = w->parentWidget()) {
        if (auto *child = qobject_cast<CChildFrame *>(w)) {
            child->close();
            return;
        }
    }
}

void AppDocFrame::closeMainWindow() {
    // Queued, so the close runs from the event loop after the current handler has returned. A
    // direct call would start closing the window while the document code that asked for it is
    // still on the stack.
    QMetaObject::invokeMethod(&frame_, &QWidget::close, Qt::QueuedConnection);
}

void AppDocFrame::setFailedExit() {
    if (CZarelApp *app = CZarelApp::instance())
        app->setExitCode(CZarelApp::kFailedRun);
}

void AppDocFrame::focusMainFrame() {
    frame_.activateWindow();
}

// The path serves both ways: its file name and folder seed the dialog, and the chosen file
// replaces it. On cancel neither path nor filterIndex is touched.
bool AppDocFrame::saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                                 const std::string &title) {
    // The save dialog previews the file chosen to be overwritten, as the open dialog does.
    PrevFileMruDlg dlg(false, {}, filter, &frame_);
    const std::string name = getFileTitle(path);
    if (!name.empty())
        dlg.selectFile(QString::fromStdString(name));
    if (!title.empty())
        dlg.setWindowTitle(QString::fromStdString(title));
    const std::string folder = getFolder(path);
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    const QStringList filters = dlg.nameFilters();
    // filterIndex counts from 1, so 3 selects filters[2]. Zero or a number past the list leaves
    // the dialog's own choice of filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dlg.selectNameFilter(filters[filterIndex - 1]);
    std::string chosen;
    if (!execFileDialog(dlg, chosen))
        return false;
    path = chosen;
    // Back to counting from 1: the third filter is found at 2 and returned as 3. A filter not in
    // the list gives -1 from indexOf, hence 0, which the range test above ignores next time.
    filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

bool AppDocFrame::jpegOptionsDialog(JpegOptions &options) {
    JpegOptDlg dlg(&frame_);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    options = dlg.options();
    return true;
}

PenShapeCacheHolder *AppDocFrame::penShapeCache() const {
    return frame_.objects().penShapeCache();
}

PenRecordSource AppDocFrame::currentPen(PaperIF *paper) {
    return penRecordSourceOf(frame_.brushEnds().prepareStrokeBrush(paper));
}

void AppDocFrame::refreshToolWindow(int index, int argument) {
    // After a stroke the window waits for the idle pass, so the stroke's end is not held up.
    if (ToolWndMngr *mngr = frame_.objects().toolWndMngr())
        if (UICtrlWnd *w = mngr->window(index))
            w->refresh(argument != 0);
}

// Takes the same route as refreshToolWindow with kMaskWnd and an argument of 0.
void AppDocFrame::refreshMaskWindowNow() {
    if (ToolWndMngr *mngr = frame_.objects().toolWndMngr())
        if (UICtrlWnd *w = mngr->window(kMaskWnd))
            w->refresh(false);
}

bool AppDocFrame::fontInputOpen() const {
    return FontWnd::blocksCommands();
}

int AppDocFrame::toolMode() const {
    return frame_.modeMngr().currentMode();
}

std::int32_t AppDocFrame::toolOpacity() const {
    return frame_.brushWindows().toolOpacity();
}

int AppDocFrame::toolSubMode() const {
    return frame_.modeMngr().currentTool().sub;
}

void AppDocFrame::notifyTool(int code, int value) {
    // The notice is dropped when no view is active. The value travels unsigned, so -1 arrives as
    // 4294967295.
    if (CZarelView *view = frame_.activeView())
        view->callNotify(code, static_cast<std::uint32_t>(value), nullptr);
}

bool AppDocFrame::previewPartRect(Box &out) const {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    // A missing manager, window or part each passes null down to the single test below. An empty
    // rectangle counts as no preview too, and out is written only on success.
    UICtrlWnd *window = mngr != nullptr ? mngr->window(kPrevWnd) : nullptr;
    const UIPart *part = window != nullptr ? window->parts.part(PrevWnd::kPreviewPart) : nullptr;
    if (part == nullptr || part->rect().isEmpty())
        return false;
    out = part->rect();
    return true;
}

void AppDocFrame::clearStatusHint() {
    frame_.setHintPaneText(-1, {});
}

StrokeFilterParams AppDocFrame::strokeSetting() const {
    return frame_.brushWindows().commands().strokeSetting();
}

std::uint32_t AppDocFrame::foregroundColor() const {
    return frame_.colorSlots().foreground;
}

std::uint32_t AppDocFrame::backgroundColor() const {
    return frame_.colorSlots().background;
}

CmdGradient AppDocFrame::gradient() const {
    return frame_.gradients().commandGradient();
}

void AppDocFrame::applyGrid(CZarelView *view, const GridSettings &grid, bool shown) {
    if (view == nullptr)
        return;
    ViewGridGuides &g = view->gridGuides();
    // The grid is hidden before its settings change and comes back only when shown is true, so
    // passing false also switches off a grid that was visible.
    g.setGridShown(false);
    g.applyGridSettings(grid);
    if (shown)
        g.showGridWhenReady();
}

GuideHeader AppDocFrame::guideHeader(const CZarelView *view) const {
    if (view == nullptr)
        return {};
    // The cast is there to call gridGuides() on a view this override receives as const.
    return const_cast<CZarelView *>(view)->gridGuides().guideHeader();
}

bool AppDocFrame::applyGuides(CZarelView *view, const GuideHeader &header,
                              const std::vector<GuideLine> &lines) {
    // A null view counts as not applied, unlike in visiblePaperRect, where it gives true.
    return view != nullptr && view->gridGuides().applyGuideRecord(header, lines);
}

void AppDocFrame::setSelectionShown(CZarelView *view, bool shown) {
    if (view != nullptr)
        view->setSelectionShown(shown, true);
}

// The lines passed in are not used; the view only has its overlay refreshed.
void AppDocFrame::reprojectGuides(CZarelView *view, const std::vector<GuideLine> &) {
    if (view != nullptr)
        view->refreshOverlay(false, true);
}

} // namespace morvane
