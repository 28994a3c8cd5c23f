#pragma once

#include <cstdint>

namespace morvane {

class EditTarget;
class LayerList;
class Mask;

// The working layers with which the move and transform tools preview an edit of the target's
// row. With a mask, the first working layer (layerCopy) holds the side of the mask that
// shiftOption names (1: the inside) and the second (secondLayer, in the mask copy's place)
// the other side; the compositor's preview draws the first in place and the second above it,
// moved, so with shiftOption 0 the selected part is what moves. Pairs stand in for the rows
// of a folder. Each function makes its copies
// from the list and never changes the list; on failure it deletes what it made and answers
// false, 0 or -1, and working layers already stored stay in the target until its reset.

// A whole layer moves: a copy of the row (grown by the margin around its content when the
// margin is positive), or a folder flattened into one layer. The layer left behind (backLayer)
// is the row itself unless copyOption (cut out) is set.
bool prepareMove(LayerList &list, EditTarget &target);
// A move by the mask: first holds the side of the mask that shiftOption names (1: the
// inside), second the other side; a folder is cut row by row into pairs, or with wholeImage
// flattened first.
bool prepareMaskedMove(LayerList &list, EditTarget &target, const Mask &mask);
// As prepareMaskedMove, but the row itself (borrowed) is the first working layer and the
// pairs borrow their rows as their first layers.
bool prepareMaskedMoveKeep(LayerList &list, EditTarget &target, const Mask &mask);
// One pair per descendant of a folder row: first the named side of the mask (copyFirst) or the
// row itself, second the other side. The number of pairs; 0 for a row without descendants, a
// row that is no folder, or with wholeImage (then pairCount is the descendant count); -1 on
// failure.
std::int32_t prepareFolderParts(LayerList &list, EditTarget &target, const Mask &mask,
                                bool copyFirst);
// With wholeImage: the folder flattened into one layer and cut by the mask (copyOption: both
// sides are cut copies; else the flattened layer is the first and stays whole). True at once
// without wholeImage.
bool prepareFolderMerged(LayerList &list, EditTarget &target, const Mask &mask);
// The folder flattened into one layer as the first working layer; no second.
bool prepareFolderMergedNoMask(LayerList &list, EditTarget &target);
// Switches the first working layer of a mask target (kind 2) between the cut-out part
// (cutOut) and the row itself, and sets copyOption to match. False without a mask.
bool setMaskedSource(LayerList &list, EditTarget &target, const Mask *mask, bool cutOut);

} // namespace morvane
