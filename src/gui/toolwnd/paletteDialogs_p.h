#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace morvane {

class ColorPalette;

// The open dialog of palette files ("パレットを開く"): on OK folder, name and filter index
// become the chosen ones, a name without extension getting the filter's. False when cancelled.
bool runPaletteOpenDialog(QWidget *owner, std::string &folder, std::string &name,
                          std::int32_t &filterIndex);
// The save dialog ("パレットの保存"), starting on the filter of the name's extension; a name
// without extension gets the filter's and an existing file of that name is confirmed.
bool runPaletteSaveDialog(QWidget *owner, std::string &folder, std::string &name,
                          std::int32_t &filterIndex);
// The open dialog, then the palette's load (replacing or appending); a failure is shown in a
// warning box. The load's code, or -1 when the dialog was cancelled and nothing was read.
std::int32_t openAndLoadPalette(QWidget *owner, ColorPalette &palette, bool append,
                                std::int32_t &loaded);
// The save dialog, then the palette's save in the format of the chosen extension; a failure
// is shown in a warning box. True when the file was written.
bool savePalette(QWidget *owner, ColorPalette &palette);

} // namespace morvane
