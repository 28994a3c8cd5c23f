#pragma once

#include "gui/base/commandTarget.h"

#include <memory>

namespace morvane {

class CZarelDoc;
class FilterDialogs;
class LayerDialogs;
class PaperDialogs;
class PaperToneSet;
class SelectionDialogs;

// The commands a document answers: its own (close, save, undo and redo, the script commands),
// then those of the edit, paper, selection, mask, filter and layer menus, each group asked in
// turn. The document owns one set; they live and go with it.
class DocumentMenuCommands : public CommandTarget {
public:
    explicit DocumentMenuCommands(CZarelDoc &doc);
    ~DocumentMenuCommands() override;

    // False when the id is none of the document's commands.
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    struct Groups;
    std::unique_ptr<Groups> groups_;
};

// The dialogs the Layer menu opens; null restores the default, which cancels every dialog.
void setLayerDialogs(LayerDialogs *dialogs);
// The same for the Selection and mask menus' dialogs and the filter dialogs.
void setSelectionDialogs(SelectionDialogs *dialogs);
void setFilterDialogs(FilterDialogs *dialogs);
void setPaperDialogs(PaperDialogs *dialogs);
// The main frame's paper-tone set for the layer tone commands; null: none.
void setPaperToneSet(PaperToneSet *tones);

} // namespace morvane
