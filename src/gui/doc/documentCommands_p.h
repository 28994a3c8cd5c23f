#pragma once

#include "gui/base/commandTarget.h"

namespace morvane {

class CZarelDoc;

// The document's own commands: closing and saving, undo and redo, the release of the undo
// memory, the watercolour bleed, the script commands and the disabled debug entry.
class DocumentCommands : public CommandTarget {
public:
    explicit DocumentCommands(CZarelDoc &doc) : doc_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    static const CommandTable<DocumentCommands> &commandTable();
    void onFileClose(int id);
    void onFileSave(int id);
    void fileSaveRule(int id, CommandState &state);
    void onFileSaveAs(int id);
    void notPlayingRule(int id, CommandState &state);
    void onUndoRedo(int id);
    void undoRule(int id, CommandState &state);
    void onReleaseUndo(int id);
    void releaseUndoRule(int id, CommandState &state);
    void onBleed(int id);
    void bleedRule(int id, CommandState &state);
    void onDebug(int id);
    void disabledRule(int id, CommandState &state);
    void onPauseScript(int id);
    void pauseRule(int id, CommandState &state);
    void onStopRecording(int id);
    void onSaveScript(int id);
    void recordingRule(int id, CommandState &state);

    CZarelDoc &doc_;
};

} // namespace morvane
