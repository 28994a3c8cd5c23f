#pragma once

#include "core/cmd/stateUndoRecord.h"

#include <memory>

namespace morvane {

class LayerBase;

// Undo record of a filter: the layer as it was before the filter, exchanged with the filtered
// layer in its row by undo and redo alike. Operations 52 + filter code for codes 0 to 10 and
// 51 + code for codes 12 to 17.
class FilterUndoRecord : public StateUndoRecord {
public:
    FilterUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                     const UndoPaperState &before);
    ~FilterUndoRecord() override;

    // The row and the layer the filter replaced there.
    void setReplaced(std::int32_t row, std::unique_ptr<LayerBase> layer, const Box &rect);
    bool isValid() const override { return held_ != nullptr; }

private:
    bool apply(UndoResult &result, bool redo) override;

    std::int32_t row_ = -1;
    std::unique_ptr<LayerBase> held_;
    Box rect_;
};

} // namespace morvane
