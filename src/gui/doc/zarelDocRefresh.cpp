// The can-edit-now test before a command and the refresh after it: what the engine reports a
// command, undo, redo or replayed command changed becomes unsaved, and the composite and
// reduced preview images, the views, the guides and the tool windows that show it are
// brought up to date.
#include "core/cmd/changeReport.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/guideTransform_p.h"
#include "gui/doc/zarelDoc.h"

#include <algorithm>

namespace morvane {

// The tests run in a fixed order and the first that fails gives the code: while playing in print
// preview, the caller gets kRefusedPlaying. On success code is not written.
bool CZarelDoc::checkEditable(std::uint32_t flags, std::int32_t *code) const {
    auto refuse = [code](std::int32_t c) {
        if (code != nullptr)
            *code = c;
        return false;
    };
    if (player_.playing)
        return refuse(kRefusedPlaying);
    const DocFrame &f = frame();
    // The comparison relies on the order of the sub-modes: kKeyMoveLayer and all values after it
    // refuse, the ones before it pass.
    if (f.toolMode() == Mode::kLayerTools && f.toolSubMode() >= LayerSub::kKeyMoveLayer)
        return refuse(kRefusedMode);
    // The empty test must come first, since front() may not be called on an empty list.
    if (views_.empty() || f.inPrintPreview(views_.front().canvas))
        return refuse(kRefusedPrintPreview);
    if (f.fontInputOpen())
        return refuse(kRefusedFontInput);
    LayerInfo info;
    PaperIF &manager = const_cast<DocCmdMngr &>(cmdMngr_).paperIF();
    if (!manager.isValid() || !manager.layerInfo(manager.activeLayer(), info))
        return refuse(kRefusedNoLayer);
    if (info.isFolder && (flags & EditFlag::kFolderOk) == 0)
        return refuse(kRefusedFolder);
    // This refusal alone writes no code, so callers must go by the returned value and not by a
    // changed code.
    if ((flags & EditFlag::kNoSingleColour) != 0 && info.type == kLayerTypeSingleColor)
        return false;
    // The protection and visibility tests concern drawing only; a command without kDraws, or with
    // kSkipDrawChecks, passes on a hidden or protected layer.
    if ((flags & EditFlag::kDraws) == 0 || (flags & EditFlag::kSkipDrawChecks) != 0)
        return true;
    // Only both protections together refuse. With just one of them set the command may go on.
    if (info.attrs.alphaProtect && info.attrs.colorProtect)
        return refuse(kRefusedProtected);
    return info.attrs.visible ? true : refuse(kRefusedHidden);
}

// Translates the report into modified bits. Bits are only added here, so a change that needs no
// saving leaves earlier unsaved work marked.
void CZarelDoc::markUnsaved(const ChangeReport &change) {
    using R = ChangeReport;
    std::uint32_t bits = 0;
    // The resolution shows nowhere but is saved with the paper, so a change of it alone is
    // unsaved work too.
    if (change.has(R::kLayerPixels | R::kLayerList | R::kLayerAttributes | R::kPaperColour |
                   R::kPaperSize | R::kResolution))
        bits |= kModifiedContent;
    // Mask 0 is the selection, which has a bit of its own; pixels of another mask count as mask
    // work.
    if (change.has(R::kMaskPixels))
        bits |= change.mask == 0 ? kModifiedSelection : kModifiedMasks;
    if (change.has(R::kMaskList))
        bits |= kModifiedMasks;
    if (bits != 0)
        addModifiedBits(bits);
}

void CZarelDoc::showChange(const ChangeReport &change) {
    using R = ChangeReport;
    // A painted change has its own route, which ends the stroke's preview and refreshes the
    // windows itself, so nothing below may run for it as well.
    if (change.painted) {
        showPaintedChange(change);
        return;
    }
    // The views: bound anew to a paper of another size, else redrawn where the picture
    // changed (a small area at once, the whole paper at the next paint), and their selection
    // outline drawn anew after a mask changed.
    const bool masks = change.has(R::kMaskPixels | R::kMaskList);
    // After a size change the views are bound anew instead of being sent an area.
    if (change.has(R::kPaperSize)) {
        reattachViews();
    } else {
        if (change.picture == R::Picture::Area)
            updateViews(change.rect, kDeferPreview | kPaintNow);
        else if (change.picture == R::Picture::Whole)
            updateViews(Box::fromSize(cmdMngr_.paperIF().paperSize()), kDeferPreview | kRedraw);
        if (masks)
            refreshViews(kMaskRefresh);
    }
    // Guides follow the paper only when the command reports a move; the matrix is built from that
    // report, so undo and redo need no separate handling here.
    if (change.move && !guides.empty())
        moveGuides(guideMatrix(*change.move).data());
    // A layer that came back or became current shows in the layer window.
    if (change.has(R::kLayerList | R::kCurrentLayer))
        cmdMngr_.paperIF().expandToLayer(cmdMngr_.paperIF().activeLayer());
    DocFrame &f = frame();
    // A whole-paper change refreshes every document window; otherwise each window is refreshed
    // only for the kinds of change it shows.
    if (change.has(R::kWholePaper)) {
        for (int window : DocFrame::kDocumentWindows)
            f.refreshToolWindow(window, 0);
    } else {
        if (change.picture != R::Picture::Unchanged)
            f.refreshToolWindow(DocFrame::kPrevWnd, 0);
        if (change.has(R::kLayerPixels | R::kLayerList | R::kCurrentLayer | R::kLayerAttributes))
            f.refreshToolWindow(DocFrame::kLayerWnd, 0);
        if (masks)
            f.refreshToolWindow(DocFrame::kMaskWnd, 0);
    }
    if (masks)
        f.clearStatusHint();
}

// The unsaved bits are set before the refresh, so they are already in place when views and windows
// are brought up to date.
void CZarelDoc::takeChange() {
    const ChangeReport &change = cmdMngr_.lastChange();
    markUnsaved(change);
    showChange(change);
}

// Works in three steps: composite, reduced preview, views. kDisplayOnly skips the first two,
// kNoComposite and kNoPreview one each. The result is false without a paper, when composing fails,
// or when no addressed view accepts the area.
bool CZarelDoc::updateViews(const Box &rect, std::uint32_t flags) {
    Paper *p = paper();
    if (p == nullptr)
        return false;
    Box area = rect;
    if ((flags & kDisplayOnly) == 0) {
        if ((flags & kNoComposite) == 0) {
            const ComposeOverrides overrides = preview.overrides();
            // Without kWithPreviewState the paper is composed as it really is, even while a
            // preview is set.
            const ComposeOverrides *with = (flags & kWithPreviewState) != 0 ? &overrides : nullptr;
            if (!p->composeRect(area, with))
                return false;
        }
        if ((flags & kNoPreview) == 0)
            p->updatePreview(area, (flags & kDeferPreview) != 0);
    }
    DocView *active = activeDocView();
    // While painting, the user's setting can widen a redraw meant for the active view to all
    // views, but not when the active frame is maximised.
    const bool allWhilePainting = (flags & kFromPainting) != 0 && settings().paintUpdateAllViews &&
                                  !frame().activeFrameMaximised();
    if ((flags & kOnlyActiveView) == 0 || allWhilePainting)
        return notifyViews(area, flags) > 0;
    return active != nullptr && active->onPaperChanged(area, flags);
}

std::int32_t CZarelDoc::notifyViews(const Box &rect, std::uint32_t flags) {
    // A null here matches no view, so all are told; only kSkipActiveView leaves one out.
    const DocView *active = (flags & kSkipActiveView) != 0 ? activeDocView() : nullptr;
    std::int32_t accepted = 0;
    for (const ViewFaces &view : views_) {
        if (view.driven == active)
            continue;
        const Box copy = rect;
        if (view.driven->onPaperChanged(copy, flags))
            ++accepted;
    }
    return accepted;
}

// Unlike updateViews, this composes nothing: the views repaint from the image as it stands. The
// three flag groups act independently, and the count includes views for which no flag applied.
std::int32_t CZarelDoc::refreshViews(std::uint32_t flags) {
    std::int32_t count = 0;
    for (const ViewFaces &faces : views_) {
        DocView *view = faces.driven;
        ++count;
        if ((flags & kDisplayOnly) == 0) {
            if ((flags & (kRedraw | kPaintNow)) != 0)
                view->redrawNow(true, false, false);
            else
                view->invalidateView();
            view->updateStatusText();
            frame().refreshToolWindow(DocFrame::kPrevWnd, 0);
            frame().refreshToolWindow(DocFrame::kPenWnd, 0);
        }
        if ((flags & kChooseBuffers) != 0) {
            view->chooseDoubleBuffer();
            view->invalidateView();
        }
        if ((flags & kRedrawOutline) != 0) {
            frame().refreshToolWindow(DocFrame::kMaskWnd, 0);
            view->invalidateView();
        }
    }
    return count;
}

std::int32_t CZarelDoc::redrawTimerInterval(double refreshRate) {
    // Written as a negation so that a rate that is not a number also gets the default, along with
    // zero, negative and very low rates.
    if (!(refreshRate > 4.0))
        return 33;
    // Two refresh periods in milliseconds, rounded down: 60 Hz gives 33 and 144 Hz gives 13.
    return static_cast<std::int32_t>(2000.0 / refreshRate);
}

std::int32_t CZarelDoc::restartViewTimers() {
    for (const ViewFaces &view : views_)
        view.driven->restartTimer();
    return static_cast<std::int32_t>(views_.size());
}

// Reads the paper size afresh for each view, so the new paper must be in place before the call.
std::int32_t CZarelDoc::reattachViews() {
    for (const ViewFaces &view : views_)
        view.driven->attachPaperImage(cmdMngr_.paperIF().paperSize());
    return static_cast<std::int32_t>(views_.size());
}

// Projects the document's guides anew onto each canvas but the skipped one; null skips none, as
// when moveGuides has changed the guides for all views.
std::int32_t CZarelDoc::resetViewOverlays(const CZarelView *skip) {
    std::int32_t visited = 0;
    for (const ViewFaces &view : views_) {
        if (view.canvas == skip)
            continue;
        ++visited;
        frame().reprojectGuides(view.canvas, guides);
        view.driven->invalidateView();
    }
    return visited;
}

} // namespace morvane
