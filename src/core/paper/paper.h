#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/base/xdib32.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/activeMaskTexture.h"
#include "core/paper/dirtyRectList.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/maskRowSource.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/pendingTiles.h"
#include "core/view/reducedImage.h"

#include <cstdint>
#include <memory>

namespace morvane {

class BMP;
class EditTarget;
class LayerCacheCtx;
class LayerPtrList;
class ProgressSink;
class SpanProcessor;
struct EditTargetSource;
struct FillParams;
struct LayerTransformGeometry;
struct OwnedMaskList;
struct TransformParams;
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
    // setup for a file reader that composites the whole paper once its layers are in
    // (recomposeAll): the composite is left unwritten until then, so a large paper's composite
    // is written once rather than filled first and composited over. Should that composite fail,
    // the composite is filled with the paper colour instead, so it never shows unset memory.
    bool setupForLoad(Size size, std::int32_t resolution);
    // A paper holding a bitmap: its size, its resolution from the pixels per metre, and the
    // bitmap copied into the bottom layer.
    bool setupFromImage(BMP &bitmap);
    // A new size (at least 8 x 8, no upper clamp): composite, layer list and queue follow, and
    // the whole paper is composited again. False, with the paper as it was, only when no
    // composite of the new size can be had; a composite that then fails to be drawn shows the
    // paper colour and stays to be drawn when it is next read.
    bool setSize(Size size);
    // Composites the layer stack into a rectangle of the composite (clipped to the paper and
    // written back) with the document's display overrides, then redraws that area of the
    // preview, or queues it when deferred. False when nothing was composited.
    bool recompose(Box &rect, const ComposeOverrides *overrides, bool deferred);
    // The whole paper composited and the preview redrawn.
    bool recomposeAll(const ComposeOverrides *overrides = nullptr);
    // recomposeAll for a paper just read from a file, without the wait: every tile of the
    // composite is composited when something first reads it (ensureComposed) or in the idle
    // steps, and the preview is queued for them. A large paper's first paint then costs the
    // tiles it shows, and the composite's fresh pages are touched only as tiles are drawn.
    void recomposeLazily();
    // Composites the tiles rect meets that are still pending (left by recomposeLazily, or by a
    // composite that failed); one test when none are. A tile the compositor cannot draw stays
    // pending and shows the paper colour meanwhile, never unset memory: false then, and the
    // caller must not take that part of the composite for the picture.
    bool ensureComposed(const Box &rect);
    // Composites the layer stack into a rectangle of the composite (clipped to the paper and
    // written back) with the display overrides, leaving the preview alone. Pending tiles it
    // covers only in part, or with overrides at all, are composited first, so that a later
    // read never overwrites what this call drew. False when nothing was composited; the tiles
    // rect meets are then pending again, to be drawn whole by the next read.
    bool composeRect(Box &rect, const ComposeOverrides *overrides);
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
    // Redraws a paper rectangle in the preview, or queues it when deferred. A rectangle that
    // cannot be drawn now (its composite cannot be read) is queued again: false.
    bool updatePreview(const Box &rect, bool deferred);
    // Redraws at most 200 rows of the first queued rectangle; with nothing queued, composites
    // the first row of pending tiles. False when nothing was drawn, so that idle processing
    // stops until the next pass when memory is short.
    bool previewIdleStep();
    // The preview's placement area as a thumbnail of at most 256 x 256; a preview still waiting
    // for a lazily composited paper is drawn whole first, as an eager open had drawn it. False
    // when it cannot be drawn (memory short too).
    bool renderPreviewTo(Dib32 &target);

    std::int32_t resolution() const { return resolution_; }
    // The resolution as given, unclamped (the resolution command stores what it is sent).
    void setResolution(std::int32_t dpi) { resolution_ = dpi; }
    Size size() const { return {width_, height_}; }
    std::uint32_t paperColor() const { return paperColor_; }
    void setPaperColor(std::uint32_t color);
    std::int32_t currentLayer() const { return currentLayer_; }
    LayerList &layers() { return layers_; }
    const LayerList &layers() const { return layers_; }
    // The whole composite, every pending tile composited first: for readers of all of it.
    // None when a tile cannot be composited now (memory short): the reader fails, and the
    // tile is tried again by the next read.
    XDib32 *composite() { return ensureComposed({0, 0, width_, height_}) ? &composite_ : nullptr; }
    // The composite as it stands, pending tiles unwritten: for readers that call
    // ensureComposed over what they read, and for questions about the image (size, validity).
    XDib32 &lazyComposite() { return composite_; }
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
    // Fills the composite with the paper colour when it has not been written whole since it
    // was made (a load's, or one of a new size), and marks it written, every tile pending.
    void fillUnsetComposite();
    bool setupPaper(Size size, std::int32_t resolution, bool fillComposite);
    void resetQueue();
    // Draws a paper area into the preview at the placement.
    bool drawPreviewArea(const Box &area);
    // Draws the preview pixels that show a paper area from the current reduced image.
    bool drawReducedPart(const Box &area);

    const PaperLimits *limits_;
    std::int32_t resolution_ = kDefaultResolution;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t paperColor_ = 0xFFFFFFFF;
    std::int32_t currentLayer_ = 0;
    LayerList layers_;
    LayerCompositor compositor_;
    XDib32 composite_;
    // Set by setupForLoad and setSize until the whole composite has been written.
    bool compositeUnset_ = false;
    // The composite's tiles still to be composited: left by recomposeLazily, or by a composite
    // that failed.
    PendingTiles pending_;
    // The preview waits in the queue for tiles not yet composited (set by recomposeLazily and
    // layoutPreview, and when a draw could not read the composite; cleared when the queue is
    // worked off or drawn whole).
    bool previewBehind_ = false;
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
    // The paper's texture, and the same texture as the selection rows read it.
    ActiveTexture &texture() { return texture_; }
    MaskTexture &maskTexture() { return maskTexture_; }
    // The selection of a new paper as mask 0; the current and second mask become 0.
    bool createSelectionMask();
    // The mask tool window's row: clamped to the masks (0 without masks).
    std::int32_t setSecondMask(std::int32_t index);
    // The mask the selection draws from, clamped the same way.
    std::int32_t setCurrentMask(std::int32_t index);
    // Clamps the current and second mask to the masks after their number changed.
    void clampMaskIndices();
    // Traces the border of the mask at index for the marching ants, then binds the row source
    // to the current mask again. Always true.
    bool loadDrawMask(std::int32_t index, LayerCacheCtx &ctx, const Box *limit);
    // The pixels under a mask's content, from a layer or (negative index) the composite.
    bool extractMaskedImage(std::int32_t layerIndex, std::int32_t maskIndex, Dib32 &dst,
                            const Box *limit);
    // Multiplies an 8-bit image, or the alpha of a 32-bit one, over rect (image coordinates,
    // cut to the image) by the layer's texture read at paperPos for rect's corner. False
    // without a ready texture or for another pixel size.
    static bool applyLayerTexture(DibCore &image, Box rect, Point paperPos, const LayerBase &layer);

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

    // --- Layer and mask operations on the whole paper --------------------------------------
    // Each hands the layers and masks it replaces or removes to the caller's undo record (or
    // deletes them when no place is given) and keeps the current layer and the current and
    // second mask inside the lists. A failure leaves the paper as it was.

    // Moves a row to `to`; the new position becomes the current layer. The position or -1.
    std::int32_t moveLayer(std::int32_t from, std::int32_t to);
    // The same, and the moved layer takes the folder depth `depth`.
    std::int32_t moveLayerToDepth(std::int32_t from, std::int32_t to, std::int32_t depth);
    // Takes a row out; never the last layer. A current layer above 0 at or above the row moves
    // down by one.
    bool removeLayer(std::int32_t index, std::unique_ptr<LayerBase> *out);

    // A single-colour layer's alpha combined into the mask at maskIndex by the mode (mode 1
    // replaces as well); the layer then leaves the stack. rect receives the bounds of its
    // painted alpha ({0, 0, 8, 8} without). The combination's result (the mask index) or -1;
    // never the last layer.
    std::int32_t maskFromSingleColorLayer(std::int32_t index, std::int32_t maskIndex,
                                          std::int32_t mode, Box &rect,
                                          std::unique_ptr<LayerBase> *oldLayer,
                                          std::unique_ptr<Mask> *oldMask);
    // The mask at maskIndex becomes a single-colour layer of the colour directly above the row
    // and is emptied (the former mask goes to oldMask). The new row, made current, or -1.
    std::int32_t moveMaskToLayer(std::int32_t index, std::int32_t blendMode, std::uint8_t opacity,
                                 std::uint32_t color, std::int32_t maskIndex,
                                 std::unique_ptr<Mask> *oldMask);
    // As moveMaskToLayer, the mask left as it is; it must have an image.
    std::int32_t copyMaskToLayer(std::int32_t index, std::int32_t maskIndex, std::int32_t blendMode,
                                 std::uint8_t opacity, std::uint32_t color);
    // Where the layer's paint and the mask's content meet. A mask with an image but nothing
    // in it gives {0, 0, 8, 8} and true; every other failure {0, 0, 8, 8} and false. Both are
    // compacted on the way.
    bool layerMaskRect(std::int32_t layerIndex, std::int32_t maskIndex, Rect &out);
    // What lies outside the mask stays in the row, what lies inside goes to a new row directly
    // above, which becomes current. The split layer goes to old. The new row or -1.
    std::int32_t splitLayerByMask(std::int32_t layerIndex, std::int32_t maskIndex,
                                  std::unique_ptr<LayerBase> *old, bool extend);
    // A copy of what lies inside the mask directly above the row, made current; the row or -1.
    std::int32_t newLayerFromMask(std::int32_t layerIndex, std::int32_t maskIndex, bool extend);
    // The working copies of a transform or move preview: with a mask that has an image, the
    // two sides of the mask (the first option byte set: both cut out, the second option byte
    // choosing which side moves; clear: the layer itself and the side that moves); without,
    // for a layer target, a copy of the layer (grown by the margin). Folders go through
    // their own preparations.
    bool prepareEditTarget(EditTarget &target);
    // Switches a prepared target between cutting the moving part out (cut) and copying it.
    // A layer target keeps the layer left behind only for a copy (for a folder, its flattened
    // copy); a mask target's first working layer becomes the cut-out part or the row itself.
    // False for a missing layer, or for a mask target whose mask has no image.
    bool bindEditTarget(EditTarget &target, bool cut);

    // Transforms. The body's fields come in params; the four destination corners (16.16) and,
    // for the matrix form, the six affine values come separately, checked by the caller's
    // reader: a matrix form without a matrix, a bad matrix or corners that reach further than
    // one largest paper beyond the paper are refused.
    // One row, with the part inside the mask when maskIndex is not negative; the changed area
    // goes to rect and the replaced layer to old.
    bool transformLayer(LayerCacheCtx &cache, std::int32_t row, std::int32_t maskIndex,
                        const TransformParams &params, const Point corners[4], const double *matrix,
                        Box &rect, std::unique_ptr<LayerBase> *old);
    // The part of the row inside the mask transformed and joined to the rest. With oldMask the
    // mask is transformed too and replaced, the former mask handed out there.
    bool transformLayerWithMask(LayerCacheCtx &cache, std::int32_t row, std::int32_t maskIndex,
                                const TransformParams &params, const Point corners[4],
                                const double *matrix, Box &rect, std::unique_ptr<LayerBase> *old,
                                std::unique_ptr<Mask> *oldMask);
    // Every layer of rows first .. first + count - 1 that is shown within the range, each as
    // transformLayer does. rect grows from the source rectangle by each changed area; out
    // receives the replaced layers (each keeping its row as its index). The number
    // transformed, or -1 with every row as it was.
    std::int32_t transformFolder(LayerCacheCtx &cache, std::int32_t first, std::int32_t count,
                                 const TransformParams &params, const Point corners[4],
                                 const double *matrix, Box &rect,
                                 std::unique_ptr<LayerPtrList> *out);
    // The same with the mask of params (each row transformed with its masked part); the mask
    // itself is transformed once, with the last row shown, and its former version handed out.
    std::int32_t transformFolderWithMask(LayerCacheCtx &cache, std::int32_t first,
                                         std::int32_t count, const TransformParams &params,
                                         const Point corners[4], const double *matrix, Box &rect,
                                         std::unique_ptr<LayerPtrList> *out,
                                         std::unique_ptr<Mask> *oldMask);

    // A new paper size (raised to at least 8 x 8) with every layer and mask moved by offset
    // onto a canvas covering the new paper. False when nothing changes or on failure; every
    // new layer and mask is made before any is exchanged.
    bool resizeCanvas(Size size, Point offset, std::unique_ptr<LayerPtrList> *oldLayers,
                      std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress);
    // The same, every layer and mask resampled to the new pixel dimensions. With the command
    // manager's layer cache each layer is read from a flat copy whose colours are bled into
    // the transparent pixels at its edges, so that no colour of emptiness is averaged in.
    bool changeResolution(Size size, std::unique_ptr<LayerPtrList> *oldLayers,
                          std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress,
                          LayerCacheCtx *cache = nullptr);

    // Selection commands. Select all: the mask becomes 255 over the layer's rectangle
    // (rect receives it).
    bool selectLayerArea(std::int32_t layerIndex, std::int32_t maskIndex,
                         std::unique_ptr<Mask> *old, Box &rect);
    // Deselect: an empty mask of the same name takes the mask's place; rect receives the
    // area it covered.
    bool clearMask(std::int32_t maskIndex, std::unique_ptr<Mask> *old, Box &rect);
    // Takes a mask out of the list; never the last one.
    bool deleteMask(std::int32_t maskIndex, std::unique_ptr<Mask> *out);
    // Inverts every pixel of the mask's rectangle (rect receives it).
    bool invertMask(std::int32_t maskIndex, Box &rect);

private:
    // The layer and mask as an edit target's objects, in the command manager's layer cache.
    EditTargetSource editTargetSource(LayerCacheCtx &cache);
    // Prepares the target of a transform and makes its working images; the matrix form first
    // weights the colours of the working image by its alpha, which the geometry then records.
    bool prepareTransform(EditTarget &target, LayerCacheCtx &cache, std::int32_t row,
                          std::int32_t maskIndex, const TransformParams &params,
                          LayerTransformGeometry &geometry);
    // The transform's geometry from the body and the separate values; false when they do not
    // make a transform of this paper.
    bool transformGeometry(const TransformParams &params, const Point corners[4],
                           const double *matrix, LayerTransformGeometry &out) const;
    // transformFolder and transformFolderWithMask; maskIndex -1 transforms no masked parts.
    std::int32_t transformRange(LayerCacheCtx &cache, std::int32_t first, std::int32_t count,
                                std::int32_t maskIndex, const TransformParams &params,
                                const Point corners[4], const double *matrix, Box &rect,
                                std::unique_ptr<LayerPtrList> *out, std::unique_ptr<Mask> *oldMask);
    // Takes a row out of the stack; the current layer follows the rows above it.
    void detachLayer(std::int32_t index, std::unique_ptr<LayerBase> *out);

private:
    // The layer an area search reads: the filled layer or a reference (a folder flattened into
    // temp), loaded into the layer cache, with slot 0 cleared for the work mask. -1 failure.
    std::int32_t prepareSearch(std::int32_t row, const SeedFillSettings &settings,
                               LayerCacheCtx &ctx, std::unique_ptr<LayerBase> &temp,
                               bool &reference);
    // A new layer holding the folder's children composited over the paper; null on failure.
    std::unique_ptr<LayerBase> folderComposite(std::int32_t row);
    // The composite over rect made again from the layers, opaque, for a search to read: what
    // it finds then depends on the layers alone, not on which of the document's redraws ran
    // since the last change (a replayed script and an undone size change redraw otherwise).
    bool composeSearchSource(const Box &rect);
    // Multiplies the work mask over rect by the paper texture's rows.
    bool applyTextureToWorkMask(LayerCacheCtx &ctx, const Box &rect);
    // Writes rect of the flat cache back into the layer after saving what it covers.
    std::int32_t commitFill(std::int32_t row, LayerBase &layer, LayerCacheCtx &ctx, const Box &rect,
                            bool withBorder, FillUndoData *undo);

    MaskList masks_{[this] { return size(); }};
    ActiveTexture texture_;
    ActiveMaskTexture maskTexture_{texture_};
    MaskRowSource maskRows_;
};

// Sets the chosen channels (1 B, 2 G, 4 R, 8 A) of a rectangle, clipped to the image and
// written back, to the colour's bytes; false when nothing is left.
bool fillChannelsClipped(Dib32 &image, Box &rect, std::uint32_t color, std::uint32_t channels);

} // namespace morvane
