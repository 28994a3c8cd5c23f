#pragma once

// Typed calls for the numbered queries of the paper interface: each names its question and
// takes and gives typed values, so a caller can no longer mix up a code or the type behind
// an argument. The numbers and the untyped arguments stay in paperQueries.cpp.

#include "core/base/box.h"
#include "core/cmd/paperIF.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

class BlkPlaneA8;
class EditTarget;
class PatternParams;

// What query 29 fills in: the texture object of a layer, none without.
struct LayerTextureQuery {
    std::int32_t layer = -1;
    PatternParams *texture = nullptr;
    std::int32_t value = 0;
};

// The visible layers from a row up to the top (their count) and the rectangle they cover.
struct VisibleBounds {
    std::int32_t count = 0;
    Box rect;
};

// The paper colour (0x00RRGGBB in the low 24 bits); 0 without a paper.
std::uint32_t paperColourOf(PaperIF &paper);
// The two values a textured stroke begins with: the stroke span's (first) and the pen
// texture sampler's (second).
std::uint32_t spanValueOf(PaperIF &paper);
std::uint32_t penTextureValueOf(PaperIF &paper);
// The pixels of a layer (the composite when the layer is negative) inside the mask's bounds
// copied into the query's target; false when there is nothing to copy.
bool copyMaskedArea(PaperIF &paper, const MaskedAreaQuery &query);
// The bounds of the occupied part of a layer's image; none when it has none.
std::optional<Box> layerContentRect(PaperIF &paper, std::int32_t layer);
// The bounds of a mask's image; none when the mask has none.
std::optional<Box> maskImageRect(PaperIF &paper, std::int32_t mask);
// The mask's image; null when the mask holds none.
BlkPlaneA8 *maskImageOf(PaperIF &paper, std::int32_t mask);
// The visible layers of the paper (a folder counts its visible members) and the lowest of
// them. With plainBottomOnly the count is 0 unless that lowest one is a folder or in blend
// mode 0.
std::optional<VisibleCount> visibleLayers(PaperIF &paper, bool plainBottomOnly);
// The same count inside a folder.
std::optional<VisibleCount> visibleLayersInFolder(PaperIF &paper, std::int32_t folder);
// Every layer's visibility into bytes; the number of layers, none when there are none.
std::optional<std::int32_t> saveVisibility(PaperIF &paper, std::vector<std::uint8_t> &out);
// Whether a layer is clipped and whether it could be.
std::optional<ClipState> clipStateOf(PaperIF &paper, std::int32_t layer);
// The hidden folder a layer lies in, if any.
std::optional<HiddenFolder> hiddenFolderOf(PaperIF &paper, std::int32_t layer);
// The folder holding a layer at the given depth.
std::optional<std::int32_t> folderAtDepth(PaperIF &paper, std::int32_t layer, std::int32_t depth);
// The visible layers from a row and the rectangle they cover.
std::optional<VisibleBounds> visibleBoundsFrom(PaperIF &paper, std::int32_t layer);
// The texture object of a layer; null without.
PatternParams *layerTextureOf(PaperIF &paper, std::int32_t layer);
// The number of layers that reach beyond the paper.
std::optional<std::int32_t> layersOutsidePaper(PaperIF &paper);
// Fills in the edit target's images; false when it cannot be made.
bool prepareEditTarget(PaperIF &paper, EditTarget &target);

} // namespace morvane
