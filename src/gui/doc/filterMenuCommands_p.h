#pragma once

#include "core/app/commandIds.h"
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
        kColour = cmd::kFilterColor,
        kContrast = cmd::kFilterContrast,
        kGamma = cmd::kFilterGamma,
        kLevels = cmd::kFilterLevels,
        kMosaic = cmd::kFilterMosaic,
        kSharpenBy = cmd::kFilterSharpenBy,
        kBlurBy = cmd::kFilterBlurBy,
        kMedian = cmd::kFilterMedian,
        kGreyscale = cmd::kFilterGreyscale,
        kNegative = cmd::kFilterNegative,
        kEdges = cmd::kFilterEdges,
        kSharpen = cmd::kFilterSharpen,
        kSharpenMore = cmd::kFilterSharpenMore,
        kBlur = cmd::kFilterBlur,
        kBlurMore = cmd::kFilterBlurMore,
        kFlipVertical = cmd::kFilterFlipVertical,
        kFlipHorizontal = cmd::kFilterFlipHorizontal,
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
