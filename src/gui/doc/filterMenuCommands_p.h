#pragma once

#include "gui/base/commandTarget.h"
#include "gui/doc/selectionSenders.h"

#include <cstdint>

namespace morvane {

class DocSender;
class FilterDialogs;

// The Filter menu: the filters with a dialog, seeded with the values remembered from their
// last use and sent only when the result changes something, and the one-shot filters, which
// keep to the selection while it is switched on and holds something. Every command
// re-checks its rule before it runs.
class FilterMenuCommands : public CommandTarget {
public:
    enum Id {
        kColour = 33112,
        kContrast = 33116,
        kGamma = 33117,
        kLevels = 33124,
        kMosaic = 33288,
        kSharpenBy = 33283,
        kBlurBy = 33286,
        kMedian = 33287,
        kGreyscale = 33202,
        kNegative = 33203,
        kEdges = 33280,
        kSharpen = 33281,
        kSharpenMore = 33282,
        kBlur = 33284,
        kBlurMore = 33285,
        kFlipVertical = 33121,
        kFlipHorizontal = 33123,
    };

    FilterMenuCommands(DocSender &doc, FilterDialogs &dialogs)
        : doc_(doc), dialogs_(dialogs), senders_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // A one-shot filter (codes 4 to 17 without parameters); false for another code.
    bool runSimpleFilter(std::uint8_t code);

private:
    static const CommandTable<FilterMenuCommands> &table();
    void onDialogFilter(int id);
    void onSimpleFilter(int id);
    void rule(int id, CommandState &state);

    DocSender &doc_;
    FilterDialogs &dialogs_;
    SelectionSenders senders_;
};

} // namespace morvane
