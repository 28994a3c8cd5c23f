#pragma once

#include "gui/base/commandTarget.h"

namespace morvane {

class CZarelDoc;

// The document's menu commands (edit, paper, selection, mask, filter and layer menus), asked
// after the document's own table of file, undo and script commands.
const CommandTable<CZarelDoc> &documentMenuCommands();

} // namespace morvane
