#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"

#include <cstdint>

namespace morvane {

class DocSender;
class PaperDialogs;
struct ClipFormats;

// The Edit menu's clipboard and paper commands: copying the picture or a layer, cutting the
// selected part, pasting as a new layer, the paper's size, margin, resolution, dpi and
// colour, and deleting what lies outside the paper on all layers. Every command re-checks
// its rule before it runs.
class EditMenuCommands : public CommandTarget {
public:
    enum Id {
        kCopyAll = cmd::kCopyAll,
        kCopyLayer = cmd::kCopyLayer,
        kCut = cmd::kCutLayer,
        kPaste = cmd::kPasteAsLayer,
        kPrint = cmd::kPrint,
        kPrintPreview = cmd::kPrintPreview,
        kPaperSize = cmd::kPaperSize,
        kAddMargin = cmd::kAddMargin,
        kResolution = cmd::kPaperResolution,
        kPaperDpi = cmd::kPaperDpi,
        kPaperColor = cmd::kPaperColor,
        kPaperColorToLayer = cmd::kPaperColorToLayer,
        kClearOutsidePaper = cmd::kClearAllOutsidePaper,
    };

    EditMenuCommands(DocSender &doc, PaperDialogs &dialogs, const ClipFormats &formats)
        : doc_(doc), dialogs_(dialogs), formats_(formats) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // The active layer to the clipboard.
    bool copyActiveLayer();

private:
    static const CommandTable<EditMenuCommands> &table();
    void onClipboard(int id);
    void onPaper(int id);
    void onNothing(int id);
    void clipboardRule(int id, CommandState &state);
    void paperRule(int id, CommandState &state);
    bool editable(std::uint32_t flags);

    DocSender &doc_;
    PaperDialogs &dialogs_;
    const ClipFormats &formats_;
};

} // namespace morvane
