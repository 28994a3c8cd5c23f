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

    CmdMngr &manager;
    Paper &paper;
    LayerList &layers;
    UndoInfo info;
};

// The bounds of the layer's painted part; {0, 0, 8, 8} for a missing or empty layer.
Box imageRectOf(const Paper &paper, std::int32_t index);

} // namespace morvane
