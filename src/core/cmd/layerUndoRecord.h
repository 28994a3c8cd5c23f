#pragma once

#include "core/base/box.h"
#include "core/cmd/undoRecord.h"
#include "core/paper/layers/layerInfo.h"

#include <cstdint>
#include <memory>
#include <string>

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

// Takes back and repeats the layer commands and the filters. What the block hands over:
// the layer, second row, mask, count, values and depths the operation names; obj1 the removed or
// replaced layer (a LayerBase), a list of layers (LayerPtrList), a plane (BlkImgChannel), an
// extra-plane list (BlkPlaneGA8), a texture (PatternParams) or the old attributes (LayerAttrs);
// obj2 the replaced lower layer of a merge (LayerBase), a replaced mask (Mask) or the old name
// (std::string).
class LayerUndoRecord : public UndoRecord {
public:
    explicit LayerUndoRecord(const UndoRecordSetup &setup);
    ~LayerUndoRecord() override;

    bool capture(UndoInfo &info) override;

    // Whether the record owns its first / second layer (the layer is out of the paper).
    bool ownsLayer() const { return first_.owned != nullptr; }
    bool ownsSecondLayer() const { return second_.owned != nullptr; }

protected:
    bool apply(UndoResult &result, std::int32_t direction) override;

private:
    // A layer the record works on: `listed` is the one in the list at the record's index (or,
    // for a toggled layer, the toggled layer itself), `owned` the one the record holds.
    struct Slot {
        std::unique_ptr<LayerBase> owned;
        LayerBase *listed = nullptr;
    };
    enum class Pattern {
        None,
        Toggle,
        ReverseToggle,
        Swap,
        SwapBoth,
        SwapMask,
        ToggleMask,
        Move,
        MoveRun,
        DepthShift,
        FolderRemoval,
        RunRemoval,
        RunInsertion,
        RunExchange,
        RunExchangeMask,
        StoredExchange,
        StoredExchangeMask,
        MergePair,
        DoubleExchange,
        ReplaceAndAdd,
        Collapse,
        Color,
        Texture,
        ExtraPlanes,
        Channel,
        Attributes,
    };
    static Pattern patternOf(std::uint8_t op);

    // The capture steps; each false when the block or the paper lacks what it needs.
    bool rememberAt(Slot &slot, std::int32_t index);
    bool holdAt(Slot &slot, UndoObject &object, std::int32_t index);
    bool holdMask(UndoObject &object, std::int32_t index);

    // The restoring steps; each false when the paper no longer matches the record.
    bool unlink(Slot &slot, std::int32_t index);
    bool insert(Slot &slot, std::int32_t index);
    bool swap(Slot &slot, std::int32_t index);
    bool swapMask();
    bool toggle(Slot &slot, std::int32_t index, bool in);
    bool shiftDepths(std::int32_t first, std::int32_t count, std::int32_t delta);
    bool moveRun(bool redo);
    bool collapse(bool redo);
    bool exchangeChannel();
    bool exchangeAttributes();
    bool run(Pattern pattern, bool redo, UndoResult &result);

    Slot first_;
    Slot second_;
    std::unique_ptr<Mask> mask_;
    Mask *listedMask_ = nullptr;
    std::unique_ptr<LayerPtrList> set_;
    std::unique_ptr<BlkImgChannel> plane_;
    std::unique_ptr<BlkPlaneGA8> planeList_;
    std::unique_ptr<PatternParams> texture_;
    LayerAttrs attrs_;
    std::unique_ptr<std::string> name_;
    Box rect_{};
};

} // namespace morvane
