// Undo and redo of the document: the command manager steps its history (and the recording's
// end while it records) and reports what the step changed, which the document marks unsaved and
// shows as it does a command's change.
#include "core/base/messageSink.h"
#include "core/cmd/undoStack.h"
#include "gui/base/toolModes.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/zarelDoc.h"

#include <malloc.h>

#include <new>

namespace morvane {

std::uint32_t CZarelDoc::latestUndoSerial() {
    const auto &list = cmdMngr_.undoStack().undoList();
    return list.empty() ? 0 : static_cast<std::uint32_t>(list.front()->serial());
}

std::uint32_t CZarelDoc::newestUndoSerial() {
    return static_cast<std::uint32_t>(cmdMngr_.undoStack().lastSerial());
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
    // A step changes the paper as a command does: what it changed is unsaved, so closing after
    // an undo past a save still asks before the picture on screen is thrown away.
    takeChange();
    return true;
}

void CZarelDoc::releaseUndoMemory() {
    cmdMngr_.releaseUndo();
    malloc_trim(0);
}

} // namespace morvane
