#pragma once

#include "core/cmd/stateUndoRecord.h"
#include "core/paper/shapes/areaFill.h"

namespace morvane {

// Undo record of a change to one layer's pixels: the planes of the changed rectangle (and the
// watercolour border where the layer has one) as they were before the command. Undo and redo
// are one exchange with the layer, so the record always holds the other version. Operations:
// 1 stroke, 2 watercolour bleed, 4 to 7 the shape fills (fill codes 0 to 3), 8 and 9 the area
// fills (4 and 8), 10 and 11 the selection fill and erase (5 and 6), 12 the gradient fill (7),
// 13 image data (16).
class PixelUndoRecord : public StateUndoRecord {
public:
    PixelUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                    const UndoPaperState &before);

    // The pixels taken before the change; an empty rectangle (the change missed the layer) is
    // undone and redone without touching anything.
    void setPixels(FillUndoData data) { data_ = std::move(data); }

    bool isValid() const override;
    const Box &rect() const { return data_.rect; }

private:
    bool apply(UndoResult &result, bool redo) override;
    bool intersects() const { return data_.rect.w > 0 && data_.rect.h > 0; }

    FillUndoData data_;
};

} // namespace morvane
