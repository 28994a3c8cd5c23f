// The document's own commands: closing, saving, undo and redo, the script commands.
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

// Routes command ids to member functions through one table shared by all documents. Running a
// command and querying its state both try this table first, then the document's menu commands. The
// table holds member pointers, so each call passes the document it acts on.
CommandTable<CZarelDoc> &CZarelDoc::commandTable() {
    using D = CZarelDoc;
    // Undo and redo share a handler and a rule, which can tell them apart only by the id passed
    // in.
    static CommandTable<CZarelDoc> table{
        {kIdFileClose, kIdFileClose, &D::OnFileClose},
        {kIdFileSave, kIdFileSave, &D::onFileSave, &D::fileSaveRule},
        {kIdFileSaveAs, kIdFileSaveAs, &D::onFileSaveAs},
        {kIdUndo, kIdUndo, &D::onUndoRedo, &D::undoRule},
        {kIdRedo, kIdRedo, &D::onUndoRedo, &D::undoRule},
        {kIdReleaseUndo, kIdReleaseUndo, &D::onReleaseUndo, &D::releaseUndoRule},
        {kIdWatercolorBleed, kIdWatercolorBleed, &D::onBleed, &D::bleedRule},
        {kIdDebug, kIdDebug, &D::onDebug, &D::disabledRule},
        {kIdPauseScript, kIdPauseScript, &D::onPauseScript, &D::pauseRule},
        {kIdStopRecording, kIdStopRecording, &D::onStopRecording, &D::recordingRule},
        {kIdSaveScript, kIdSaveScript, &D::onSaveScript, &D::recordingRule},
    };
    return table;
}

bool CZarelDoc::runCommand(int id) {
    return commandTable().run(*this, id) || documentMenuCommands().run(*this, id);
}

bool CZarelDoc::commandState(int id, CommandState &state) {
    // Keep the same order as runCommand, so that an id known to both tables gets its state and its
    // action from the same one.
    return commandTable().state(*this, id, state) || documentMenuCommands().state(*this, id, state);
}

void CZarelDoc::onDebug(int) {}

void CZarelDoc::disabledRule(int, CommandState &state) {
    state.enabled = false;
}

} // namespace morvane
