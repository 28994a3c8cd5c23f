#pragma once

#include "core/cmd/maskSlotChange.h"
#include "core/cmd/stateUndoRecord.h"

#include <memory>
#include <vector>

namespace morvane {

class LayerBase;
class LayerPtrList;
struct OwnedMaskList;

// Undo record of the paper commands. Operations (by paper command code): 1 resolution value
// (7), 2 paper colour (6), 3 paper colour turned into a background layer (15), 4 visibility
// of all layers (16), 5 paper size (8), 6 resampling (9), 7 trimming (10), 8 every layer
// cropped to the paper (11), 11 a single-colour layer turned into a mask (22), 12 a mask
// turned into a single-colour layer (23).
class PaperUndoRecord : public StateUndoRecord {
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

    PaperUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                    const UndoPaperState &before);
    ~PaperUndoRecord() override;

    // Resolution, colour: the values before and after.
    void setValues(std::uint32_t before, std::uint32_t after);
    // Background: the new layer's row and the paper colour before.
    void setBackground(std::int32_t row, std::uint32_t colourBefore);
    void setVisibility(std::vector<std::uint8_t> before, std::vector<std::uint8_t> after);
    // Size, resample and trim: the replaced layers and masks, the sizes and the offset of the
    // old paper's origin on the new one.
    void setGeometry(std::unique_ptr<LayerPtrList> layers, std::unique_ptr<OwnedMaskList> masks,
                     Size oldSize, Size newSize, Point offset);
    // Crop all: the replaced layers, each keeping its row as its index.
    void setCropped(std::unique_ptr<LayerPtrList> layers);
    // Layer to mask and back: the layer's row, the layer that left (layer to mask) and what
    // happened to the mask.
    void setLayerAndMask(std::int32_t row, std::unique_ptr<LayerBase> removed, MaskSlotChange mask);

    // The 3 x 3 row-major matrix from the old paper's coordinates to the new (direction 1) for
    // the size, resample and trim operations; direction 0 writes nothing. False for the others.
    bool getTransform(std::int32_t direction, float matrix[9]) const;

private:
    bool apply(UndoResult &result, bool redo) override;
    bool applyOp(UndoResult &result, bool redo);
    bool setColour(std::uint32_t colour);
    bool exchangeGeometry(UndoResult &result, bool redo);
    // The layer at row_ goes to the record (take) or comes back from it.
    bool takeLayer();
    bool putLayer();
    void reloadSelection();

    std::uint32_t before_ = 0;
    std::uint32_t after_ = 0;
    std::int32_t row_ = -1;
    std::unique_ptr<LayerBase> layer_;
    std::unique_ptr<LayerPtrList> layers_;
    std::unique_ptr<OwnedMaskList> masks_;
    MaskSlotChange maskChange_;
    std::vector<std::uint8_t> visibleBefore_;
    std::vector<std::uint8_t> visibleAfter_;
    Size oldSize_;
    Size newSize_;
    Point offset_;
};

} // namespace morvane
