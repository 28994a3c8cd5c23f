#pragma once

#include "gui/uiframe/uiPartTables_p.h"

#include <span>

namespace morvane {

// The part tables of the material list windows at their design size. Each window copies its
// table, fills the parameter blocks (the icon list's handlers and, for the windows that keep
// one icon visible, the icon size as the icon list's minimum) and builds its parts from the
// copy. Record 0 is the icon list except in the brush-set and pen-tip tables, where the
// selector comes first.
std::span<const UIPartDesc> gradListWndParts();
std::span<const UIPartDesc> mtdListWndParts();
// Patterns, paper tones and brush tones share one table; the pattern window ends with its own
// colour-replacement selector in place of the brightness and contrast fields.
std::span<const UIPartDesc> patObjListWndParts();
std::span<const UIPartDesc> patListWndParts();
std::span<const UIPartDesc> shpListWndParts();
std::span<const UIPartDesc> radiusListWndParts();

// Every table above with the window it belongs to.
std::span<const NamedPartTable> materialListPartTables();

} // namespace morvane
