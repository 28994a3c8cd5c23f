#include "gui/doc/docMenuCommands.h"

#include "gui/doc/zarelDoc.h"

namespace morvane {

const CommandTable<CZarelDoc> &documentMenuCommands() {
    static const CommandTable<CZarelDoc> table{};
    return table;
}

} // namespace morvane
