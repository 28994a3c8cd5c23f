/*
 * Connects the document's command ids to their handlers and to the rules that enable them. Running
 * a command and asking for its state go through the same static table, and a row pairs a handler
 * with its rule; closing is the one entry without a rule. The handlers pass the work on to the
 * document, its file object, its script player or the main frame. The rules read those objects
 * afresh at each query, so no enabled state is kept here that could go stale.
 */
#include "gui/doc/documentCommands_p.h"

#include "core/cmd/undoStack.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

const CommandTable<DocumentCommands> &DocumentCommands::commandTable() {
    using D = DocumentCommands;
    using Doc = CZarelDoc;
    // A row holds the first and last id it answers, then the handler and the rule. Undo and redo
    // share both functions, which tell the two apart by the id they receive.
    static const CommandTable<DocumentCommands> table{
        {Doc::kIdFileClose, Doc::kIdFileClose, &D::onFileClose},
        {Doc::kIdFileSave, Doc::kIdFileSave, &D::onFileSave, &D::fileSaveRule},
        {Doc::kIdFileSaveAs, Doc::kIdFileSaveAs, &D::onFileSaveAs, &D::notPlayingRule},
        {Doc::kIdUndo, Doc::kIdUndo, &D::onUndoRedo, &D::undoRule},
        {Doc::kIdRedo, Doc::kIdRedo, &D::onUndoRedo, &D::undoRule},
        {Doc::kIdReleaseUndo, Doc::kIdReleaseUndo, &D::onReleaseUndo, &D::releaseUndoRule},
        {Doc::kIdWatercolorBleed, Doc::kIdWatercolorBleed, &D::onBleed, &D::bleedRule},
        {Doc::kIdDebug, Doc::kIdDebug, &D::onDebug, &D::disabledRule},
        {Doc::kIdPauseScript, Doc::kIdPauseScript, &D::onPauseScript, &D::pauseRule},
        {Doc::kIdStopRecording, Doc::kIdStopRecording, &D::onStopRecording, &D::recordingRule},
        {Doc::kIdSaveScript, Doc::kIdSaveScript, &D::onSaveScript, &D::recordingRule},
    };
    return table;
}

bool DocumentCommands::runCommand(int id) {
    return commandTable().run(*this, id);
}

bool DocumentCommands::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state);
}

void DocumentCommands::onFileClose(int) {
    if (CZarelView *view = doc_.getActiveView())
        CZarelDoc::frame().closeFrameOf(view);
}

void DocumentCommands::onFileSave(int) {
    doc_.files().DoSave(doc_.pathName(), true);
}

void DocumentCommands::fileSaveRule(int, CommandState &state) {
    // A paper never saved goes to Save As, as the class library's save does with no path.
    const std::string &path = doc_.pathName();
    // With a path, the file must still exist on disk and the document must have modified bits set.
    // With an empty path neither is asked, so a new paper can be saved before its first change.
    state.enabled = !doc_.isPlaying() &&
                    (path.empty() || (DocFileIO::fileExists(path) && doc_.getModifiedBits() != 0));
}

void DocumentCommands::onFileSaveAs(int) {
    doc_.files().DoSave({}, true);
}

void DocumentCommands::notPlayingRule(int, CommandState &state) {
    state.enabled = !doc_.isPlaying();
}

void DocumentCommands::onUndoRedo(int id) {
    const bool undo = id == CZarelDoc::kIdUndo;
    // The tool hears of the step only when doUndo reports success; the second argument is 1 for
    // undo and 0 for redo.
    if (doc_.doUndo(undo))
        CZarelDoc::frame().notifyTool(4, undo ? 1 : 0);
}

void DocumentCommands::undoRule(int id, CommandState &state) {
    const bool undo = id == CZarelDoc::kIdUndo;
    const DocFrame &f = CZarelDoc::frame();
    const UndoStack &history = doc_.docCmdMngr().undoStack();
    // In the layer tools, sub-modes from kKeyMoveLayer upward refuse undo and redo at first; the
    // transform test below can lift that refusal.
    bool modeOk =
        !(f.toolMode() == Mode::kLayerTools && f.toolSubMode() >= LayerSub::kKeyMoveLayer);
    // Inside the selected-layer transform only the steps made since it began can be undone,
    // and only those can be redone: a record undone before the tool began is not offered.
    if (!modeOk && f.toolSubMode() == LayerSub::kTransform && doc_.transformUndoMark != -1) {
        // The mark is compared unsigned, so -1, which means no mark, is ruled out before the cast.
        // With a mark of 12, a record with serial 12 is refused and one with serial 13 is
        // accepted.
        const std::uint32_t mark = static_cast<std::uint32_t>(doc_.transformUndoMark);
        // A null record leaves modeOk false, so the command stays disabled when there is no step
        // to take.
        const UndoRecord *next = history.peek(undo ? 0 : 1);
        modeOk = next != nullptr && static_cast<std::uint32_t>(next->serial()) > mark;
    }
    // The lists are tested here as well because outside the transform no record has been looked
    // up.
    state.enabled = !doc_.isPlaying() && modeOk && history.isEnabled() &&
                    !(undo ? history.undoList().empty() : history.redoList().empty());
}

void DocumentCommands::onReleaseUndo(int) {
    doc_.releaseUndoMemory();
}

void DocumentCommands::releaseUndoRule(int, CommandState &state) {
    const UndoStack &history = doc_.docCmdMngr().undoStack();
    // Either list is enough: after undoing everything the undo list is empty, but the redo list
    // still holds memory to release.
    state.enabled = doc_.checkEditable(EditFlag::kFolderOk) && history.isEnabled() &&
                    (!history.undoList().empty() || !history.redoList().empty());
}

void DocumentCommands::onBleed(int) {
    doc_.cmdWatercolorBleed(doc_.paperIF().activeLayer());
}

void DocumentCommands::bleedRule(int, CommandState &state) {
    PaperIF &paper = doc_.paperIF();
    // Validity comes first so that an invalid paper is not asked for its layers. The bleed is
    // offered while the active layer is the one it belongs to.
    state.enabled = paper.isValid() && paper.bleedLayer() == paper.activeLayer() &&
                    !doc_.docCmdMngr().strokeAwaitsRedo() && doc_.checkEditable(EditFlag::kDraws);
}

void DocumentCommands::onDebug(int) {}

void DocumentCommands::disabledRule(int, CommandState &state) {
    state.enabled = false;
}

void DocumentCommands::onPauseScript(int) {
    CmdPlayer &player = doc_.player();
    // The state can change between the menu's query and the command, so playing is tested again;
    // without a running script the pause flag is left alone.
    if (player.playing) {
        player.paused = !player.paused;
        doc_.refreshTitle();
    }
}

void DocumentCommands::pauseRule(int, CommandState &state) {
    const CmdPlayer &player = doc_.player();
    state.enabled = player.playing;
    // Playing is part of the test so that a pause flag still set when no script runs shows no
    // check mark.
    state.checked = player.playing && player.paused;
}

void DocumentCommands::onStopRecording(int) {
    doc_.stopRecordingCommand();
}

void DocumentCommands::onSaveScript(int) {
    doc_.saveScriptCommand();
}

void DocumentCommands::recordingRule(int, CommandState &state) {
    state.enabled = doc_.docCmdMngr().isRecording() && !doc_.isPlaying();
}

} // namespace morvane
