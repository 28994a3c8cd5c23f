// The can-edit-now test before a command and the refresh after it: what became unsaved, the
// composite and reduced preview images, the views and the tool windows, by flag word.
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/zarelDoc.h"

#include <algorithm>

namespace morvane {

namespace {

// The layer codes whose refresh redraws only when the command changed something visible,
// always redraws, or is left to the caller.
enum class LayerRefresh { IfVisible, Always, Caller };

LayerRefresh layerRefreshOf(std::int32_t code) {
    switch (code) {
    case kLayerMergeDown:
    case kLayerMergeClipGroup:
    case kLayerMergeAll:
    case kLayerMaskIntoPlane:
    case kLayerFromImage:
    case kLayerSplitByMask:
    case kLayerNewFromMask:
    case kLayerSplitOrCopyByMask:
    case kLayerRebuildPlanes:
    case kLayerDropPlanes:
    case kLayerFillPlane:
    case kLayerInvertPlane:
    case kLayerMerge:
    case kLayerTexture:
    case kLayerRemoveTexture:
    case kLayerBakeTexture:
        return LayerRefresh::Always;
    // Codes with no command.
    case 30:
    case 31:
    case 36:
    case 37:
    case 38:
    case 43:
    case 50:
    case 51:
        return LayerRefresh::Caller;
    default:
        return code >= 56 && code <= 63 ? LayerRefresh::Caller : LayerRefresh::IfVisible;
    }
}

} // namespace

bool CZarelDoc::checkEditable(std::uint32_t flags, std::int32_t *code) const {
    auto refuse = [code](std::int32_t c) {
        if (code != nullptr)
            *code = c;
        return false;
    };
    if (player_.playing)
        return refuse(kRefusedPlaying);
    const DocFrame &f = frame();
    if (f.toolMode() == Mode::kLayerTools && f.toolSubMode() >= LayerSub::kKeyMoveLayer)
        return refuse(kRefusedMode);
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
    if ((flags & EditFlag::kNoSingleColour) != 0 && info.type == kLayerTypeSingleColor)
        return false;
    if ((flags & EditFlag::kDraws) == 0 || (flags & EditFlag::kSkipDrawChecks) != 0)
        return true;
    if (info.attrs.alphaProtect && info.attrs.colorProtect)
        return refuse(kRefusedProtected);
    return info.attrs.visible ? true : refuse(kRefusedHidden);
}

bool CZarelDoc::updateAfterCmd(std::int32_t code) {
    switch (layerRefreshOf(code)) {
    case LayerRefresh::IfVisible:
        updateLayerViews((*cmdMngr_.paperIF().updateFlags() & 1) == 0);
        return true;
    case LayerRefresh::Always:
        updateLayerViews(true);
        return true;
    case LayerRefresh::Caller:
        break;
    }
    return false;
}

void CZarelDoc::updateLayerViews(bool redraw) {
    addModifiedBits(kModifiedContent);
    if (redraw) {
        Box rect;
        if (!cmdMngr_.paperIF().changedRect(rect) || rect.isEmpty())
            rect = Box::fromSize(cmdMngr_.paperIF().paperSize());
        updateViews(rect, kDeferPreview | 0x1);
    }
    frame().refreshToolWindow(DocFrame::kPrevWnd, 0);
    frame().refreshToolWindow(DocFrame::kLayerWnd, 0);
}

bool CZarelDoc::updateAfterSelectionCmd(std::int32_t flag, std::int32_t code) {
    if (!isSelectionCode(code))
        return false;
    addModifiedBits(flag != 0 ? kModifiedMasks : kModifiedSelection);
    refreshViews(0x300003);
    frame().refreshToolWindow(DocFrame::kMaskWnd, 0);
    frame().clearStatusHint();
    return true;
}

bool CZarelDoc::updateAfterPaperCmd(std::int32_t code) {
    switch (code) {
    case kPaperNew:
    case kPaperFromBitmap:
    case kPaperLoad:
    case kPaperResolution:
    case kPaperSessionBegin:
    case kPaperRecordingEnd:
        return true;
    case kPaperCanvasSize:
    case kPaperResample:
    case kPaperTrim:
        reattachViews();
        updatePaperViews(false);
        return true;
    case kPaperColour:
    case kPaperCropAll:
    case kPaperColourToLayer:
    case kPaperVisibility:
    case kPaperReserved20:
    case kPaperReserved21:
    case kPaperLayerToSelection:
    case kPaperSelectionToLayer:
        updatePaperViews((*cmdMngr_.paperIF().updateFlags() & 1) == 0);
        return true;
    default:
        return false;
    }
}

void CZarelDoc::updatePaperViews(bool recompose) {
    addModifiedBits(kModifiedContent);
    if (recompose) {
        Paper *p = paper();
        Box rect = Box::fromSize(cmdMngr_.paperIF().paperSize());
        if (p != nullptr && p->composeRect(rect, nullptr)) {
            p->updatePreview(rect, true);
            notifyViews(rect, kDeferPreview);
        }
    }
    for (int window : {DocFrame::kPrevWnd, DocFrame::kLayerWnd, DocFrame::kMaskWnd,
                       DocFrame::kPenWnd, DocFrame::kOptWnd})
        frame().refreshToolWindow(window, 0);
}

bool CZarelDoc::updateAfterFillCmd(std::int32_t code) {
    (void)code;
    updateLayerViews((*cmdMngr_.paperIF().updateFlags() & 1) == 0);
    return true;
}

bool CZarelDoc::updateAfterFilterCmd(std::int32_t code, std::int32_t a, std::int32_t b) {
    (void)code;
    (void)a;
    (void)b;
    updateLayerViews(true);
    return true;
}

bool CZarelDoc::updateAfterPlayedCmd(std::uint16_t header, std::int32_t a, std::int32_t b) {
    const std::uint8_t group = headerGroup(header);
    const std::uint8_t code = headerCode(header);
    switch (group) {
    case kGroupPaper:
        return updateAfterPaperCmd(code);
    case kGroupLayer:
        return code <= 66 && updateAfterCmd(code);
    case kGroupSelection:
        return updateAfterSelectionCmd(0, code);
    case kGroupFill:
        return updateAfterFillCmd(code);
    case kGroupFilter:
        return updateAfterFilterCmd(code, a, b);
    default:
        return false;
    }
}

bool CZarelDoc::updateViews(const Box &rect, std::uint32_t flags) {
    Paper *p = paper();
    if (p == nullptr)
        return false;
    Box area = rect;
    if ((flags & kDisplayOnly) == 0) {
        if ((flags & kNoComposite) == 0) {
            const ComposeOverrides overrides = preview.overrides();
            const ComposeOverrides *with = (flags & kWithPreviewState) != 0 ? &overrides : nullptr;
            if (!p->composeRect(area, with))
                return false;
        }
        if ((flags & kNoPreview) == 0)
            p->updatePreview(area, (flags & kDeferPreview) != 0);
    }
    DocView *active = activeDocView();
    const bool allWhilePainting = (flags & kFromPainting) != 0 && settings().paintUpdateAllViews &&
                                  !frame().activeFrameMaximised();
    if ((flags & kOnlyActiveView) == 0 || allWhilePainting)
        return notifyViews(area, flags) > 0;
    return active != nullptr && active->onPaperChanged(area, flags);
}

std::int32_t CZarelDoc::notifyViews(const Box &rect, std::uint32_t flags) {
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

std::int32_t CZarelDoc::refreshViews(std::uint32_t flags) {
    std::int32_t count = 0;
    for (const ViewFaces &faces : views_) {
        DocView *view = faces.driven;
        ++count;
        if ((flags & kDisplayOnly) == 0) {
            if ((flags & 0x3) != 0)
                view->redrawNow(true, false, false);
            else
                view->invalidateView();
            view->updateStatusText();
            frame().refreshToolWindow(DocFrame::kPrevWnd, 0);
            frame().refreshToolWindow(DocFrame::kPenWnd, 0);
        }
        if ((flags & 0x100000) != 0) {
            view->chooseDoubleBuffer();
            view->invalidateView();
        }
        if ((flags & 0x200000) != 0) {
            frame().refreshToolWindow(DocFrame::kMaskWnd, 0);
            view->invalidateView();
        }
    }
    return count;
}

std::int32_t CZarelDoc::redrawTimerInterval(double refreshRate) {
    if (!(refreshRate > 4.0))
        return 33;
    return static_cast<std::int32_t>(2000.0 / refreshRate);
}

std::int32_t CZarelDoc::restartViewTimers() {
    for (const ViewFaces &view : views_)
        view.driven->restartTimer();
    return static_cast<std::int32_t>(views_.size());
}

std::int32_t CZarelDoc::reattachViews() {
    for (const ViewFaces &view : views_)
        view.driven->attachPaperImage(cmdMngr_.paperIF().paperSize());
    return static_cast<std::int32_t>(views_.size());
}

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
