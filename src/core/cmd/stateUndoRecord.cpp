/*
 * Snapshots a paper's layer and mask indices around a command, and gates a record's undo and redo
 * so that successful ones alternate.
 */
#include "core/cmd/stateUndoRecord.h"

#include "core/paper/paper.h"

namespace morvane {

UndoPaperState UndoPaperState::of(const Paper &paper) {
    return {paper.currentLayer(), paper.layers().count(), paper.currentMask(), paper.secondMask(),
            paper.masks().count()};
}

UndoPaperState UndoPaperState::settled(Paper &paper) {
    // Called for its effect on the paper, before of() reads it; the returned index is dropped.
    paper.effectiveLayerIndex();
    return of(paper);
}

void UndoPaperState::restoreLayer(Paper &paper) const {
    paper.setCurrentLayer(currentLayer, false);
}

void UndoPaperState::restoreMasks(Paper &paper) const {
    paper.setSecondMask(secondMask);
    paper.clampMaskIndices();
}

bool StateUndoRecord::undo(UndoResult &result) {
    return state_ == 0 && run(result, false);
}

bool StateUndoRecord::redo(UndoResult &result) {
    return state_ == 1 && run(result, true);
}

bool StateUndoRecord::run(UndoResult &result, bool redo) {
    // A refusal or failed apply leaves state_ alone, so the same direction can be tried again.
    if (!bound || !isValid() || !apply(result, redo))
        return false;
    state_ = redo ? 0 : 1;
    result.layer = paper_.currentLayer();
    return true;
}

void StateUndoRecord::setRect(UndoResult &result, const Box &rect) {
    result.x = rect.x;
    result.y = rect.y;
    result.width = rect.w;
    result.height = rect.h;
}

} // namespace morvane
