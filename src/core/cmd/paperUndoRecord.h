#pragma once

#include "core/cmd/maskSlotChange.h"
#include "core/cmd/undoRecord.h"

#include <memory>
#include <variant>

namespace morvane {

// Undo record of the paper commands (kind 1). Operations (paper command code) and the
// change each describes: 1 resolution value (7) a PaperResolution, 2 paper colour (6) a
// PaperColour, 3 paper colour turned into a background layer (15) a BackgroundLayer, 4
// visibility of all layers (16) a LayerVisibility, 5 paper size (8), 6 resampling (9) and 7
// trimming (10) a PaperGeometry, 8 every layer cropped to the paper (11) CroppedLayers, 11 a
// single-colour layer turned into a mask (22) and 12 a mask turned into a single-colour layer
// (23) a LayerAndMask.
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

    // What the record keeps, one type per kind of step: the changes as described, and for
    // the background layer the layer while the step is undone.
    struct Background {
        std::int32_t index = 0;
        std::uint32_t colourBefore = 0;
        std::unique_ptr<LayerBase> layer;
    };
    using Step = std::variant<std::monostate, undoChange::PaperResolution, undoChange::PaperColour,
                              Background, undoChange::LayerVisibility, undoChange::PaperGeometry,
                              undoChange::CroppedLayers, undoChange::LayerAndMask>;

    explicit PaperUndoRecord(const UndoRecordSetup &setup);
    ~PaperUndoRecord() override;

    bool capture(UndoInfo &info) override;

private:
    bool apply(std::int32_t direction) override;
    // Takes the step of one kind of change; false, the change untouched, when the change or
    // the paper lacks what the step needs.
    template <class Change> bool take(Change &) { return false; }
    bool take(undoChange::PaperResolution &c);
    bool take(undoChange::PaperColour &c);
    bool take(undoChange::BackgroundLayer &c);
    bool take(undoChange::LayerVisibility &c);
    bool take(undoChange::PaperGeometry &c);
    bool take(undoChange::CroppedLayers &c);
    bool take(undoChange::LayerAndMask &c);
    // Undoes (redo false) or redoes one kind of step.
    bool restore(std::monostate &, bool) { return false; }
    bool restore(undoChange::PaperResolution &s, bool redo);
    bool restore(undoChange::PaperColour &s, bool redo);
    bool restore(Background &s, bool redo);
    bool restore(undoChange::LayerVisibility &s, bool redo);
    bool restore(undoChange::PaperGeometry &s, bool redo);
    bool restore(undoChange::CroppedLayers &s, bool redo);
    bool restore(undoChange::LayerAndMask &s, bool redo);
    // The layer at `index` goes to the record (take) or comes back from it (put).
    bool takeLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index);
    bool putLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index);
    void reloadSelection();

    Step step_;
};

} // namespace morvane
