#pragma once

#include "core/cmd/maskSlotChange_p.h"
#include "core/cmd/undoRecord.h"

#include <memory>
#include <variant>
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

    // What the record keeps, one type per kind of step.

    // The paper's dpi (op 1) or colour (op 2) before and after.
    struct Resolution {
        std::int32_t before = 0;
        std::int32_t after = 0;
    };
    struct Colour {
        std::uint32_t before = 0;
        std::uint32_t after = 0;
    };
    // The paper colour became the layer at `index`; the record holds the layer while undone.
    struct Background {
        std::int32_t index = 0;
        std::uint32_t colourBefore = 0;
        std::unique_ptr<LayerBase> layer;
    };
    // The visible flags of every layer before and after.
    struct Visibility {
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    // A new paper size (ops 5 to 7): the layers and masks of the other size, where the old
    // paper's origin lies on the new one, and both sizes.
    struct Geometry {
        std::unique_ptr<LayerPtrList> layers;
        std::unique_ptr<OwnedMaskList> masks;
        Point offset{};
        Size oldSize{};
        Size newSize{};
    };
    // Every layer cropped to the paper: the other versions, each keeping its row as its index.
    struct CroppedLayers {
        std::unique_ptr<LayerPtrList> layers;
    };
    // A single-colour layer at `index` became a mask (op 11) or a mask became one (op 12);
    // the record holds the layer while it is out of the list.
    struct LayerAndMask {
        std::int32_t index = 0;
        std::unique_ptr<LayerBase> layer;
        MaskSlotChange change;
    };
    using Step = std::variant<std::monostate, Resolution, Colour, Background, Visibility, Geometry,
                              CroppedLayers, LayerAndMask>;

    explicit PaperUndoRecord(const UndoRecordSetup &setup);
    ~PaperUndoRecord() override;

    bool capture(UndoInfo &info) override;
    // The row-major matrix from the old paper's coordinates to the new (direction 1) for the
    // size, resample and trim operations; direction 0 writes nothing. False for the others.
    bool getTransform(std::int32_t direction, double matrix[6]) const override;

private:
    bool apply(UndoResult &result, std::int32_t direction) override;
    // Undoes (redo false) or redoes one kind of step.
    bool restore(std::monostate &, bool, UndoResult &) { return false; }
    bool restore(Resolution &s, bool redo, UndoResult &result);
    bool restore(Colour &s, bool redo, UndoResult &result);
    bool restore(Background &s, bool redo, UndoResult &result);
    bool restore(Visibility &s, bool redo, UndoResult &result);
    bool restore(Geometry &s, bool redo, UndoResult &result);
    bool restore(CroppedLayers &s, bool redo, UndoResult &result);
    bool restore(LayerAndMask &s, bool redo, UndoResult &result);
    // The layer at `index` goes to the record (take) or comes back from it (put).
    bool takeLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index);
    bool putLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index);
    void reloadSelection();

    Step step_;
};

} // namespace morvane
