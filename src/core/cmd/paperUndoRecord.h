#pragma once

#include "core/cmd/maskSlotChange.h"
#include "core/cmd/undoRecord.h"

#include <memory>
#include <vector>

namespace morvane {

class LayerBase;
class LayerPtrList;
struct OwnedMaskList;

// Undo record of the paper commands (kind 1). Operations (paper command code) and what the
// description holds:
// 1 resolution value (7): oldValue the dpi before, value after.
// 2 paper colour (6): oldValue the colour before, value after.
// 3 paper colour turned into a background layer (15): layer the new layer's row, oldValue the
//   paper colour before.
// 4 visibility of all layers (16): count the layer count, obj1 and obj2 the visible flags
//   before and after (std::vector of bytes).
// 5 paper size (8), 6 resampling (9), 7 trimming (10): obj2 the replaced layers
//   (LayerPtrList), obj3 the replaced masks (OwnedMaskList), offset the offset of the old
//   paper's origin on the new one, oldSize and newSize.
// 8 every layer cropped to the paper (11): count the layers cropped, obj1 the replaced layers,
//   each keeping its row as its index.
// 11 a single-colour layer turned into a mask (22): layer its row, obj1 the layer, obj2 what
//   happened to the mask (MaskSlotChange).
// 12 a mask turned into a single-colour layer (23): layer the new row, obj2 the mask change.
class PaperUndoRecord : public UndoRecord {
public:
    enum Op : std::uint8_t {
        kResolution = 1,
        kColour = 2,
        kBackground = 3,
        kVisibility = 4,
        kResize = 5,
        kResample = 6,
        kTrim = 7,
        kCropAll = 8,
        kLayerToMask = 11,
        kMaskToLayer = 12,
    };

    explicit PaperUndoRecord(const UndoRecordSetup &setup);
    ~PaperUndoRecord() override;

    bool capture(UndoInfo &info) override;
    // The row-major matrix from the old paper's coordinates to the new (direction 1) for the
    // size, resample and trim operations; direction 0 writes nothing. False for the others.
    bool getTransform(std::int32_t direction, double matrix[6]) const override;

private:
    bool apply(UndoResult &result, std::int32_t direction) override;
    bool applyOp(UndoResult &result, bool redo);
    bool exchangeGeometry(UndoResult &result, bool redo);
    // The layer at index_ goes to the record (take) or comes back from it (put).
    bool takeLayer();
    bool putLayer();
    void reloadSelection();

    std::unique_ptr<LayerBase> layer_;
    std::unique_ptr<LayerPtrList> layerSet_;
    std::unique_ptr<OwnedMaskList> maskSet_;
    MaskSlotChange maskChange_;
    std::vector<std::uint8_t> visibleBefore_;
    std::vector<std::uint8_t> visibleAfter_;
    Size oldSize_;
    Size newSize_;
    Point offset_;
};

} // namespace morvane
