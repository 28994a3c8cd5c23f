#pragma once

#include "core/base/box.h"
#include "core/cmd/undoRecord.h"

#include <cstdint>
#include <variant>

namespace morvane {

class LayerBase;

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

// Takes back and repeats the layer commands and the filters. The record keeps the changes its
// command handed over, with the layers the paper lists at their rows: a layer change first,
// then perhaps the mask the command replaced beside it.
class LayerUndoRecord : public UndoRecord {
public:
    explicit LayerUndoRecord(const UndoRecordSetup &setup);
    ~LayerUndoRecord() override;

    bool capture(UndoInfo &info) override;

    // Whether the record owns the layer of its change (the layer is out of the paper).
    bool ownsLayer() const;

protected:
    bool apply(std::int32_t direction) override;

private:
    using HeldLayer = undoChange::HeldLayer;
    // Checks one kind of change against the paper and notes the layers it lists at the
    // change's rows; false when the change or the paper lacks what it needs. Nothing is taken
    // from the change here.
    template <class Change> bool accept(Change &) { return false; }
    bool accept(undoChange::AddedLayer &c);
    bool accept(undoChange::RemovedLayer &c);
    bool accept(undoChange::RemovedFolder &c);
    bool accept(undoChange::ReplacedLayer &c);
    bool accept(undoChange::MovedLayer &c);
    bool accept(undoChange::MovedFolder &c);
    bool accept(undoChange::ShiftedDepths &c);
    bool accept(undoChange::RemovedRun &c);
    bool accept(undoChange::InsertedRun &c);
    bool accept(undoChange::ExchangedRun &c);
    bool accept(undoChange::ExchangedStored &c);
    bool accept(undoChange::MergedLayers &c);
    bool accept(undoChange::ReplacedPair &c);
    bool accept(undoChange::SplitLayer &c);
    bool accept(undoChange::CollapsedRun &c);
    bool accept(undoChange::Recoloured &c);
    bool accept(undoChange::Retextured &c);
    bool accept(undoChange::ReplacedExtraPlanes &c);
    bool accept(undoChange::ReplacedAlphaPlane &c);
    bool accept(undoChange::ChangedAttributes &c);
    // A mask replaced beside a layer change; an empty place of the list.
    bool accept(undoChange::MaskSlotChanged &c);
    bool accept(std::monostate &) { return true; }

    // The capture checks; each false when the change or the paper lacks what it needs.
    bool rememberAt(HeldLayer &layer, std::int32_t index);
    LayerBase *listedAt(std::int32_t index) const;

    // The restoring steps; each false when the paper no longer matches the record.
    bool unlink(HeldLayer &layer, std::int32_t index);
    bool insert(HeldLayer &layer, std::int32_t index);
    bool swap(HeldLayer &layer, std::int32_t index);
    bool toggle(HeldLayer &layer, std::int32_t index, bool in);
    bool shiftDepths(std::int32_t first, std::int32_t count, std::int32_t delta);

    // Undoes (redo false) or redoes one kind of change, marking the layer cache after it. An
    // empty place of the list has nothing to do.
    template <class Change> bool restore(Change &, bool) { return false; }
    bool restore(undoChange::AddedLayer &s, bool redo);
    bool restore(undoChange::RemovedLayer &s, bool redo);
    bool restore(undoChange::RemovedFolder &s, bool redo);
    bool restore(undoChange::ReplacedLayer &s, bool redo);
    bool restore(undoChange::MovedLayer &s, bool redo);
    bool restore(undoChange::MovedFolder &s, bool redo);
    bool restore(undoChange::ShiftedDepths &s, bool redo);
    bool restore(undoChange::RemovedRun &s, bool redo);
    bool restore(undoChange::InsertedRun &s, bool redo);
    bool restore(undoChange::ExchangedRun &s, bool redo);
    bool restore(undoChange::ExchangedStored &s, bool redo);
    bool restore(undoChange::MergedLayers &s, bool redo);
    bool restore(undoChange::ReplacedPair &s, bool redo);
    bool restore(undoChange::SplitLayer &s, bool redo);
    bool restore(undoChange::CollapsedRun &s, bool redo);
    bool restore(undoChange::Recoloured &s, bool redo);
    bool restore(undoChange::Retextured &s, bool redo);
    bool restore(undoChange::ReplacedExtraPlanes &s, bool redo);
    bool restore(undoChange::ReplacedAlphaPlane &s, bool redo);
    bool restore(undoChange::ChangedAttributes &s, bool redo);
    bool restore(undoChange::MaskSlotChanged &s, bool redo);
    bool restore(std::monostate &, bool) { return true; }

    UndoChanges changes_;
};

} // namespace morvane
