/*
 * Serves the import and error paths of the material list windows: it takes the selected pixels of
 * the active document as an image and supplies names, a dialog filter and a warning box.
 * canImportSelection and importSelectionImage both reach the document through activePaper, so they
 * agree on when there is something to import. The counter behind nextImportName is the only state
 * kept between calls.
 */
#include "gui/materials/materialImport_p.h"

#include "core/base/appException.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "core/cmd/paperIF.h"
#include "gui/uiframe/toolWndDocument.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <filesystem>

namespace morvane {

// Pairs of shown text and patterns, each part ended by a bar, with a second bar closing the list;
// a new type needs both halves, and its pattern in the last pair too.
const char *const kImportImageFilter =
    "Bitmap files (*.bmp)|*.bmp|PNG files (*.png)|*.png|JPEG files (*.jpg)|*.jpg|GIF files "
    "(*.gif)|*.gif|all files (*.bmp;*.png;*.jpg;*.gif)|*.bmp;*.png;*.jpg;*.gif||";

namespace {

// Null when the window has no frame, the frame no active document, or its paper is not valid;
// callers need only this one test.
PaperIF *activePaper(UICtrlWnd &wnd) {
    ToolWndFrame *frame = wnd.frame();
    ToolWndDocument *doc = frame != nullptr ? frame->activeDocument() : nullptr;
    if (doc == nullptr)
        return nullptr;
    PaperIF &paper = doc->paperIF();
    return paper.isValid() ? &paper : nullptr;
}

} // namespace

bool canImportSelection(UICtrlWnd &wnd) {
    PaperIF *paper = activePaper(wnd);
    return paper != nullptr && paper->hasSelection(nullptr);
}

bool importSelectionImage(UICtrlWnd &wnd, bool activeLayer, Dib32 &out) {
    PaperIF *paper = activePaper(wnd);
    if (paper == nullptr || !paper->hasSelection(nullptr))
        return false;
    const Box limit{0, 0, 512, 512};
    // Layer -1 asks for the composite picture.
    const std::int32_t layer = activeLayer ? paper->activeLayer() : -1;
    if (!paper->copyMaskedArea(layer, paper->currentMask(), out, &limit) || !out.isValid()) {
        threadSink().warning("選択範囲内の画像が取得できませんでした！\n");
        return false;
    }
    return true;
}

void showAppError(std::int32_t code) {
    threadSink().warning(AppException::messageOf(code));
}

std::string nextImportName() {
    static std::int32_t counter = 0;
    return printfText("取り込み %d", ++counter);
}

// Only the last extension goes: "a/leaf.old.png" gives "leaf.old".
std::string fileTitle(const std::string &path) {
    return std::filesystem::path(path).stem().string();
}

// With the error code passed, a path that cannot be examined gives false instead of throwing.
bool isExistingFile(const std::string &path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace morvane
