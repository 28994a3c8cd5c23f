#pragma once

#include "core/app/commandIds.h"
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
        kAddStandardLayer = cmd::kAddStandardLayer,
        kNewLayerDialog = cmd::kNewLayerDialog,
        kAddFolder = cmd::kAddFolder,
        kDuplicateLayer = cmd::kDuplicateLayer,
        kDeleteLayer = cmd::kDeleteLayer,
        kUngroupFolder = cmd::kUngroupFolder,
        kMergeFolder = cmd::kMergeFolder,
        kAddSingleColor = cmd::kAddSingleColor,
        kAddSingleColorButton = cmd::kAddSingleColorButton,
        kSingleColorFromMask = cmd::kSingleColorFromMask,
        kFromColorAlpha = cmd::kSingleColorFromAlpha,
        kFromColorLuminance = cmd::kSingleColorFromLuminance,
        kToColorLayer = cmd::kSingleColorToColorLayer,
        kSingleColorToSelection = cmd::kSingleColorToSelection,
        kSingleColorToSelectionButton = cmd::kSingleColorToSelectionButton,
        kSelectionToSingleColor = cmd::kSelectionToSingleColor,
        kSelectionToSingleColorButton = cmd::kSelectionToSingleColorButton,
        kSetSingleColor = cmd::kSetSingleColor,
        kSingleColorAsDefault = cmd::kSingleColorAsDefault,
        kMoveUp = cmd::kMoveLayerUp,
        kMoveDown = cmd::kMoveLayerDown,
        kSelectAbove = cmd::kSelectLayerAbove,
        kSelectBelow = cmd::kSelectLayerBelow,
        kClip = cmd::kClip,
        kUnclip = cmd::kUnclip,
        kMergeClipGroup = cmd::kMergeClipGroup,
        kMergeWithLower = cmd::kMergeWithLower,
        kCopyIntoLower = cmd::kCopyIntoLower,
        kMoveIntoLower = cmd::kMoveIntoLower,
        kMergeDownButton = cmd::kMergeDownButton,
        kMergeAll = cmd::kMergeAll,
        kMergeAllKeepAlpha = cmd::kMergeAllKeepAlpha,
        kSplitSelection = cmd::kSplitSelection,
        kCopySelection = cmd::kCopySelection,
        kClearOutsidePaper = cmd::kClearOutsidePaper,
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
