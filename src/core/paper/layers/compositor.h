#pragma once

#include "core/base/blendParams.h"
#include "core/base/box.h"
#include "core/base/layerTile.h"
#include "core/paper/layers/layerTexture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class BlkPlanes;
class BlkPlaneBGRA8;
class EditTarget;
class LayerBase;
class LayerList;
class PlaneArray1;
class PlaneArray4;
class XDib32;

// The document's temporary display overrides while a preview runs; the compositor only reads
// them. All flags start at 0 and all images at none.
struct ComposeOverrides {
    std::int32_t targetLayer = -1;
    // With rangeMove set, rows target .. target + rangeCount are all shifted by the move.
    std::uint8_t rangeMove = 0;
    std::int32_t rangeCount = 0;
    std::uint8_t opacityPreview = 0;
    std::uint8_t movePreview = 0;
    std::uint8_t keepOldPlace = 0; // also draw the moved layer at its old place
    std::uint8_t replacement = 0;
    std::uint8_t overlay = 0;
    std::int32_t moveDx = 0;
    std::int32_t moveDy = 0;
    std::int32_t previewOpacity = 0;
    std::uint32_t overlayValue = 0;
    std::uint32_t overlayColor = 0xFFFFFF;
    // Four planes shown in place of the target layer's pixels (paper coordinates).
    const PlaneArray4 *replacementImage = nullptr;
    // One coverage plane drawn in the overlay colour over the finished composite.
    const PlaneArray1 *overlayImage = nullptr;
    // The composite of rows 0 .. cachedTopRow, four planes in paper coordinates.
    std::int32_t cachedTopRow = -1;
    const PlaneArray4 *cachedComposite = nullptr;
    // What a transform, filter or move edit works on; while it names the target layer, its
    // copies are drawn in that layer's place (the compositor only reads it).
    const EditTarget *editTarget = nullptr;
    // A layer outside the stack (the text being typed) drawn directly above the row (with a
    // folder row: above the whole folder), as its parent folders show that row.
    std::int32_t tempIndex = -1;
    const LayerBase *tempLayer = nullptr;

    // The edit target names the target layer and its copies hold images: the layer copy for
    // a layer (with or without a margin), the layer copy and the mask copy's place for a mask.
    bool hasEditPreview() const;
};

// Composites a paper's layer stack into its 32-bit composite image. The visible stack is
// turned into a list of draws once per call (folders pass through: their visibility and
// opacity gate and scale their children; a clipping group becomes one draw of its base with
// the clipped layers blended into the base's colours; a previewed row draws what stands in
// its place: a replacement image, the edit target's copies, the layer moved), then every
// 64 x 64 tile of the rectangle is built in four planes from the paper colour through all
// draws and written once. A tile that no layer changes is a plain fill; uniform blocks are
// blended as one pixel. Layer textures stay on the paper: they are read where the pixels
// land, also while a layer moves.
class LayerCompositor {
public:
    explicit LayerCompositor(const LayerList &layers);
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor &) = delete;
    LayerCompositor &operator=(const LayerCompositor &) = delete;

    // Repaints rect (clipped to the image, written back even when empty) from the paper
    // colour and every visible layer. False for an empty list or an empty rectangle.
    bool composeRect(XDib32 &dst, Box &rect, const ComposeOverrides *overrides = nullptr);

    // Flattens rows first .. last into a four-plane set, each layer over its own rectangle.
    // The set is first filled with white of alpha 0 when transparent (the layers then merge,
    // their alpha accumulating), else with the opaque paper colour (the layers blend onto it).
    // False when the fill or any layer's draw fails (what was drawn then is no result).
    bool composeRangeToPlanes(BlkPlanes &planes, std::int32_t first, std::int32_t last,
                              bool transparent);

    // Where the layers' textures are found; each layer's own texture unless replaced.
    void setTextureLookup(LayerTextureLookup lookup) { textures_ = std::move(lookup); }

private:
    struct Draw;
    struct Op;
    struct TileState;

    // The first row to composite: the row above the cached composite when the cache can be
    // used, else 0.
    std::int32_t resumeFromCache(const Box &rect, const ComposeOverrides *ov) const;
    void planStack(std::int32_t start, const ComposeOverrides *ov);
    void planFolder(std::int32_t row, std::int32_t n, std::uint32_t parent,
                    const ComposeOverrides *ov);
    std::int32_t planLayer(std::int32_t row, std::uint32_t parent, const ComposeOverrides *ov);
    // The temporary layer's draw after the row it stands above.
    void planTempLayer(std::int32_t row, std::uint32_t parent, const ComposeOverrides *ov);
    // The texture of a row for this call, or null.
    AlphaModifiers *textureOf(std::int32_t row);
    // A draw of the layer shown for a row: its own mode and border, its opacity times parent
    // (or the preview opacity when the row is previewed), moved by the move preview.
    Draw layerDraw(const LayerBase &shown, std::int32_t row, std::uint32_t parent,
                   const ComposeOverrides *ov, AlphaModifiers *texture, bool moved) const;
    // Appends the draws that show a row: a replacement image, the edit preview, the layer
    // (twice when it moves and keeps its old place).
    void rowDraws(std::vector<Draw> &out, std::int32_t row, std::uint32_t parent,
                  const ComposeOverrides *ov, AlphaModifiers *texture) const;
    // Appends what the edit target shows for a row (the back layer, the layer copy or the
    // pair's first, the second layer or the pair's second moved by the move preview); false,
    // with nothing appended, when it does not stand for the row or cannot be drawn whole.
    bool editDraws(std::vector<Draw> &out, std::int32_t row, std::uint32_t parent,
                   const ComposeOverrides *ov, AlphaModifiers *texture) const;
    // The part of a draw inside a tile: the piece (destination) and the draw's planes there.
    // False when the draw leaves the tile as it is, or, without acrossBlocks, when its piece
    // crosses blocks (such a piece is read into the work's fetch planes).
    bool fetchDraw(TileState &s, const Draw &d, const Box &tile, Box &piece, TileFetch &fetch,
                   bool acrossBlocks = true) const;
    // Composes a tile; its last draw fetches the first draw of nextTile (when there is one)
    // toward the cache.
    void composeTile(TileState &s, XDib32 &dst, const Box &tile, bool fromCache,
                     const ComposeOverrides *ov, const Box *nextTile) const;
    // The tile states of the threads a call of `items` items (runs of tiles) at `grain` items a
    // thread spreads over (kept between calls); 0 when not even one can be had.
    std::size_t tileStates(std::size_t items, std::size_t grain);
    // Blends one draw into the tile planes; uniform: the tile is still one value. The next
    // draw (or null), in the same tile or in nextTile when given, is looked up meanwhile and
    // its pixels fetched toward the cache.
    void drawTile(TileState &s, const Draw &d, const Box &tile, std::uint8_t *const planes[4],
                  bool &uniform, std::uint32_t &value, const Draw *next = nullptr,
                  const Box *nextTile = nullptr) const;
    // Builds a clipping group's tile and blends it into the tile planes.
    void groupTile(TileState &s, const Op &op, const Box &tile, std::uint8_t *const planes[4],
                   bool &uniform, std::uint32_t value) const;

    // The block-plane walk of composeRangeToPlanes: rows consumed after the row.
    std::int32_t planesLayer(BlkPlanes &dst, std::int32_t row, std::uint32_t parent,
                             bool transparent);
    void planesFolder(BlkPlanes &dst, std::int32_t row, std::int32_t n, std::uint32_t parent,
                      bool transparent);
    // The parameters of a row in the block-plane walk: the layer's, the opacity times parent,
    // its texture bound through mods.
    void planesParams(BlendParams &params, AlphaModList &mods, std::int32_t row,
                      std::uint32_t parent);
    // Draws src over its own rectangle: merged when transparent, else blended.
    bool drawPlanes(BlkPlanes &dst, const BlkPlanes &src, BlendParams &params, bool transparent);

    const LayerList &layers_;
    LayerTextureLookup textures_;
    // The clip-group planes of the block-plane walk, kept between calls.
    std::unique_ptr<BlkPlaneBGRA8> groupPlanes_;
    // Set by the block-plane walk when a draw fails.
    bool planesFailed_ = false;
    // The scratch of each thread that composes tiles.
    std::vector<std::unique_ptr<TileState>> states_;
    std::vector<Op> ops_;
    // The textures bound for one call.
    std::vector<std::unique_ptr<AlphaModList>> textureLists_;
};

} // namespace morvane
