// Undo and redo of the document: the command manager steps its history (and the recording's
// end while it records); the document turns the result into refreshes of views, tool windows
// and guide lines.
#include "core/base/messageSink.h"
#include "core/cmd/undoRecord.h"
#include "core/cmd/undoStack.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/guideTransform_p.h"
#include "gui/doc/waitCursor.h"
#include "gui/doc/zarelDoc.h"

#include <malloc.h>

#include <new>

namespace morvane {

namespace {

// Request bits of an undo result.
constexpr std::uint32_t kRedrawRect = 0x1;
constexpr std::uint32_t kRedrawAll = 0x2 | 0x4;
constexpr std::uint32_t kPaperReplaced = 0x8;
constexpr std::uint32_t kPreviewChanged = 0x10;
constexpr std::uint32_t kLayersChanged = 0x20;
constexpr std::uint32_t kMasksChanged = 0x40;
constexpr std::uint32_t kBackBuffers = 0x80;
constexpr std::uint32_t kViewRebuild = 0x100000;

// Pixel undo records of the watercolour bleed.
constexpr std::uint8_t kBleedMarks[] = {1, 2};

} // namespace

std::uint32_t CZarelDoc::latestUndoSerial() {
    const auto &list = cmdMngr_.undoStack().undoList();
    return list.empty() ? 0 : static_cast<std::uint32_t>(list.front()->serial());
}

bool CZarelDoc::doUndo(bool undo) {
    const WaitCursor wait;
    try {
        return doUndoStep(undo);
    } catch (const std::bad_alloc &) {
        threadSink().error("メモリ例外が発生しました！ (5)\n");
    } catch (...) {
        threadSink().error("不正な例外が発生しました (8)\n");
    }
    threadSink().error("CZarelDoc::doUndo: アンドゥ処理中に例外が発生しました！\n");
    return false;
}

bool CZarelDoc::doUndoStep(bool undo) {
    UndoResult result;
    // A stopped recording neither limits nor follows the history: only a running one must
    // still hold the command being stepped over.
    const bool recordingEmpty = cmdMngr_.isRecording() && cmdMngr_.commandCount() == 0;
    const bool ok = !recordingEmpty && (undo ? cmdMngr_.undo(result) : cmdMngr_.redo(result));
    DocFrame &f = frame();
    if (!ok) {
        // A step that fails leaves the paper, the history and the recording as they were (the
        // command manager lets the history go itself when it cannot), so the history stays.
        threadSink().warning(undo ? "アンドゥの実行に失敗しました！\n"
                                  : "リドゥの実行に失敗しました！\n");
        updateViews(Box::fromSize(cmdMngr_.paperIF().paperSize()), 1);
        for (int window : {DocFrame::kPrevWnd, DocFrame::kLayerWnd, DocFrame::kMaskWnd,
                           DocFrame::kPenWnd, DocFrame::kOptWnd})
            f.refreshToolWindow(window, 0);
        return false;
    }
    std::vector<int> windows;
    if (result.flags & kPreviewChanged)
        windows.push_back(DocFrame::kPrevWnd);
    if (result.flags & kLayersChanged) {
        cmdMngr_.paperIF().expandToLayer(cmdMngr_.paperIF().activeLayer());
        windows.push_back(DocFrame::kLayerWnd);
    }
    if (result.flags & kMasksChanged)
        windows.push_back(DocFrame::kMaskWnd);
    const std::uint32_t viewFlags = (result.flags & kBackBuffers) ? kViewRebuild | 1 : 1;
    if (result.flags & kPaperReplaced) {
        for (const ViewFaces &view : views_)
            view.driven->attachPaperImage(cmdMngr_.paperIF().paperSize());
    } else if (result.flags & (kRedrawRect | kRedrawAll)) {
        if (result.flags & kRedrawAll)
            updateViews(Box::fromSize(cmdMngr_.paperIF().paperSize()), viewFlags);
        else
            updateViews(result.rect, viewFlags | 0x2);
    } else if (result.flags & kBackBuffers) {
        updateViews(Box{0, 0, 10, 10}, viewFlags | kDisplayOnly);
    }
    double matrix[6];
    if ((result.flags & kPaperReplaced) && !guides.empty() && result.record != nullptr &&
        result.record->getTransform(1, matrix)) {
        float m[6];
        for (int i = 0; i < 6; ++i)
            m[i] = static_cast<float>(matrix[i]);
        float inverse[6];
        if (!undo)
            moveGuides(m);
        else if (invertAffine(m, inverse))
            moveGuides(inverse);
    }
    for (int window : windows)
        f.refreshToolWindow(window, 0);
    return true;
}

void CZarelDoc::onUndoRedo(int id) {
    const bool undo = id == kIdUndo;
    if (doUndo(undo))
        frame().notifyTool(4, undo ? 1 : 0);
}

void CZarelDoc::undoRule(int id, CommandState &state) {
    const bool undo = id == kIdUndo;
    const DocFrame &f = frame();
    const UndoStack &history = cmdMngr_.undoStack();
    bool modeOk =
        !(f.toolMode() == Mode::kLayerTools && f.toolSubMode() >= LayerSub::kKeyMoveLayer);
    // Inside the selected-layer transform only the steps made since it began can be undone.
    if (!modeOk && f.toolSubMode() == LayerSub::kTransform && transformUndoMark != -1) {
        const std::uint32_t mark = static_cast<std::uint32_t>(transformUndoMark);
        modeOk = undo ? latestUndoSerial() > mark : latestUndoSerial() >= mark;
    }
    state.enabled = !player_.playing && modeOk && history.isEnabled() &&
                    !(undo ? history.undoList().empty() : history.redoList().empty());
}

void CZarelDoc::releaseUndoMemory() {
    cmdMngr_.releaseUndo();
    malloc_trim(0);
}

void CZarelDoc::onReleaseUndo(int) {
    releaseUndoMemory();
}

void CZarelDoc::releaseUndoRule(int, CommandState &state) {
    const UndoStack &history = cmdMngr_.undoStack();
    state.enabled = checkEditable(EditFlag::kFolderOk) && history.isEnabled() &&
                    (!history.undoList().empty() || !history.redoList().empty());
}

void CZarelDoc::onBleed(int) {
    cmdWatercolorBleed(cmdMngr_.paperIF().activeLayer());
}

void CZarelDoc::bleedRule(int, CommandState &state) {
    bool pending = false;
    for (std::uint8_t mark : kBleedMarks)
        pending = pending || cmdMngr_.undoStack().findPixelRecord(UndoStack::kRedoList, mark) >= 0;
    state.enabled = cmdMngr_.paperIF().isValid() &&
                    cmdMngr_.paperIF().bleedLayer() == cmdMngr_.paperIF().activeLayer() &&
                    !pending && checkEditable(EditFlag::kDraws);
}

} // namespace morvane
