#pragma once

#include "core/cmd/undoRecord.h"
#include "core/paper/shapes/areaFill.h"

namespace morvane {

// Undo record of a change to one layer's pixels (kind 4): the planes of the changed rectangle
// (and the watercolour border where the layer has one) as they were before the command. Undo
// and redo are one exchange with the layer, so the record always holds the other version.
// Operations: 1 stroke, 2 watercolour bleed, 4 to 7 the shape fills (fill codes 0 to 3), 8 and
// 9 the area fills (4 and 8), 10 and 11 the selection fill and erase (5 and 6), 12 the
// gradient fill (7), 13 image data (16). Strokes and bleeds describe their layer and hand
// their pixels over with capturePixels when they end; the fills describe the layer with the
// saved pixels.
class PixelUndoRecord : public UndoRecord {
public:
    enum Op : std::uint8_t { kStroke = 1, kBleed = 2, kLast = 13 };

    explicit PixelUndoRecord(const UndoRecordSetup &setup);

    bool capture(UndoInfo &info) override;
    bool isValid() const override;
    // The pixels taken before the change; an empty rectangle (the change missed the layer) is
    // undone and redone without touching anything.
    void capturePixels(FillUndoData data);
    // Writes the pixels taken before the change back over the layer: for a change that
    // cannot be kept, whose record is then dropped unfiled. False when the layer cannot take
    // them.
    bool putBack();
    const Box &rect() const { return data_.rect; }

private:
    bool apply(std::int32_t direction) override;
    bool intersects() const { return data_.rect.w > 0 && data_.rect.h > 0; }

    // Every pixel operation keeps the same: the row of its layer and the other version of
    // the changed pixels.
    std::int32_t layer_ = -1;
    bool captured_ = false;
    FillUndoData data_;
};

} // namespace morvane
