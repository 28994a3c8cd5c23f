#pragma once

#include "gui/base/commandTarget.h"

namespace morvane {

class CZarelDoc;
class FilterDialogs;
class LayerDialogs;
class PaperDialogs;
class PaperToneSet;
class SelectionDialogs;

// The document's menu commands (edit, paper, selection, mask, filter and layer menus), asked
// after the document's own table of file, undo and script commands. Each document gets its
// own set of command objects the first time it is asked, released with the document.
class DocumentMenuCommands {
public:
    // False when the id is not one of these menus' commands.
    bool run(CZarelDoc &doc, int id) const;
    bool state(CZarelDoc &doc, int id, CommandState &state) const;
};

const DocumentMenuCommands &documentMenuCommands();

// The dialogs the Layer menu opens; null restores the default, which cancels every dialog.
void setLayerDialogs(LayerDialogs *dialogs);
// The same for the Selection and mask menus' dialogs and the filter dialogs.
void setSelectionDialogs(SelectionDialogs *dialogs);
void setFilterDialogs(FilterDialogs *dialogs);
void setPaperDialogs(PaperDialogs *dialogs);
// The main frame's paper-tone set for the layer tone commands; null: none.
void setPaperToneSet(PaperToneSet *tones);

} // namespace morvane
