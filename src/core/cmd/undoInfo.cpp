/*
 * Copies the paper's current rows, counts and name counters into plain values before and after a
 * command.
 */
#include "core/cmd/undoInfo.h"

#include "core/paper/paper.h"

namespace morvane {

UndoState UndoState::of(const Paper *paper) {
    if (!paper)
        return {};
    // Filled by position, so the order must match UndoState's fields.
    return {paper->currentLayer(),
            paper->layers().count(),
            paper->currentMask(),
            paper->secondMask(),
            paper->masks().count(),
            paper->layers().nameCounter(),
            paper->layers().folderCounter(),
            paper->masks().nameCounter()};
}

void UndoInfo::takeBeforeState(Paper &paper) {
    before = UndoState::of(&paper);
}

void UndoInfo::takeAfterState(Paper &paper) {
    // Called for its effect, before the state is read; the result is dropped.
    paper.effectiveLayerIndex();
    after = UndoState::of(&paper);
}

} // namespace morvane
