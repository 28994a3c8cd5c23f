#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/undoInfo.h"

#include <cstdint>
#include <optional>

namespace morvane {

class LayerList;
class Paper;

// The steps every layer handler shares: the paper's state before, whether the picture changed,
// the layer cache, the changed rectangle and the undo description pushed at the end.
class LayerCommandRun {
public:
    // The rectangle reported when the picture did not change.
    static constexpr Box kTokenRect{0, 0, 8, 8};
    enum class Stale { None, Same, From, Any };

    LayerCommandRun(CmdMngr &manager, std::uint8_t op);

    // Whether the picture stayed as it was, from the layer: so when it is hidden or fully
    // transparent, not when it shows; left alone without a layer.
    void applyVisibility(std::int32_t index);
    void setUnchanged(bool unchanged);
    bool unchanged() const;
    // Marks the layer cache stale when its layer is affected.
    void markStale(Stale rule, std::int32_t index);
    // The changed rectangle (the token one when asked and the picture is unchanged) as the
    // command's and the record's, then fileUndo: 2, the refusal of a change put back for
    // want of its undo record, or 3 for a change kept that could not be put back.
    std::int32_t finish(const Box &rect, bool useToken);
    // finish for a change that reaches the whole picture, as when layers clipped beside the
    // row take another base: wherever their paint lies, even with the row hidden.
    std::int32_t finishWhole();

    CmdMngr &manager;
    Paper &paper;
    LayerList &layers;
    UndoInfo info;
};

// The bounds of the layer's painted part; {0, 0, 8, 8} for a missing or empty layer.
Box imageRectOf(const Paper &paper, std::int32_t index);
// Where merging the layer at upper into the one at lower changes the picture: the painted
// parts of both, as the lower one is drawn anew at full opacity wherever it has paint.
Box mergedRectOf(const Paper &paper, std::int32_t upper, std::int32_t lower);

// Whether the row is a clipped layer (not a folder) at this depth, which clips to the layer
// before it, or to nothing right after a folder.
bool clippedAt(const LayerList &layers, std::int32_t row, std::int32_t depth);
// Whether layers clipped right above the row (a folder: above its members) take it as their
// base, or nothing as their base for a folder: taken away, added or moved, it changes them
// wherever their paint lies.
bool holdsClipped(const LayerList &layers, std::int32_t row);

} // namespace morvane
