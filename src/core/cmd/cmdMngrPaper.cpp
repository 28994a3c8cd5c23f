/*
 * Swaps in another paper, carrying over the mask mode and texture use, and discards undo history
 * and cached layers that describe the old one.
 */
#include "core/cmd/cmdMngr.h"

namespace morvane {

void CmdMngr::replacePaper(std::unique_ptr<Paper> paper) {
    if (!paper)
        return;
    const MaskRowSource &oldRows = paper_->maskRows();
    MaskRowSource &rows = paper->maskRows();
    // Must happen before the move below, which destroys the old paper and oldRows with it.
    rows.setMaskEnabled(oldRows.maskEnabled());
    rows.setTexture(oldRows.texture() ? &paper->maskTexture() : nullptr);
    clearUndo();
    layerCache_.invalidate();
    paper_ = std::move(paper);
    undoStack_.attach(paper_.get(), &layerCache_);
    rows.rebind();
}

} // namespace morvane
