#pragma once

#include "core/paper/layers/layerDesc.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/layerSenders.h"

#include <cstdint>

namespace morvane {

class DocSender;
class LayerDialogs;
struct LayerInfo;
struct LayerRow;

// The Layer menu's commands that change the stack: adding layers, folders and single-colour
// layers, duplicating and deleting, folders, the single-colour conversions, moving and
// selecting one row up or down, clipping, the merges, the selected part as a new layer and
// the part outside the paper. Every command re-checks its rule before it runs, so keys and
// tool-bar buttons cannot reach a command the menu would show disabled.
class LayerMenuCommands : public CommandTarget {
public:
    enum Id {
        kAddStandardLayer = 32783,
        kNewLayerDialog = 32966,
        kAddFolder = 33268,
        kDuplicateLayer = 32785,
        kDeleteLayer = 32784,
        kUngroupFolder = 33269,
        kMergeFolder = 33270,
        kAddSingleColor = 33300,
        kAddSingleColorButton = 33308,
        kSingleColorFromMask = 33307,
        kFromColorAlpha = 33304,
        kFromColorLuminance = 33305,
        kToColorLayer = 33306,
        kSingleColorToSelection = 33292,
        kSingleColorToSelectionButton = 33295,
        kSelectionToSingleColor = 33293,
        kSelectionToSingleColorButton = 33294,
        kSetSingleColor = 33301,
        kSingleColorAsDefault = 33302,
        kMoveUp = 33132,
        kMoveDown = 33133,
        kSelectAbove = 33134,
        kSelectBelow = 33135,
        kClip = 32861,
        kUnclip = 32862,
        kMergeClipGroup = 32866,
        kMergeWithLower = 32850,
        kCopyIntoLower = 33251,
        kMoveIntoLower = 33252,
        kMergeDownButton = 33250,
        kMergeAll = 32867,
        kMergeAllKeepAlpha = 33172,
        kSplitSelection = 32854,
        kCopySelection = 32855,
        kClearOutsidePaper = 32863,
    };

    LayerMenuCommands(DocSender &doc, LayerDialogs &dialogs)
        : doc_(doc), dialogs_(dialogs), senders_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // A new single-colour layer above the active one in a colour.
    bool addSingleColorLayer(std::uint32_t color);
    // Whether the layer may go, leaving at least one layer.
    bool canDeleteLayer(std::int32_t layer);
    // One step in the layer window's rows, into and out of folders; false when no step
    // applies or the command failed.
    bool moveLayerUp(std::int32_t layer);
    bool moveLayerDown(std::int32_t layer);
    bool moveFolderUp(std::int32_t folder);
    bool moveFolderDown(std::int32_t folder);

    // The descriptions the add commands send.
    LayerDesc standardLayerDesc();
    LayerDesc singleColorLayerDesc(std::uint32_t color);
    LayerDesc folderDesc();

private:
    static const CommandTable<LayerMenuCommands> &table();
    void onAdd(int id);
    void onStructure(int id);
    void onSingleColor(int id);
    void onOrder(int id);
    void onMerge(int id);
    void onSelectedPart(int id);
    void addRule(int id, CommandState &state);
    void structureRule(int id, CommandState &state);
    void singleColorRule(int id, CommandState &state);
    void orderRule(int id, CommandState &state);
    void mergeRule(int id, CommandState &state);
    void selectedPartRule(int id, CommandState &state);

    std::int32_t active();
    bool info(std::int32_t layer, std::int32_t request, LayerInfo &out);
    // The base test and the active layer readable, its information in out.
    bool readable(LayerInfo &out);
    bool editable();
    bool selectionHasPixels();
    bool maskHasPixels(std::int32_t mask);
    // Shift held: the drawing colour, else the default of new single-colour layers.
    std::uint32_t colorChoice();
    // The layer window's row of a layer, -1 when the rows cannot be had.
    std::int32_t rowOf(std::int32_t layer);
    const LayerRow *row(std::int32_t index);

    DocSender &doc_;
    LayerDialogs &dialogs_;
    LayerSenders senders_;
};

} // namespace morvane
