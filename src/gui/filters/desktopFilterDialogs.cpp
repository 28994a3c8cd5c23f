/*
 * Runs the filter dialogs on the document of the active view and carries the remembered values in
 * and out of them. Each function takes the same path: it finds a document with a paper, fills the
 * dialog, runs it modally and copies the values, the preview switch and the filter rectangle back
 * only when the result is Accepted. Any other result returns false before the caller's values or
 * target are written, so a cancelled dialog leaves no trace in the memory.
 */
#include "gui/filters/desktopFilterDialogs.h"

#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/filters/fltDlgBar1_p.h"
#include "gui/filters/fltDlgContrast_p.h"
#include "gui/filters/fltDlgGamma_p.h"
#include "gui/filters/fltDlgHLS_p.h"
#include "gui/filters/fltDlgLevel_p.h"
#include "gui/view/zarelView.h"

namespace morvane {

// Null when no view is active, the view has no document or the document has no paper, so callers
// need a single test before building a dialog.
CZarelDoc *DesktopFilterDialogs::document() {
    CZarelView *view = CZarelDoc::frame().activeView();
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    return doc != nullptr && doc->paper() != nullptr ? doc : nullptr;
}

bool DesktopFilterDialogs::colour(FilterMemory &memory, std::optional<Box> &target) {
    CZarelDoc *doc = document();
    if (doc == nullptr)
        return false;
    FltDlgHLS dialog(parent_, *doc);
    // The fields are hue, saturation, lightness; the memory keeps the command's order.
    const auto &c = memory.colour;
    dialog.values = {c[0], c[2], c[1]};
    dialog.preview = memory.colourPreview;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The same exchange of the last two places undoes the one made on opening: a memory of {10,
    // 20, 30} fills the fields as {10, 30, 20} and, confirmed unchanged, comes back as {10, 20,
    // 30}.
    memory.colour = {dialog.values[0], dialog.values[2], dialog.values[1]};
    memory.colourPreview = dialog.preview;
    target = dialog.filterRect();
    return true;
}

bool DesktopFilterDialogs::contrast(FilterMemory &memory, std::optional<Box> &target) {
    CZarelDoc *doc = document();
    if (doc == nullptr)
        return false;
    FltDlgContrast dialog(parent_, *doc);
    // Contrast has two values in an array of three; the third place is filled with 0 and is not
    // copied back.
    dialog.values = {memory.contrast[0], memory.contrast[1], 0};
    dialog.preview = memory.contrastPreview;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    memory.contrast = {dialog.values[0], dialog.values[1]};
    memory.contrastPreview = dialog.preview;
    target = dialog.filterRect();
    return true;
}

bool DesktopFilterDialogs::gamma(FilterMemory &memory, bool singleColour,
                                 std::optional<Box> &target) {
    CZarelDoc *doc = document();
    if (doc == nullptr)
        return false;
    FltDlgGamma dialog(parent_, *doc, singleColour);
    dialog.values = memory.gamma;
    dialog.preview = memory.gammaPreview;
    dialog.linked = memory.gammaLinked;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    memory.gamma = dialog.values;
    memory.gammaPreview = dialog.preview;
    memory.gammaLinked = dialog.linked;
    target = dialog.filterRect();
    return true;
}

bool DesktopFilterDialogs::levels(FilterMemory &memory, bool singleColour,
                                  std::optional<Box> &target) {
    CZarelDoc *doc = document();
    if (doc == nullptr)
        return false;
    FltDlgLevel dialog(parent_, *doc, singleColour);
    // The six places are channel, low input, gamma, high input, low output and high output, as the
    // loop after exec writes them. Both loops must keep one order, or confirmed values would
    // reopen in each other's places.
    for (std::size_t i = 0; i < 4; ++i) {
        const LevelValues &v = memory.levels[i];
        dialog.settings[i] = LevelSetting{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    dialog.channel = memory.levelsChannel;
    dialog.preview = memory.levelsPreview;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const LevelSetting &s = dialog.settings[i];
        memory.levels[i] = {s.channel, s.inLow, s.gamma, s.inHigh, s.outLow, s.outHigh};
    }
    memory.levelsChannel = dialog.channel;
    memory.levelsPreview = dialog.preview;
    target = dialog.filterRect();
    return true;
}

bool DesktopFilterDialogs::single(Single kind, std::int32_t margin, std::int32_t &value,
                                  bool &preview, std::optional<Box> &target) {
    CZarelDoc *doc = document();
    if (doc == nullptr)
        return false;
    // The kind is cast by number, so the two enumerations must number their kinds alike.
    FltDlgBar1 dialog(parent_, *doc, static_cast<FltDlgBar1::Kind>(kind), margin);
    dialog.value = value;
    dialog.preview = preview;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This can differ from the number handed in even if the user touched nothing, because the
    // dialog's exec clamps it first: a 0 for the mosaic, whose minimum is 1, returns as 1.
    value = dialog.value;
    preview = dialog.preview;
    target = dialog.filterRect();
    return true;
}

} // namespace morvane
