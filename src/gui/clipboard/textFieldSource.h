#pragma once

namespace morvane {

// Makes every text field that pastes through the fields' source (gui/base/fieldPaste.h) take
// its text from the program's clipboard watch: its menu's paste enabled from the formats the
// watch keeps, a paste waiting for another program at most once, as Edit > Paste does.
void installTextFieldSource();

} // namespace morvane
