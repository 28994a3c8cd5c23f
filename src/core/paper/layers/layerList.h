#pragma once

#include "core/base/box.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/layers/namedLayerList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMP;
class LayerCacheCtx;
class Mask;
class XDib32;
struct PaperLimits;
struct LayerDesc;

// One row of the layer window: folders with their descendant count; the descendants of a
// collapsed folder get no rows.
struct LayerRow {
    std::int32_t row = -1;
    std::int32_t index = -1;
    std::int32_t depth = -1;
    std::int32_t childCount = 0; // -1 when a row following a folder is missing
    std::uint8_t isFolder = 0;
    std::uint8_t collapsed = 0;
    friend bool operator==(const LayerRow &, const LayerRow &) = default;
};

// The ordered stack of layers of one paper. Row 0 is the bottom. The tree of folders and
// clipping groups is implicit in the order and the depth of the rows: a folder at depth d is
// followed directly by its descendants (the following rows deeper than d), and a clipped layer
// belongs to the nearest non-clipped row below it at the same depth, when only clipped rows of
// that depth lie between them. Operations that replace or remove layers hand the old layers
// out (an undo record then owns them) or delete them when no place is given.
class LayerList : public NamedLayerList {
public:
    explicit LayerList(const PaperLimits *limits);
    ~LayerList() override;

    const PaperLimits *limits() const { return limits_; }
    std::int32_t paperWidth() const { return paperWidth_; }
    std::int32_t paperHeight() const { return paperHeight_; }
    Size paperSize() const { return {paperWidth_, paperHeight_}; }
    void setPaperSize(Size size) {
        paperWidth_ = size.w;
        paperHeight_ = size.h;
    }
    std::uint32_t paperColor() const { return paperColor_; }
    void setPaperColor(std::uint32_t color) { paperColor_ = color; }

    // --- The list level ---------------------------------------------------------------
    // Inserting takes the layer over; a layer that cannot be inserted is deleted.
    std::int32_t addHead(std::unique_ptr<LayerBase> layer);
    std::int32_t addTail(std::unique_ptr<LayerBase> layer);
    // Before the row at index (index = count appends); the position or -1.
    std::int32_t insertAt(std::int32_t index, std::unique_ptr<LayerBase> layer);
    // Directly above the row at index (an empty list takes it as row 0); the position or -1.
    std::int32_t insertAfter(std::int32_t index, std::unique_ptr<LayerBase> layer);
    // Takes the layer out of the list and hands it out.
    bool detachAt(std::int32_t index, std::unique_ptr<LayerBase> *out);
    bool removeAt(std::int32_t index);
    // Moves a row so that it lands at `to`; the new position or -1. No renumbering.
    std::int32_t moveLayer(std::int32_t from, std::int32_t to);
    // Puts `layer` in the row's place and hands the former layer back through `layer`.
    void swapAt(std::int32_t index, std::unique_ptr<LayerBase> &layer);

    // Positions into the layers, then the row table.
    std::int32_t renumber() override;
    // Rebuilds the row table; the number of rows.
    std::int32_t buildRows();
    const std::vector<LayerRow> &rows() const { return rows_; }
    // The layer count the row table was last built for (-1 during a rebuild).
    std::int32_t rowsBuilt() const { return rowsBuilt_; }

    std::string nextLayerName();
    std::string nextFolderName();
    // The numbers of the last default layer and folder names given; a loaded paper puts
    // back the ones it was saved with.
    std::int32_t folderCounter() const { return folderCounter_; }
    void setNameCounters(std::int32_t layer, std::int32_t folder) {
        nameCounter_ = layer;
        folderCounter_ = folder;
    }

    // The layer's own information plus the requested tree results; false without a layer.
    bool getLayerInfo(std::int32_t index, LayerInfo &info) const;
    // The folder of a row (the row itself for a folder), with its descendant count; -1.
    std::int32_t findFolder(std::int32_t index, std::int32_t *count = nullptr) const;
    // The number of clipped layers resting on the row.
    std::int32_t clippedCount(std::int32_t index) const;
    // The clipping base of a clipped row; -1 when the row is not clipped or has no base.
    std::int32_t clipBaseOf(std::int32_t index) const;
    // The folder at `depth` that contains the row (the row itself at that depth); -1.
    std::int32_t findAncestorAtDepth(std::int32_t index, std::int32_t depth) const;
    // Descendants of a folder row: the following rows deeper than it.
    std::int32_t descendantCount(std::int32_t index) const;
    // Whether every layer sits at the top level or right inside a folder: a row is at most one
    // level deeper than the row under it, and only when that row is a folder. The paper file
    // can hold no other order.
    bool depthsNested() const;
    // A change of the rows' order, depths or types that is kept only while the depths still
    // nest. `change()` makes it and gives a row (>= 0), or a negative value when it made
    // nothing; when the depths no longer nest, `undo(row)` takes it back exactly. Neither
    // renumbers: the caller does as its change needs. The row; -1 when the change failed;
    // kNotNested when it was taken back.
    static constexpr std::int32_t kNotNested = -2;
    template <class Change, class Undo> std::int32_t changeNested(Change &&change, Undo &&undo) {
        const std::int32_t row = change();
        if (row < 0)
            return -1;
        if (!depthsNested()) {
            undo(row);
            return kNotNested;
        }
        return row;
    }

    // --- Making layers and copies ------------------------------------------------------
    // A new layer object of type 1, 2 or 3 owned by this list, without images; none else.
    virtual std::unique_ptr<LayerBase> newLayerObject(std::int32_t index, std::int32_t type);
    // A created (sized, empty) layer, not inserted; none on failure. Without previewNow its
    // preview is left to the caller (LayerBase::create).
    std::unique_ptr<LayerBase> createLayer(std::int32_t index, const Box &rect, std::int32_t type,
                                           std::int32_t blendMode, std::uint8_t opacity,
                                           bool previewNow = true);
    // A new named layer filled with its neutral colour, directly above the row at index; the
    // position or -1.
    std::int32_t addLayer(std::int32_t index, const Box &rect, std::int32_t blendMode,
                          std::uint8_t opacity, std::int32_t type);
    // A new folder over the paper (depth -1: that of the row at index); the position or -1.
    std::int32_t addFolder(std::int32_t index, std::uint8_t opacity, bool visible,
                           std::int32_t depth, const std::string *name);
    // A layer or folder made from a description (from a command or a recording). A
    // description that does not fit the list (canvas, blend mode, depth) is refused: -1.
    // made, when given, is the layer makeLayerFromDesc made for this description; without it
    // the layer is made here.
    std::int32_t addLayerFromDesc(const LayerDesc &desc, std::unique_ptr<LayerBase> made = {});
    // The layer of a description (no folder), created and filled with its neutral colour but
    // neither named nor inserted; none on failure. It reads nothing of the list but its paper
    // size, so that a reader can make the layers of many descriptions side by side before it
    // adds them in their order.
    std::unique_ptr<LayerBase> makeLayerFromDesc(const LayerDesc &desc);
    // A new layer holding a bitmap: from a description (its position is the paste point) or
    // on a canvas covering the paper and the bitmap. outRect receives the content bounds.
    // The position or -1 (no layer is left behind).
    std::int32_t addImageLayer(std::int32_t index, BMP &bitmap, const LayerDesc *desc,
                               Box &outRect);
    // Whether a description fits: sane on its own, and its depth nests with the rows around
    // the place it goes to.
    bool descFits(const LayerDesc &desc) const;
    // A single-colour layer of the colour directly above the row at index whose coverage is
    // the mask (none, or a mask without image: an empty layer over the paper); its canvas
    // covers the paper and the mask. The position or -1 (no layer is left behind).
    std::int32_t addSingleColorLayerFromMask(std::int32_t index, std::int32_t blendMode,
                                             std::uint8_t opacity, std::uint32_t color,
                                             const Mask *mask);
    // A copy of a layer, of another type when type is not 0; none on failure.
    std::unique_ptr<LayerBase> duplicateLayerObject(const LayerBase *source, std::int32_t type,
                                                    bool keepName);
    // A copy of the row inserted at destination (0..count); the position or -1. No renumber.
    virtual std::int32_t duplicateLayerTo(std::int32_t source, std::int32_t destination);
    std::unique_ptr<LayerBase> cloneLayer(std::int32_t index);
    // A copy of the row's layer with its watercolour border baked into the image; none when
    // the layer has no extra planes or the copy fails. Not inserted.
    std::unique_ptr<LayerBase> bakePlanesCopy(std::int32_t index);
    // The row's layer as another type, in its place. A single-colour layer made from a normal
    // one takes the colour when its top byte is 0, and with fromLuminance the old picture's
    // darkness as its alpha.
    bool convertLayerType(std::int32_t index, std::int32_t type, std::uint32_t color,
                          bool fromLuminance, std::unique_ptr<LayerBase> *old);
    // A new layer of the same kind filled with the colour in the row's place.
    bool clearLayer(std::int32_t index, std::uint32_t color, std::unique_ptr<LayerBase> *old);
    // A copy on another canvas, the pixels kept at their paper positions.
    std::unique_ptr<LayerBase> relocatedCopy(const LayerBase &layer, const Box &rect);
    // A copy whose content (or canvas) is moved by an offset; `dirty` receives the area that
    // changed.
    std::unique_ptr<LayerBase> shiftedCopy(Point offset, const LayerBase &layer, Box &dirty,
                                           bool useContentBounds);
    bool offsetLayer(std::int32_t index, Point offset, bool useContentBounds, bool asCopy,
                     Box &dirty, std::unique_ptr<LayerBase> *old);
    // A copy cropped to the paper; none when the canvas lies inside the paper or on failure.
    std::unique_ptr<LayerBase> cropLayerToPaper(std::int32_t index);
    // Crops every layer that reaches outside the paper; the number cropped, -1 on failure
    // (the stack is then as it was).
    std::int32_t cropAllLayersToPaper(LayerPtrList *out);
    // The row's content (its canvas when it has none) scaled by to / from onto a canvas that
    // covers the paper, in the row's place. dirty receives the content before and after. A
    // given layer cache is marked stale. False for a bad row or sizes, a target size outside
    // the paper limits, or on failure (the stack is then as it was).
    bool scaleLayer(std::int32_t index, Size from, Size to, Box &dirty, LayerCacheCtx *cache,
                    std::unique_ptr<LayerBase> *old);
    static Rect unionContentBounds(const LayerBase &a, const LayerBase &b);

    // --- Tree queries ------------------------------------------------------------------
    // Each layer's visible flag in list order (size rounded up to a multiple of 4, the rest
    // 0); the layer count, 0 for an empty list.
    std::int32_t saveVisibility(std::vector<std::uint8_t> &out) const;
    bool folderExtent(std::int32_t index, std::int32_t &count, std::int32_t &deepest) const;
    // The hidden folder that hides the row (a folder row tests itself first).
    bool findHiddenFolder(std::int32_t index, std::int32_t &out) const;
    // False when the row or one of its folders inside [low, high] is hidden.
    bool isVisibleThrough(std::int32_t index, std::int32_t low, std::int32_t high) const;
    // The bounds of what a row shows (a folder: its contents; a layer: with its clipping
    // group); the number of contributing layers, 0 or -1. `skip` rows were taken in.
    std::int32_t visibleBounds(std::int32_t index, Rect &rect, std::int32_t &skip) const;
    std::int32_t visibleBoundsOfRun(std::int32_t first, std::int32_t n, Rect &rect) const;
    // Visible non-folder layers inside a folder; -1 when the row is no folder.
    std::int32_t visibleLayerCount(std::int32_t folder) const;
    // Expands the folders that contain the row; true.
    bool expandParents(std::int32_t index);
    std::int32_t outermostCollapsedFolder(std::int32_t index) const;
    // True when a composite of rows 0..index stands alone.
    bool isCompositeBoundary(std::int32_t index) const;
    // The content bounds of a layer, {0, 0, 8, 8} without content; whether it has content.
    static bool contentBounds(const LayerBase &layer, Rect &out);

    // --- Tree editing --------------------------------------------------------------------
    // Moves a row with the `children` rows that follow it to `to` and shifts their depths
    // so that the row gets `depth`; the landing position of the row, or -1.
    std::int32_t moveLayers(std::int32_t from, std::int32_t to, std::int32_t depth,
                            std::int32_t children);
    bool setFolderDepth(std::int32_t index, std::int32_t depth, std::int32_t expected);
    // Removes a folder row, lifting its descendants one level; the child count or -1.
    std::int32_t releaseFolder(std::int32_t index, std::unique_ptr<LayerBase> *outFolder,
                               std::uint8_t *outFirstClipped);
    // Removes a folder with its descendants; the child count or -1.
    std::int32_t deleteFolder(std::int32_t index, LayerPtrList *out, std::uint8_t *outAny);
    // Copies a folder with its descendants directly above it; the position of the copied
    // folder, 0 when a copy failed (no copy is left behind) or -1. No renumber.
    std::int32_t duplicateFolder(std::int32_t index, std::int32_t *outCount, Rect *outRect);
    // Moves the content of every layer in a folder by an offset; the rows processed or -1
    // (the stack is then as it was).
    std::int32_t moveFolderContents(std::int32_t index, Point offset, Box &outRect,
                                    LayerPtrList *out);

    // --- Merging (layerMerge.cpp) ---------------------------------------------------------
    // The upper layer merged into a copy of the lower one (both visible non-folder layers);
    // the copy takes the lower's name. Not inserted; none on failure.
    std::unique_ptr<LayerBase> mergePair(std::int32_t upper, std::int32_t lower);
    // Merges the upper row into the lower one: kind 0 removes the upper layer, 1 keeps it,
    // 2 empties it. lower for kind 0, upper otherwise; -1 (the stack as it was) on failure.
    std::int32_t mergeDown(std::int32_t upper, std::int32_t lower, std::int32_t kind,
                           std::unique_ptr<LayerBase> *oldUpper,
                           std::unique_ptr<LayerBase> *oldLower);
    // Bakes the clipped layers of a base into it; the number merged, 0 on failure or none.
    std::int32_t mergeClipGroup(std::int32_t base, Box &outRect, LayerPtrList *out);
    // The whole stack as one normal layer: flags 0 composites the paper into image (paper
    // sized) and copies it; 1 keeps transparency; 2 takes the union of the contents as the
    // canvas. Not inserted; none on failure.
    std::unique_ptr<LayerBase> flattenAll(std::int32_t flags, XDib32 &image);
    // Replaces every row by flattenAll's layer; the former count, 0 on failure.
    std::int32_t mergeAll(std::int32_t flags, LayerPtrList *out, XDib32 &image);
    // A folder with its contents as one normal layer over the paper and the contents.
    std::unique_ptr<LayerBase> flattenFolder(std::int32_t index, std::int32_t *outCount,
                                             Rect *outRect);
    // The row's layer with its texture baked into its alpha and the texture removed, in its
    // place; false without a texture or on failure (the stack as it was).
    bool fixLayerTone(std::int32_t index, std::unique_ptr<LayerBase> *old);
    // Merges src into dst (kind 1: both as normal at full opacity) with their extra planes.
    bool blendLayerInto(LayerBase &dst, LayerBase &src, std::int32_t kind);
    // Merges the extra planes of src into those of dst; true when either has none.
    static bool mergePlanes(LayerBase &dst, const LayerBase &src);

    // --- Undo transport (no pixels are copied) -----------------------------------------
    bool insertLayers(std::int32_t index, std::int32_t n, LayerPtrList &list);
    bool removeLayers(std::int32_t index, std::int32_t n, LayerPtrList &list);
    std::int32_t swapStoredLayers(LayerPtrList &list);
    std::int32_t swapLayerRun(std::int32_t index, LayerPtrList &list);
    bool replaceRun(std::int32_t index, std::unique_ptr<LayerBase> layer, std::int32_t n,
                    LayerPtrList &list);
    bool replaceAt(std::int32_t index, std::unique_ptr<LayerBase> layer,
                   std::unique_ptr<LayerBase> *old);

private:
    std::int32_t clampedRow(std::int32_t index) const;
    // Makes room for n layers and their rows, so that an insert and the row table built after
    // it cannot fail half-way; false when the memory cannot be had (nothing changed).
    bool reserveRows(std::int32_t n) noexcept;
    // The parent folder at depth - 1 of a row, walking down; -1 when none or not a folder.
    std::int32_t parentAtDepth(std::int32_t index) const;

    const PaperLimits *limits_;
    std::int32_t paperWidth_ = 0;
    std::int32_t paperHeight_ = 0;
    std::uint32_t paperColor_ = 0xFFFFFFFF;
    std::int32_t folderCounter_ = 0;
    std::int32_t rowsBuilt_ = 0;
    std::vector<LayerRow> rows_;
};

// Hands a removed layer to the caller's place, or deletes it when there is none.
inline void handOut(std::unique_ptr<LayerBase> layer, std::unique_ptr<LayerBase> *out) {
    if (out != nullptr) {
        *out = std::move(layer);
    }
}

} // namespace morvane
