#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

class PaperIF;

// What the layer list needs of one layer to lay out its rows and plan a drag.
struct StackLayer {
    std::int32_t depth = 0;
    bool isFolder = false;
    bool collapsed = false;
    bool clipped = false;
    std::int32_t members = 0; // a folder's layers (all levels); 0 for a layer
};

// A layer stack as the layer list shows it, bottom layer first. Row 0 of the display table is
// the bottom row; the members of a collapsed folder have no rows. The list shows the table
// upside down: list row 0 is the top.
class LayerStack {
public:
    LayerStack() = default;
    explicit LayerStack(std::vector<StackLayer> layers);
    // The stack of a paper; empty for an invalid one.
    static LayerStack fromPaper(PaperIF &paper);

    std::int32_t layerCount() const { return static_cast<std::int32_t>(layers_.size()); }
    std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    const StackLayer &layer(std::int32_t index) const { return layers_[index]; }
    bool validLayer(std::int32_t index) const { return index >= 0 && index < layerCount(); }
    // The layer of a table row; -1 outside the table.
    std::int32_t rowLayer(std::int32_t row) const;
    // The table row that shows a layer (a collapsed folder's row holds its members; an index
    // past the end is the top row); -1 for a negative index or an empty stack.
    std::int32_t rowOf(std::int32_t layer) const;
    // List rows (0 at the top) and table rows.
    std::int32_t listToTable(std::int32_t listRow) const { return rowCount() - 1 - listRow; }
    std::int32_t layerAtListRow(std::int32_t listRow) const {
        return rowLayer(listToTable(listRow));
    }
    std::int32_t listRowOf(std::int32_t layer) const;
    // The row's indent in levels: the depth, plus one when the layer is clipped.
    std::int32_t indentLevels(std::int32_t layer) const;

private:
    std::vector<StackLayer> layers_;
    std::vector<std::int32_t> rows_; // layer index of each table row
};

// The levels a dragged layer may take in place: {lowest, deepest}.
struct LevelRange {
    std::int32_t lowest = 0;
    std::int32_t deepest = 0;
};
std::optional<LevelRange> levelRange(const LayerStack &stack, std::int32_t layer);

// The level a layer takes when it is dropped directly above layer g (-1: below the bottom
// layer); dx is the pointer's horizontal move since the drag began (negative to the left).
std::int32_t dropLevel(const LayerStack &stack, std::int32_t g, std::int32_t dx);

// The level a drag over its own row chooses: one level per full 15 pixels of dx.
std::int32_t levelInPlace(const LayerStack &stack, std::int32_t layer, std::int32_t dx);

// What the end of a row drag sends.
struct LayerDragCommand {
    enum Kind : std::uint8_t {
        kNothing,
        kRefused,          // a folder dropped into its own block: the warning beep
        kShiftLevel,       // shiftLayerLevel(layer, amount)
        kShiftFolderLevel, // cmdMoveLayerLevel(layer, members, depth)
        kMoveLayer,        // cmdMoveLayer(layer, position, depth)
        kMoveFolder,       // cmdMoveFolder(layer, members, position, depth)
    };
    Kind kind = kNothing;
    std::int32_t layer = -1;
    std::int32_t members = 0;
    std::int32_t position = -1;
    std::int32_t depth = 0;
    std::int32_t amount = 0;
    friend bool operator==(const LayerDragCommand &, const LayerDragCommand &) = default;
};

// Plans the end of a drag from list row `from` to list row `to`: onto a folder's row, or
// between rows (to is where the dragged row lands). dx is the pointer's horizontal move
// since the drag began.
LayerDragCommand planLayerDrag(const LayerStack &stack, std::int32_t from, std::int32_t to,
                               bool onto, std::int32_t dx);

} // namespace morvane
