#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/base/xdib32.h"
#include "core/paper/compositor.h"
#include "core/paper/dirtyRectList.h"
#include "core/paper/layerList.h"
#include "core/paper/maskList.h"
#include "core/paper/maskRowSource.h"
#include "core/view/reducedImage.h"

#include <cstdint>
#include <memory>

namespace morvane {

class BMP;
class LayerCacheCtx;
class SpanProcessor;
struct FillParams;
struct FillUndoData;
struct CoverageImageParams;
struct SeedFillSettings;
struct SelectionParams;
struct PaperLimits;

// The canvas of one document: resolution, size, paper colour, the layer stack with the current
// layer, the composite image of the stack, the small preview image with its placement and the
// queue of preview rectangles still to be redrawn. The command manager owns the one paper of a
// document and its limits record.
class Paper {
public:
    static constexpr std::int32_t kDefaultResolution = 72;
    static constexpr std::int32_t kMinResolution = 36;
    static constexpr std::int32_t kMaxResolution = 1200;
    static constexpr std::int32_t kQueueSlots = 4;
    static constexpr std::int32_t kIdleRows = 200;
    static constexpr std::int32_t kMaxThumbnail = 256;

    explicit Paper(const PaperLimits *limits);
    Paper(const Paper &) = delete;
    Paper &operator=(const Paper &) = delete;

    // The start of every new paper, on a paper without layers: resolution (0 gives 72, else
    // clamped to 36..1200), size clamped to the limits, one empty raster layer with the first
    // default name, the composite filled with the paper colour, an empty update queue.
    bool setup(Size size, std::int32_t resolution);
    // A paper holding a bitmap: its size, its resolution from the pixels per metre, and the
    // bitmap copied into the bottom layer.
    bool setupFromImage(BMP &bitmap);
    // A new size (at least 8 x 8, no upper clamp): composite, layer list and queue follow, and
    // the whole paper is composited again.
    bool setSize(Size size);
    // Composites the layer stack into a rectangle of the composite (clipped to the paper and
    // written back) with the document's display overrides, then redraws that area of the
    // preview, or queues it when deferred. False when nothing was composited.
    bool recompose(Box &rect, const ComposeOverrides *overrides, bool deferred);
    // The whole paper composited and the preview redrawn.
    bool recomposeAll(const ComposeOverrides *overrides = nullptr);
    // Clamps the index to the layers and stores it; a change compacts the layer left (when
    // asked) and the new one. The stored index.
    std::int32_t setCurrentLayer(std::int32_t index, bool compactPrevious);
    // The layer commands treat as current: a current layer hidden in a collapsed folder makes
    // that folder current. -1 without rows.
    std::int32_t effectiveLayerIndex();

    // Points the reduced composite at the whole paper (512 x 512 at most).
    bool resetReducedImage();
    // Places the paper in the preview image (centred, scaled down keeping its aspect), fills
    // the preview with the paper colour and redraws it.
    bool layoutPreview();
    // Redraws a paper rectangle in the preview, or queues it when deferred.
    bool updatePreview(const Box &rect, bool deferred);
    // Redraws at most 200 rows of the first queued rectangle; false when nothing was drawn.
    bool previewIdleStep();
    // The preview's placement area as a thumbnail of at most 256 x 256.
    bool renderPreviewTo(Dib32 &target);

    std::int32_t resolution() const { return resolution_; }
    Size size() const { return {width_, height_}; }
    std::uint32_t paperColor() const { return paperColor_; }
    void setPaperColor(std::uint32_t color);
    std::int32_t currentLayer() const { return currentLayer_; }
    LayerList &layers() { return layers_; }
    const LayerList &layers() const { return layers_; }
    XDib32 &composite() { return composite_; }
    LayerCompositor &compositor() { return compositor_; }
    const ReducedPaperImage &reducedImage() const { return reduced_; }
    Dib32 &previewImage() { return preview_; }
    const Box &previewPlacement() const { return placement_; }
    DirtyRectList &updateQueue() { return queue_; }
    const PaperLimits *limits() const { return limits_; }
    std::int32_t currentMask() const { return currentMask_; }
    std::int32_t secondMask() const { return secondMask_; }

private:
    bool fitComposite();
    void resetQueue();
    // Draws a paper area into the preview at the placement.
    bool drawPreviewArea(const Box &area);

    const PaperLimits *limits_;
    std::int32_t resolution_ = kDefaultResolution;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t paperColor_ = 0xFFFFFFFF;
    std::int32_t currentLayer_ = 0;
    LayerList layers_;
    LayerCompositor compositor_;
    XDib32 composite_;
    ReducedPaperImage reduced_;
    std::int32_t currentMask_ = 0;
    std::int32_t secondMask_ = 0;
    Box placement_;
    Dib32 preview_;
    DirtyRectList queue_;

public:
    // --- masks, selection and fills -------------------------------------------------------
    MaskList &masks() { return masks_; }
    const MaskList &masks() const { return masks_; }
    MaskRowSource &maskRows() { return maskRows_; }
    // The selection of a new paper as mask 0; the current and second mask become 0.
    bool createSelectionMask();
    // The mask tool window's row: clamped to the masks (0 without masks).
    std::int32_t setSecondMask(std::int32_t index);
    // Clamps the current and second mask to the masks after their number changed.
    void clampMaskIndices();
    // Traces the border of the mask at index for the marching ants.
    bool loadDrawMask(std::int32_t index, LayerCacheCtx &ctx, const Box *limit);
    // The pixels under a mask's content, from a layer or (negative index) the composite.
    bool extractMaskedImage(std::int32_t layerIndex, std::int32_t maskIndex, Dib32 &dst,
                            const Box *limit);

    // Fill or erase of a layer's whole area, or of its part under the selection. The layer is
    // written only when everything succeeded; undo receives what it needs to put it back.
    // 1 done, 0 nothing to do, -1 failure (the layer unchanged).
    std::int32_t fillLayerArea(const FillParams &params, bool erase, SpanProcessor *processor,
                               LayerCacheCtx &ctx, Box &changed, FillUndoData *undo);
    // Fills a shape (codes 0 and 7 rectangle, 1 ellipse, 2 and 3 polygon, points in 16.16);
    // without a span processor the paper's selection rows limit the paint themselves.
    // 1 done, 0 nothing to do, -1 failure (the layer unchanged).
    std::int32_t fillShape(std::int32_t code, const FillParams &params, const Point *points,
                           std::int32_t count, SpanProcessor *processor, LayerCacheCtx &ctx,
                           Box &changed, FillUndoData *undo);
    // Paints a command's coverage image (already checked against its data) at its place.
    bool fillCoverageImage(const CoverageImageParams &params, const std::uint8_t *pixels,
                           SpanProcessor *processor, LayerCacheCtx &ctx, Box &changed,
                           FillUndoData *undo);
    // Paints the layer cache's work mask (slot 0) over rect in the fill colour; 1 or -1.
    std::int32_t paintWorkMask(const FillParams &params, LayerCacheCtx &ctx,
                               SpanProcessor *processor, const Box &rect, FillUndoData *undo);
    // The saved border plane of rect; slot 4's edited border goes into the layer and the
    // extra-plane cache. Null when the layer has no border plane or saving failed.
    std::unique_ptr<PlaneArrayN> commitBorderPlane(LayerBase &layer, LayerCacheCtx &ctx,
                                                   const Box &rect);
    // Puts a filled layer back as the undo data saved it; the layer cache forgets the area.
    bool restoreFill(const FillUndoData &undo, LayerCacheCtx *ctx);

    // Selections. Each renders an 8-bit image into the layer cache's work mask (slot 0) or
    // reads a layer plane and puts the mask made of it at the mask index by the mode (1 new,
    // 2 replace, 3 add, 4 subtract, 5 intersect); a replaced mask goes to replaced.
    // Shape selections (codes 16 rectangle, 17 ellipse, 18 and 19 polygon): 1 done, 0
    // nothing drawn, -1 failure.
    std::int32_t selectShape(std::int32_t code, const SelectionParams &body, const Point *points,
                             std::int32_t count, std::unique_ptr<Mask> *replaced,
                             LayerCacheCtx &ctx, std::int32_t &maskIndex, Box &update);
    // Dark paint selected; the resulting mask index or -1.
    std::int32_t maskFromLuminance(const SelectionParams &body, std::unique_ptr<Mask> *replaced,
                                   LayerCacheCtx &ctx, Box &rect);
    // The layer's alpha replaces the mask at the index (mode 1 too); the index or -1.
    std::int32_t maskFromLayerOpacity(std::int32_t maskIndex, std::int32_t mode, LayerBase &layer,
                                      std::unique_ptr<Mask> *replaced, Box &rect);
    std::int32_t maskFromFolderOpacity(std::int32_t maskIndex, std::int32_t mode,
                                       std::int32_t layerIndex, std::unique_ptr<Mask> *replaced,
                                       Box &rect);
    // The fully transparent part selected; the resulting mask index or -1.
    std::int32_t maskFromTransparent(const SelectionParams &body, std::unique_ptr<Mask> *replaced,
                                     LayerCacheCtx &ctx, Box &rect);
    // A command's coverage image (already checked against its data) as the mask.
    bool maskFromCoverageImage(const CoverageImageParams &body, const std::uint8_t *pixels,
                               std::unique_ptr<Mask> *replaced, LayerCacheCtx &ctx,
                               std::int32_t &maskIndex, Box &rect);
    // The work mask over rect made into a mask at index by the mode.
    bool copyMaskAt(std::int32_t &index, std::int32_t mode, std::unique_ptr<Mask> *replaced,
                    LayerCacheCtx &ctx, const Box &rect);

    // Area searches into the work mask, from the layer, the composite or a reference layer.
    // The region connected to the seed (16.16), kept inside the selection rows when given:
    // 1 found, 0 the seed lies outside, -1 failure.
    std::int32_t SeedFill(std::int32_t row, Point seedFixed, const SeedFillSettings &settings,
                          LayerCacheCtx &ctx, MaskRowSource *selection, Box &searchRect,
                          Box &filled);
    // Every pixel near the seed's colour, connected or not, inside the limit: 1 or -1.
    std::int32_t ColorRangeFill(std::int32_t row, Point seed, const SeedFillSettings &settings,
                                LayerCacheCtx &ctx, Box &searchRect, Box &result, const Box *limit);
    // The region search of the seed (integer pixels) limited to the selection's bounds, then
    // cut by the selection rows and the texture; then paintWorkMask.
    std::int32_t regionFillArea(std::int32_t layerIndex, Point seed,
                                const SeedFillSettings &settings, LayerCacheCtx &ctx, Box &rect);
    // The bucket's search with the paper's selection rows and texture; then paintWorkMask.
    std::int32_t seedFillArea(const FillParams &params, Point seedFixed,
                              const SeedFillSettings &settings, LayerCacheCtx &ctx, Box &rect);

private:
    // The layer an area search reads: the filled layer or a reference (a folder flattened into
    // temp), loaded into the layer cache, with slot 0 cleared for the work mask. -1 failure.
    std::int32_t prepareSearch(std::int32_t row, const SeedFillSettings &settings,
                               LayerCacheCtx &ctx, std::unique_ptr<LayerBase> &temp,
                               bool &reference);
    // A new layer holding the folder's children composited over the paper; null on failure.
    std::unique_ptr<LayerBase> folderComposite(std::int32_t row);
    // Multiplies the work mask over rect by the paper texture's rows.
    bool applyTextureToWorkMask(LayerCacheCtx &ctx, const Box &rect);
    // Writes rect of the flat cache back into the layer after saving what it covers.
    std::int32_t commitFill(std::int32_t row, LayerBase &layer, LayerCacheCtx &ctx, const Box &rect,
                            bool withBorder, FillUndoData *undo);

    MaskList masks_{this};
    MaskRowSource maskRows_;
};

// Sets the chosen channels (1 B, 2 G, 4 R, 8 A) of a rectangle, clipped to the image and
// written back, to the colour's bytes; false when nothing is left.
bool fillChannelsClipped(Dib32 &image, Box &rect, std::uint32_t color, std::uint32_t channels);

} // namespace morvane
