#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class ActiveTexture;
class Channel;
class LayerBase;
class Paper;
struct MaterialRec;
struct ToneParams;

// Small questions about a paper that the command manager, its paper interface and its
// handlers share.

// The bounds of the painted part of a layer; false and {0, 0, 8, 8} when it holds nothing.
bool layerImageRect(const LayerBase &layer, Box &out);
// The same for the layer at an index; false and {0, 0, 8, 8} for a missing layer too.
bool layerImageRectAt(const Paper &paper, std::int32_t index, Box &out);
// Layers whose rectangle reaches beyond an edge of the paper.
std::int32_t countLayersOutside(const Paper &paper);
// From layer n downwards, the first layer at depth d: its index when it is a folder, else -1;
// -1 for a missing layer or one shallower than d.
std::int32_t folderAtDepth(const Paper &paper, std::int32_t n, std::int32_t d);
// The topmost visible layer whose pixel at the point has a non-zero alpha; -1 when none.
std::int32_t layerAtPoint(const Paper &paper, Point point);
// A texture holder (index 0 texture, 1 tone) takes a tone record: the tone item gets the
// parameters and the record's settings and is selected.
bool setToneRecord(ActiveTexture &texture, const ToneParams &tone, const MaterialRec &rec);
// The same with a texture image; without an image the item keeps its own.
bool setTextureRecord(ActiveTexture &texture, const Channel *image, const MaterialRec &rec);
// The paper's texture takes a tone or texture record, rebuilds, and the selection rows bind
// again (they read the paper's texture).
bool applyMaterialRecord(Paper &paper, const ToneParams &tone, const MaterialRec &rec);
bool applyTextureImage(Paper &paper, const Channel *image, const MaterialRec &rec);
// The visible layers among count rows from first: a visible folder counts its visible
// members, a hidden one and its members nothing. firstIndex receives the first row counted,
// -1 when none.
std::int32_t countVisible(const Paper &paper, std::int32_t first, std::int32_t count,
                          std::int32_t &firstIndex);
// The same over a folder's members: -1 when the row is no folder, 0 with fewer than 2
// members, and 0 unless the first counted row is a folder or has blend mode 0.
std::int32_t countVisibleInFolder(const Paper &paper, std::int32_t folder,
                                  std::int32_t &firstIndex);
// Rebuilds the row table when asked or when the layer count changed; the number of rows,
// -1 when it cannot be built.
std::int32_t displayRows(Paper &paper, bool rebuild);

} // namespace morvane
