#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class Dib32;
class UICtrlWnd;

// Shows the text of an application error code (56 to 61 for the item commands) in the
// warning box.
void showAppError(std::int32_t code);

// The image filter of the import dialogs of the list windows.
extern const char *const kImportImageFilter;

// Whether the active document of the window's frame has a picture with a selection.
bool canImportSelection(UICtrlWnd &wnd);
// The pixels inside the current selection's bounds, at most 512 x 512 from its top left: of
// the composite picture, or of the active layer. False with the warning shown when none.
bool importSelectionImage(UICtrlWnd &wnd, bool activeLayer, Dib32 &out);
// "取り込み %d" with the next number of the counter the pattern and tone lists share.
std::string nextImportName();
// The file's name without folder and extension.
std::string fileTitle(const std::string &path);
bool isExistingFile(const std::string &path);

} // namespace morvane
