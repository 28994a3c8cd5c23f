#pragma once

#include "core/cmd/positionHistory.h"
#include "core/cmd/undoInfo.h"

#include <cstdint>

namespace morvane {

class LayerCacheCtx;
class LayerList;
class MaskList;
class Paper;
class UndoStack;

// What a new record is made with: its serial, its history, the paper it restores and the
// command manager's layer cache.
struct UndoRecordSetup {
    std::int32_t serial = 0;
    UndoStack *owner = nullptr;
    Paper *paper = nullptr;
    LayerCacheCtx *cache = nullptr;
};

// One command's undo data. A record holds exactly what is not in the paper at that moment:
// undo and redo exchange its objects with the paper's, so every layer, mask and plane has one
// owner. The four kinds (paper, layer, mask, pixel) derive from it; each keeps what its
// operations need as one small type per kind of step.
class UndoRecord {
public:
    // Directions of apply.
    static constexpr std::int32_t kUndo = 0;
    static constexpr std::int32_t kRedo = 1;
    // Rules for marking the layer cache stale after an operation at an index.
    enum class CacheRule { From, Same, All };

    UndoRecord(std::int32_t kind, const UndoRecordSetup &setup);
    virtual ~UndoRecord() = default;
    UndoRecord(const UndoRecord &) = delete;
    UndoRecord &operator=(const UndoRecord &) = delete;

    // Bound to its packet, made by a history, and capturing an operation.
    virtual bool isValid() const;
    std::int32_t kind() const { return kind_; }
    // Takes the change the block describes; false for a block of another kind, an operation
    // the record does not know, a change it does not keep or a missing object (the block
    // keeps its objects).
    virtual bool capture(UndoInfo &info) = 0;
    // Undoes a record in effect / redoes an undone one; false without touching the paper when
    // the record is not valid or not in that state.
    bool undo(UndoResult &result);
    bool redo(UndoResult &result);

    std::uint8_t op() const { return op_; }
    // 0 in effect, 1 undone.
    std::int32_t state() const { return state_; }
    std::int32_t serial() const { return serial_; }
    const UndoState &before() const { return before_; }
    const UndoState &after() const { return after_; }

    // Set when the command manager binds the record to its recorded packet: where it begins,
    // the serial as recorded and the packet's group and code.
    bool bound = false;
    PositionEntry position;

protected:
    // Runs the operation (kUndo or kRedo); on success flips the state.
    virtual bool apply(std::int32_t direction) = 0;
    // Refuses a change of another kind; copies both states and takes the command's report.
    bool captureStates(const UndoInfo &info);
    // The current layer from the state of the direction, clamped to the list.
    void restoreCurrentLayer(std::int32_t direction);
    // The current and second mask from the state of the direction, clamped to the list.
    void restoreMasks(std::int32_t direction);
    // The default-name counters from the state of the direction, where it holds them.
    void restoreNameCounters(std::int32_t direction);
    // Ends a layer operation: current layer and row table.
    void finishLayerOp(std::int32_t direction);
    // Ends an operation that changed the mask at `mask`: current and second mask, and the
    // selection's drawing mask within rect (none: all of it) when that mask changed and is
    // the current one.
    void finishMaskOp(std::int32_t direction, std::int32_t mask, const Box *rect,
                      bool drawMaskChanged);
    // Marks the layer cache stale when its layer is affected by an operation at index.
    void markCache(CacheRule rule, std::int32_t index);
    void flipState() { state_ ^= 1; }
    // What the paper has chosen: the current layer, the current mask and the second mask.
    struct Chosen {
        std::int32_t layer = -1, mask = -1, secondMask = -1;
    };
    // The record's report, naming the current layer and the mask list when the record chose
    // another layer or mask than those chosen before it ran.
    void fillResult(UndoResult &result, const ChangeReport &change, const Chosen &before);
    Chosen chosen() const;

    std::int32_t kind_;
    std::uint8_t op_ = 0;
    std::int32_t state_ = 0;
    std::int32_t serial_;
    UndoStack *owner_;
    // What the command changed, made from its changes as it told its caller, though never
    // painted: an undo or redo draws the change at once, however the command drew it.
    ChangeReport change_;
    UndoState before_;
    UndoState after_;
    Paper *paper_;
    LayerList *layers_;
    MaskList *masks_;
    LayerCacheCtx *cache_;
};

} // namespace morvane
