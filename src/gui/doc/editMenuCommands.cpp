/*
 * Runs the Edit menu's clipboard and paper commands through one static table, with one rule for
 * the clipboard group and another for the paper group. Clipboard work goes to the shared clipboard
 * functions, where cutting and pasting get a DocClipSender to send through. Paper commands that
 * need a value ask a dialog and send nothing when it is cancelled or the value is unchanged. The
 * print entries have a rule here but no action.
 */
#include "gui/doc/editMenuCommands_p.h"

#include "core/cmd/paperIF.h"
#include "gui/clipboard/clipboardCommands.h"
#include "gui/doc/docClipSender_p.h"
#include "gui/doc/docSender.h"
#include "gui/doc/paperDialogs.h"

namespace morvane {

namespace {

// With no flag set, a folder as the current layer refuses, and the checks for drawing are not
// asked for.
constexpr std::uint32_t kLayerOnly = 0;
// Both ends are accepted; a dialog answer of 35 or 1201 is dropped without a message.
constexpr std::int32_t kMinDpi = 36;
constexpr std::int32_t kMaxDpi = 1200;

} // namespace

const CommandTable<EditMenuCommands> &EditMenuCommands::table() {
    using E = EditMenuCommands;
    // A row takes in the ids from its first to its last, so the ranges rest on the numeric order
    // of the command ids. Both group handlers ignore an id they have no case for, and the
    // clipboard rule disables it.
    static const CommandTable<E> t = {
        {kCopyAll, kCut, &E::onClipboard, &E::clipboardRule},
        {kCopyLayer, kPaste, &E::onClipboard, &E::clipboardRule},
        {kPrint, kPrint, &E::onNothing, &E::paperRule},
        {kPrintPreview, kPrintPreview, &E::onNothing, &E::paperRule},
        {kPaperSize, kPaperSize, &E::onPaper, &E::paperRule},
        {kAddMargin, kAddMargin, &E::onPaper, &E::paperRule},
        {kResolution, kPaperDpi, &E::onPaper, &E::paperRule},
        {kPaperColor, kPaperColor, &E::onPaper, &E::paperRule},
        {kPaperColorToLayer, kPaperColorToLayer, &E::onPaper, &E::paperRule},
        {kClearOutsidePaper, kClearOutsidePaper, &E::onPaper, &E::paperRule},
    };
    return t;
}

bool EditMenuCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool EditMenuCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

bool EditMenuCommands::editable(std::uint32_t flags) {
    return doc_.checkEditable(flags) == 0;
}

bool EditMenuCommands::copyActiveLayer() {
    PaperIF &m = doc_.manager();
    return copyClipboardLayer(m, m.activeLayer(), formats_);
}

void EditMenuCommands::clipboardRule(int id, CommandState &state) {
    PaperIF &m = doc_.manager();
    switch (id) {
    case kCopyAll:
        // Copying the picture leaves the paper as it is, so the current layer's state is not
        // asked; a playing script still blocks it.
        state.enabled = !doc_.playing();
        break;
    case kCopyLayer:
        state.enabled = editable(kLayerOnly);
        break;
    case kCut:
        state.enabled = editable(kLayerOnly) && m.hasSelection(nullptr);
        break;
    case kPaste:
        // The paste makes a new layer, so a folder may be current. The clipboard is looked at only
        // after the cheaper editing test has passed.
        state.enabled = editable(EditFlag::kFolderOk) && clipboardHasImage();
        break;
    default:
        state.enabled = false;
        break;
    }
}

void EditMenuCommands::onClipboard(int id) {
    PaperIF &m = doc_.manager();
    switch (id) {
    case kCopyAll:
        copyClipboardDIB(m, formats_);
        break;
    case kCopyLayer:
        copyActiveLayer();
        break;
    case kCut: {
        DocClipSender paste(doc_);
        cutLayer(m, paste, formats_);
        break;
    }
    case kPaste: {
        DocClipSender paste(doc_);
        pasteClipboard(paste, true, formats_, alphaDialog(doc_.dialogParent()));
        break;
    }
    default:
        break;
    }
}

void EditMenuCommands::paperRule(int id, CommandState &state) {
    state.enabled = editable(EditFlag::kFolderOk);
    // From here on the tests can only narrow an answer that is already yes.
    if (!state.enabled)
        return;
    PaperIF &m = doc_.manager();
    // The mask drops the top byte, so colours that differ there alone count as equal: 0xFF102030
    // and 0x00102030 both become 0x102030. Other commands do not use the value and get 0.
    const std::uint32_t paper =
        id == kPaperColor || id == kPaperColorToLayer ? m.paperColour() & 0xFFFFFF : 0;
    if (id == kPaperColor) {
        state.enabled = paper != (doc_.currentColor() & 0xFFFFFF);
    } else if (id == kPaperColorToLayer) {
        // White paper leaves the command disabled.
        state.enabled = paper != 0xFFFFFF;
    } else if (id == kClearOutsidePaper) {
        state.enabled = m.layersOutsidePaper() >= 2;
    }
}

void EditMenuCommands::onNothing(int) {
    // Printing is the view's; the document only says when it may run.
}

void EditMenuCommands::onPaper(int id) {
    PaperIF &m = doc_.manager();
    const Size current = m.paperSize();
    switch (id) {
    case kPaperSize: {
        Size size = current;
        // Anchors run from 0 to 8; 4 is the one the dialog starts with and the fallback for an
        // answer outside that range.
        std::int32_t anchor = 4;
        // The size alone decides: a different anchor with the same size counts as no change and
        // sends nothing.
        if (!dialogs_.paperSize(current, size, anchor) ||
            (size.w == current.w && size.h == current.h))
            break;
        doc_.cmdPaperSize(anchor >= 0 && anchor <= 8 ? anchor : 4, size);
        break;
    }
    case kAddMargin: {
        // The edges start at the paper's own, while the box sent holds a corner and a size. On an
        // 800 by 600 paper, left -10 and right 810 with the rest unchanged send {-10, 0, 820,
        // 600}.
        std::int32_t left = 0, top = 0, right = current.w, bottom = current.h;
        if (!dialogs_.margin(current, left, top, right, bottom))
            break;
        if (left != 0 || top != 0 || right != current.w || bottom != current.h)
            doc_.cmdPaperTrim({left, top, right - left, bottom - top});
        break;
    }
    case kResolution: {
        Size size = current;
        if (dialogs_.resolution(current, m.resolution(), size) &&
            (size.w != current.w || size.h != current.h))
            doc_.cmdPaperResample(size);
        break;
    }
    case kPaperDpi: {
        const std::int32_t was = m.resolution();
        std::int32_t dpi = was;
        if (dialogs_.dpi(dpi) && dpi != was && dpi >= kMinDpi && dpi <= kMaxDpi)
            doc_.cmdPaperDpi(dpi);
        break;
    }
    case kPaperColor:
        // The colour goes out whole; the rule masks it for its comparison only.
        doc_.cmdPaperColor(doc_.currentColor());
        break;
    case kPaperColorToLayer:
        doc_.cmdPaperColorToLayer();
        break;
    case kClearOutsidePaper:
        doc_.cmdClearOutsidePaper();
        break;
    default:
        break;
    }
}

} // namespace morvane
