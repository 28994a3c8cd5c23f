#pragma once

#include "core/base/box.h"
#include "core/cmd/undoRecord.h"
#include "core/paper/layers/layerInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace morvane {

class BlkImgChannel;
class BlkPlaneGA8;
class LayerBase;
class LayerPtrList;
class Mask;
class PatternParams;

// Operation codes of the layer records, by the command that makes them.
enum LayerUndoOp : std::uint8_t {
    kLayerOpNew = 1,            // new layer (toggle)
    kLayerOpDelete = 2,         // delete layer (reverse toggle)
    kLayerOpMove = 3,           // move layer
    kLayerOpDuplicate = 4,      // duplicate layer (toggle at the copy)
    kLayerOpOffset = 5,         // offset layer in place
    kLayerOpOffsetCopy = 6,     // offset copy of a layer
    kLayerOpOffsetMask = 7,     // offset layer and mask
    kLayerOpOffsetMaskCopy = 8, // offset copy with the mask
    kLayerOpOffsetPart = 9,     // offset the selected part
    kLayerOpResample = 10,
    kLayerOpRotate = 11,
    kLayerOpQuarterTurn = 12,
    kLayerOpRefill = 13,
    kLayerOpColor = 14,
    kLayerOpTexture = 15,
    kLayerOpBakeTexture = 16,
    kLayerOpConvert = 17,
    kLayerOpColorFromMask = 18,
    kLayerOpMoveToLevel = 19,
    kLayerOpMoveFolder = 20,
    kLayerOpFolderLevel = 21,
    kLayerOpReleaseFolder = 22,
    kLayerOpDeleteFolder = 23,
    kLayerOpOffsetFolder = 24,
    kLayerOpOffsetFolderMask = 25,
    kLayerOpDuplicateFolder = 26,
    kLayerOpMergeFolder = 27,
    kLayerOpFolderMatrix = 28,
    kLayerOpFolderMatrixMask = 29,
    kLayerOpFolderCorners = 30,
    kLayerOpFolderCornersMask = 31,
    kLayerOpMergeRemove = 32,
    kLayerOpMergeKeep = 33,
    kLayerOpMergeEmpty = 34,
    kLayerOpMergeClipGroup = 35,
    kLayerOpMergeAll = 36,
    kLayerOpRebuildPlanes = 37,
    kLayerOpDropPlanes = 38,
    kLayerOpMaskIntoPlane = 39,
    kLayerOpFillPlane = 40,
    kLayerOpInvertPlane = 41,
    kLayerOpCropToPaper = 42,
    kLayerOpAttributes = 43,
    kLayerOpFromImage = 44,
    kLayerOpCutMasked = 45,
    kLayerOpSplitByMask = 46,
    kLayerOpNewFromMask = 47,
    kLayerOpMatrix = 48,
    kLayerOpMatrixMask = 49,
    kLayerOpCorners = 50,
    kLayerOpCornersMask = 51,
    kLayerOpFilterFirst = 52, // filters 0..10 are 52 + code, 12..17 are 51 + code
    kLayerOpFilterLast = 68,
};

// What a layer record keeps, one type per kind of step. A layer the record names is a Slot,
// a replaced mask a HeldMask; the rest are the rows, counts and values the step needs.
namespace layerUndo {

// A layer of the step: `listed` is the one the list holds at the step's row (or, for a layer
// the record took out of the list, that layer itself), `owned` the one the record holds.
struct Slot {
    std::unique_ptr<LayerBase> owned;
    LayerBase *listed = nullptr;
};

// A mask the step exchanges with the mask list's mask at `index`.
struct HeldMask {
    std::int32_t index = -1;
    std::unique_ptr<Mask> owned;
    Mask *listed = nullptr;
};

// The command added the layer at `index`: undo takes it out, redo puts it back.
struct AddedLayer {
    std::int32_t index = 0;
    Slot layer;
};

// A layer added beside a replaced mask (an offset copy with the selection).
struct AddedLayerAndMask {
    std::int32_t index = 0;
    Slot layer;
    HeldMask mask;
};

// The command removed the layer at `index`: undo puts it back, redo takes it out again.
struct RemovedLayer {
    std::int32_t index = 0;
    Slot layer;
};

// The command removed a folder and lifted the `members` rows that followed it one level.
struct RemovedFolder {
    std::int32_t index = 0;
    Slot layer;
    std::int32_t members = 0;
};

// The command replaced the layer at `index`: undo and redo exchange it with the held one.
struct ReplacedLayer {
    std::int32_t index = 0;
    Slot layer;
};

// A replaced layer and a replaced mask.
struct ReplacedLayerAndMask {
    std::int32_t index = 0;
    Slot layer;
    HeldMask mask;
};

// The command removed `extra` + 1 rows from `first` on (a folder with its members); the
// record holds them while they are out.
struct RemovedRun {
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::int32_t cacheRow = 0;
    std::unique_ptr<LayerPtrList> held;
};

// The command put `extra` + 1 new rows at `first` (a duplicated folder); the record holds
// them while they are out.
struct InsertedRun {
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::unique_ptr<LayerPtrList> held;
};

// The command replaced the rows from `index` on by new ones (a folder offset).
struct ExchangedRun {
    std::int32_t index = 0;
    std::unique_ptr<LayerPtrList> held;
};

// A folder offset with the selection: the `rows` rows after `index` and a mask.
struct ExchangedRunAndMask {
    std::int32_t index = 0;
    std::int32_t rows = 0;
    std::unique_ptr<LayerPtrList> held;
    HeldMask mask;
};

// The command replaced layers anywhere in the list; each held layer keeps its row as its
// index (a folder transform).
struct ExchangedStored {
    std::int32_t index = 0;
    std::unique_ptr<LayerPtrList> held;
};

// Layers replaced anywhere in the list and a mask.
struct ExchangedStoredAndMask {
    std::int32_t index = 0;
    std::unique_ptr<LayerPtrList> held;
    HeldMask mask;
};

// The command merged the layer at `upperIndex` into the one at `index`: the record holds the
// lower layer as it was and, while the merge is in effect, the removed upper layer.
struct MergedLayers {
    std::int32_t index = 0;
    Slot layer;
    std::int32_t upperIndex = 0;
    Slot upper;
};

// The command replaced two layers: the one at `index` and the one at `upperIndex`.
struct ReplacedPair {
    std::int32_t index = 0;
    Slot layer;
    std::int32_t upperIndex = 0;
    Slot upper;
};

// The command replaced the layer at `index` and put a new one after it.
struct SplitLayer {
    std::int32_t index = 0;
    Slot layer;
    Slot added;
};

// The command replaced `extra` + 1 rows from `first` on by one layer. The held set is a
// queue: after a redo it holds the replaced layers in list order, after an undo the single
// new layer.
struct CollapsedRun {
    std::int32_t first = 0;
    std::int32_t extra = 0;
    std::int32_t cacheRow = 0;
    std::unique_ptr<LayerPtrList> held;
};

// The command set a single-colour layer's colour.
struct Recoloured {
    std::int32_t index = 0;
    LayerBase *listed = nullptr;
    std::uint32_t colourBefore = 0;
    std::uint32_t colourAfter = 0;
};

// The command gave the layer another texture (or none); the record holds the other one.
struct Retextured {
    std::int32_t index = 0;
    LayerBase *listed = nullptr;
    std::unique_ptr<PatternParams> texture;
};

// The command replaced the layer's extra planes (the watercolour border).
struct ReplacedExtraPlanes {
    std::int32_t index = 0;
    LayerBase *listed = nullptr;
    std::unique_ptr<BlkPlaneGA8> planes;
};

// The command replaced the layer's alpha plane.
struct ReplacedAlphaPlane {
    std::int32_t index = 0;
    LayerBase *listed = nullptr;
    std::unique_ptr<BlkImgChannel> plane;
};

// The command set the layer's attributes and perhaps its name; the record holds the others.
struct ChangedAttributes {
    std::int32_t index = 0;
    LayerBase *listed = nullptr;
    LayerAttrs attrs;
    std::unique_ptr<std::string> name;
};

// The moves keep their change as it was described.
using undoChange::MovedFolder;
using undoChange::MovedLayer;
using undoChange::ShiftedDepths;

using Step = std::variant<std::monostate, AddedLayer, AddedLayerAndMask, RemovedLayer,
                          RemovedFolder, ReplacedLayer, ReplacedLayerAndMask, MovedLayer,
                          MovedFolder, ShiftedDepths, RemovedRun, InsertedRun, ExchangedRun,
                          ExchangedRunAndMask, ExchangedStored, ExchangedStoredAndMask,
                          MergedLayers, ReplacedPair, SplitLayer, CollapsedRun, Recoloured,
                          Retextured, ReplacedExtraPlanes, ReplacedAlphaPlane, ChangedAttributes>;

} // namespace layerUndo

// Takes back and repeats the layer commands and the filters. The record keeps the step of the
// change its command described (layerUndo::Step), with the layers the paper lists at its rows.
class LayerUndoRecord : public UndoRecord {
public:
    explicit LayerUndoRecord(const UndoRecordSetup &setup);
    ~LayerUndoRecord() override;

    bool capture(UndoInfo &info) override;

    // Whether the record owns the layer of its step (the layer is out of the paper).
    bool ownsLayer() const;

protected:
    bool apply(UndoResult &result, std::int32_t direction) override;

private:
    using Slot = layerUndo::Slot;
    using HeldMask = layerUndo::HeldMask;
    // Takes the step of one kind of change; false, the change untouched, when the change or
    // the paper lacks what it needs.
    template <class Change> bool take(Change &) { return false; }
    bool take(undoChange::AddedLayer &c);
    bool take(undoChange::AddedLayerAndMask &c);
    bool take(undoChange::RemovedLayer &c);
    bool take(undoChange::RemovedFolder &c);
    bool take(undoChange::ReplacedLayer &c);
    bool take(undoChange::ReplacedLayerAndMask &c);
    bool take(undoChange::MovedLayer &c);
    bool take(undoChange::MovedFolder &c);
    bool take(undoChange::ShiftedDepths &c);
    bool take(undoChange::RemovedRun &c);
    bool take(undoChange::InsertedRun &c);
    bool take(undoChange::ExchangedRun &c);
    bool take(undoChange::ExchangedRunAndMask &c);
    bool take(undoChange::ExchangedStored &c);
    bool take(undoChange::ExchangedStoredAndMask &c);
    bool take(undoChange::MergedLayers &c);
    bool take(undoChange::ReplacedPair &c);
    bool take(undoChange::SplitLayer &c);
    bool take(undoChange::CollapsedRun &c);
    bool take(undoChange::Recoloured &c);
    bool take(undoChange::Retextured &c);
    bool take(undoChange::ReplacedExtraPlanes &c);
    bool take(undoChange::ReplacedAlphaPlane &c);
    bool take(undoChange::ChangedAttributes &c);

    // The capture checks; each false when the change or the paper lacks what it needs.
    bool rememberAt(Slot &slot, std::int32_t index);
    LayerBase *listedAt(std::int32_t index) const;
    bool canHoldMask(const undoChange::OldMask &mask) const;
    void holdMask(HeldMask &held, undoChange::OldMask &mask);

    // The restoring steps; each false when the paper no longer matches the record.
    bool unlink(Slot &slot, std::int32_t index);
    bool insert(Slot &slot, std::int32_t index);
    bool swap(Slot &slot, std::int32_t index);
    bool swapMask(HeldMask &mask, UndoResult &result);
    bool toggle(Slot &slot, std::int32_t index, bool in);
    bool shiftDepths(std::int32_t first, std::int32_t count, std::int32_t delta);

    // Undoes (redo false) or redoes one kind of step, marking the layer cache after it.
    bool restore(std::monostate &, bool, UndoResult &) { return false; }
    bool restore(layerUndo::AddedLayer &s, bool redo, UndoResult &result);
    bool restore(layerUndo::AddedLayerAndMask &s, bool redo, UndoResult &result);
    bool restore(layerUndo::RemovedLayer &s, bool redo, UndoResult &result);
    bool restore(layerUndo::RemovedFolder &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ReplacedLayer &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ReplacedLayerAndMask &s, bool redo, UndoResult &result);
    bool restore(layerUndo::MovedLayer &s, bool redo, UndoResult &result);
    bool restore(layerUndo::MovedFolder &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ShiftedDepths &s, bool redo, UndoResult &result);
    bool restore(layerUndo::RemovedRun &s, bool redo, UndoResult &result);
    bool restore(layerUndo::InsertedRun &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ExchangedRun &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ExchangedRunAndMask &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ExchangedStored &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ExchangedStoredAndMask &s, bool redo, UndoResult &result);
    bool restore(layerUndo::MergedLayers &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ReplacedPair &s, bool redo, UndoResult &result);
    bool restore(layerUndo::SplitLayer &s, bool redo, UndoResult &result);
    bool restore(layerUndo::CollapsedRun &s, bool redo, UndoResult &result);
    bool restore(layerUndo::Recoloured &s, bool redo, UndoResult &result);
    bool restore(layerUndo::Retextured &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ReplacedExtraPlanes &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ReplacedAlphaPlane &s, bool redo, UndoResult &result);
    bool restore(layerUndo::ChangedAttributes &s, bool redo, UndoResult &result);

    layerUndo::Step step_;
    Box rect_{};
};

} // namespace morvane
