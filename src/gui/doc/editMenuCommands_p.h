#pragma once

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
        kCopyAll = 57634,
        kCopyLayer = 32852,
        kCut = 57635,
        kPaste = 32853,
        kPrint = 57607,
        kPrintPreview = 57609,
        kPaperSize = 32836,
        kAddMargin = 32931,
        kResolution = 32858,
        kPaperDpi = 32859,
        kPaperColor = 32919,
        kPaperColorToLayer = 32965,
        kClearOutsidePaper = 33297,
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
