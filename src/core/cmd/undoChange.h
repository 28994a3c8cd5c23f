#pragma once

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/cmd/maskSlotChange.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/shapes/areaFill.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace morvane {

// Kinds of undo records; every change type names the kind of record that keeps it.
enum UndoKind : std::uint32_t {
    kUndoKindPaper = 1,
    kUndoKindLayer = 2,
    kUndoKindMask = 3,
    kUndoKindPixel = 4,
};

// What a command changed, one type per shape of change: the rows, values and the objects it
// took out of the paper (a removed or replaced layer, a mask, a plane, a texture). The undo
// record keeps the change itself: undo and redo exchange its objects with the paper's. It
// takes the change only when it accepts the whole of it; a refused change keeps its objects,
// so they are freed with the description and the paper is left as it is.
namespace undoChange {

// A layer a change names. `owned` is the layer while the change holds it out of the paper;
// `listed` is the one the list holds at the change's row (or, for a layer out of the list,
// that layer itself), set when the record takes the change, so that undo and redo touch only
// the layer they left there.
struct HeldLayer {
    std::unique_ptr<LayerBase> owned;
    LayerBase *listed = nullptr;

    HeldLayer() = default;
    template <class Layer> HeldLayer(std::unique_ptr<Layer> layer) : owned(std::move(layer)) {}
    explicit operator bool() const { return owned != nullptr; }
};

// Layer changes.

// The layer at `index` is new.
struct AddedLayer {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer layer{}; // the new layer while an undo holds it out
};

// The command took `layer` out of row `index`.
struct RemovedLayer {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer layer;
};

// The command took the folder `layer` out of row `index` and lifted its `members` rows one
// level.
struct RemovedFolder {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer layer;
    std::int32_t members = 0;
};

// The layer at `index` replaced `old`; undo and redo exchange the two.
struct ReplacedLayer {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer old;
};

// The command moved one layer from row `from` to row `to`; a move to another level also set
// its folder depth.
struct MovedLayer {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool setsDepth = false;
    std::int32_t depthBefore = 0;
    std::int32_t depthAfter = 0;
};

// The command moved a folder row with the `members` rows that follow it.
struct MovedFolder {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t members = 0;
    std::int32_t depthBefore = 0;
    std::int32_t depthAfter = 0;
};

// The command changed the folder depth of `rows` rows from `first` on by `delta`.
struct ShiftedDepths {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t first = 0;
    std::int32_t rows = 0;
    std::int32_t delta = 0;
};

// The command removed `extra` + 1 rows from `first` on (a folder with its members);
// `removed` holds them while they are out. `cacheRow` is the row whose cached layer goes stale.
struct RemovedRun {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::unique_ptr<LayerPtrList> removed;
    std::int32_t cacheRow = 0;
};

// The command put `extra` + 1 new rows at `first` (a duplicated folder).
struct InsertedRun {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::unique_ptr<LayerPtrList> held{}; // the new rows while an undo holds them out
};

// The command replaced `old->count()` rows from `first` on (the contents of the folder at
// `index`); `old` holds the other versions.
struct ExchangedRun {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::int32_t first = 0;
    std::unique_ptr<LayerPtrList> old;
};

// The command replaced layers of the folder at `index` anywhere in the list; each old layer
// keeps its row as its index (a folder transform).
struct ExchangedStored {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::unique_ptr<LayerPtrList> old;
};

// The command merged the layer at `upperIndex` into the one at `index`: `old` is the lower
// layer as it was, `upper` the upper layer the merge removed (held while the merge stands).
struct MergedLayers {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer old;
    std::int32_t upperIndex = 0;
    HeldLayer upper;
};

// The command replaced the layer at `index` and the one at `upperIndex`.
struct ReplacedPair {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer old;
    std::int32_t upperIndex = 0;
    HeldLayer upperOld;
};

// The command replaced the layer at `index` and put a new one, `added`, after it.
struct SplitLayer {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    HeldLayer old;
    HeldLayer added{};
};

// The command replaced `extra` + 1 rows from `first` on by one layer. `old` is a queue:
// while the command stands it holds the replaced layers in list order, after an undo the
// single new layer. `cacheRow` is the row whose cached layer goes stale.
struct CollapsedRun {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::unique_ptr<LayerPtrList> old;
    std::int32_t cacheRow = 0;
};

// The command set the colour of the single-colour layer at `index`.
struct Recoloured {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::uint32_t colourBefore = 0;
    std::uint32_t colourAfter = 0;
    LayerBase *listed = nullptr;
};

// The command gave the layer at `index` another texture; `old` is the other one (none when
// there is none).
struct Retextured {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::unique_ptr<PatternParams> old;
    LayerBase *listed = nullptr;
};

// The command replaced the extra planes (the watercolour border) of the layer at `index`.
struct ReplacedExtraPlanes {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::unique_ptr<BlkPlaneGA8> old;
    LayerBase *listed = nullptr;
};

// The command replaced the alpha plane of the layer at `index`.
struct ReplacedAlphaPlane {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    std::unique_ptr<BlkImgChannel> old;
    LayerBase *listed = nullptr;
};

// The command set the attributes of the layer at `index`, and its name when `oldName` is
// given; undo and redo exchange them with the layer's.
struct ChangedAttributes {
    static constexpr UndoKind kKind = kUndoKindLayer;
    std::int32_t index = 0;
    LayerAttrs old;
    std::unique_ptr<std::string> oldName;
    LayerBase *listed = nullptr;
};

// Paper changes.

// The paper's dpi or colour before and after.
struct PaperResolution {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::int32_t before = 0;
    std::int32_t after = 0;
};
struct PaperColour {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::uint32_t before = 0;
    std::uint32_t after = 0;
};

// The paper colour `colourBefore` became the layer at `index`.
struct BackgroundLayer {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::int32_t index = 0;
    std::uint32_t colourBefore = 0;
};

// The visible flags of every layer before and after.
struct LayerVisibility {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// A new paper size: the layers and masks of the other size, where the old paper's origin
// lies on the new one (or, resampled, the paper scaled to the new size), and both sizes.
struct PaperGeometry {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::unique_ptr<LayerPtrList> layers;
    std::unique_ptr<OwnedMaskList> masks;
    Point offset{};
    Size oldSize{};
    Size newSize{};
    bool resampled = false;
};

// Every layer cropped to the paper: the other versions, each keeping its row as its index.
struct CroppedLayers {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::unique_ptr<LayerPtrList> layers;
};

// A single-colour layer at `index` became a mask, or a mask became one; `layer` is the layer
// while it is out of the list (none for a mask turned into a layer).
struct LayerAndMask {
    static constexpr UndoKind kKind = kUndoKindPaper;
    std::int32_t index = 0;
    std::unique_ptr<LayerBase> layer;
    MaskSlotChange change;
};

// Mask changes; `mask` is the mask the command changed.

// The command inverted the mask (inverting again takes it back).
struct MaskInverted {
    static constexpr UndoKind kKind = kUndoKindMask;
    std::int32_t mask = 0;
};

// The command moved a mask from row `from` to row `mask`.
struct MaskMoved {
    static constexpr UndoKind kKind = kUndoKindMask;
    std::int32_t mask = 0;
    std::int32_t from = 0;
};

// The command renamed the mask; `name` is the other name.
struct MaskRenamed {
    static constexpr UndoKind kKind = kUndoKindMask;
    std::int32_t mask = 0;
    std::string name;
};

// The command replaced, added or removed a mask of the list.
struct MaskSlotChanged {
    static constexpr UndoKind kKind = kUndoKindMask;
    std::int32_t mask = 0;
    MaskSlotChange change;
};

// Pixel changes.

// A stroke or a bleed on the layer at `layer`; its pixels come when it ends.
struct StrokedPixels {
    static constexpr UndoKind kKind = kUndoKindPixel;
    std::int32_t layer = 0;
};

// A fill on the layer at `layer`, with the pixels as they were.
struct FilledPixels {
    static constexpr UndoKind kKind = kUndoKindPixel;
    std::int32_t layer = 0;
    FillUndoData pixels;
};

} // namespace undoChange

using UndoChange =
    std::variant<std::monostate, undoChange::AddedLayer, undoChange::RemovedLayer,
                 undoChange::RemovedFolder, undoChange::ReplacedLayer, undoChange::MovedLayer,
                 undoChange::MovedFolder, undoChange::ShiftedDepths, undoChange::RemovedRun,
                 undoChange::InsertedRun, undoChange::ExchangedRun, undoChange::ExchangedStored,
                 undoChange::MergedLayers, undoChange::ReplacedPair, undoChange::SplitLayer,
                 undoChange::CollapsedRun, undoChange::Recoloured, undoChange::Retextured,
                 undoChange::ReplacedExtraPlanes, undoChange::ReplacedAlphaPlane,
                 undoChange::ChangedAttributes, undoChange::PaperResolution,
                 undoChange::PaperColour, undoChange::BackgroundLayer, undoChange::LayerVisibility,
                 undoChange::PaperGeometry, undoChange::CroppedLayers, undoChange::LayerAndMask,
                 undoChange::MaskInverted, undoChange::MaskMoved, undoChange::MaskRenamed,
                 undoChange::MaskSlotChanged, undoChange::StrokedPixels, undoChange::FilledPixels>;

// The changes of one command in the order it made them, so that a command that changes a
// layer and the mask beside it hands over two changes; unused places hold no change. A fixed
// list: handing changes over never allocates.
using UndoChanges = std::array<UndoChange, 2>;

// The kind of record that keeps a change of this type; 0 for none.
template <class Change> constexpr std::uint32_t kUndoKindOf = Change::kKind;
template <> inline constexpr std::uint32_t kUndoKindOf<std::monostate> = 0;

} // namespace morvane
