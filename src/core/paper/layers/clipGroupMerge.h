#pragma once

#include "core/base/box.h"
#include "core/paper/layers/layerTexture.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerList;

// Bakes a clipping base and the listed clipped rows into a new layer: a copy of the base with
// its watercolour border flattened into its colours, and each listed row that is a visible,
// clipped, non-folder layer blended into the copy's colours over the bounds of its pixels (the
// copy keeps the base's alpha). out receives the union of those bounds, {0, 0, 8, 8} when no
// row contributed. None for a missing, hidden or folder base, no rows, or a base that is not a
// four-plane layer. The caller owns the new layer; the list is not changed.
std::unique_ptr<LayerBase> mergeClipGroup(LayerList &layers, std::int32_t base,
                                          const std::int32_t *rows, std::int32_t n, Box &out,
                                          const LayerTextureLookup &textures = {});

// Darkens the colours of a four-plane layer by its watercolour border plane and value, then
// clears the border plane, so the layer shows the same without it. True when the layer has no
// border plane; false for other images or without memory.
bool flattenLayerBorder(LayerBase &layer);

// The rectangle rows first .. first + n - 1 cover, starting from the paper rectangle: layers
// (visible ones only when asked) unite their rectangles, folders their children's (a hidden
// folder is skipped when only visible ones count), clipped layers are skipped with their base.
// The number of layers counted.
std::int32_t rangeBounds(const LayerList &layers, std::int32_t first, std::int32_t n, Box &out,
                         bool visibleOnly);
// Visible non-folder layers of the range, walking visible folders and skipping hidden ones;
// firstIndex, while still negative, receives the first counted row (a folder's own row for its
// children).
std::int32_t countVisibleInRange(const LayerList &layers, std::int32_t first, std::int32_t n,
                                 std::int32_t &firstIndex);
// For a folder: 0 when it has at most one child, else the visible count of its children when
// the first counted row is a folder or uses the normal mode, else 0. -1 for a row that is not
// a folder.
std::int32_t folderVisibleCount(const LayerList &layers, std::int32_t row,
                                std::int32_t &firstIndex);

} // namespace morvane
