// Undo and redo of the document: the command manager steps its history (and the recording's
// end while it records) and reports what the step changed, which the document shows as it
// shows a command's change.
#include "core/base/messageSink.h"
#include "core/cmd/undoStack.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/waitCursor.h"
#include "gui/doc/zarelDoc.h"

#include <malloc.h>

#include <new>

namespace morvane {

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
    // A stopped recording neither limits nor follows the history: only a running one must
    // still hold the command being stepped over.
    const bool recordingEmpty = cmdMngr_.isRecording() && cmdMngr_.commandCount() == 0;
    const bool ok = !recordingEmpty && (undo ? cmdMngr_.undo() : cmdMngr_.redo());
    if (!ok) {
        // A step that fails leaves the paper, the history and the recording as they were (the
        // command manager lets the history go itself when it cannot), so the history stays.
        threadSink().warning(undo ? "アンドゥの実行に失敗しました！\n"
                                  : "リドゥの実行に失敗しました！\n");
        updateViews(Box::fromSize(cmdMngr_.paperIF().paperSize()), kRedraw);
        for (int window : DocFrame::kDocumentWindows)
            frame().refreshToolWindow(window, 0);
        return false;
    }
    showChange(cmdMngr_.lastChange());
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
    state.enabled = cmdMngr_.paperIF().isValid() &&
                    cmdMngr_.paperIF().bleedLayer() == cmdMngr_.paperIF().activeLayer() &&
                    !cmdMngr_.strokeAwaitsRedo() && checkEditable(EditFlag::kDraws);
}

} // namespace morvane
