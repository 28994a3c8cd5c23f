#pragma once

#include "core/base/box.h"
#include "core/cmd/undoStack.h"

#include <cstdint>

namespace morvane {

class LayerCacheCtx;
class Paper;

// The part of a paper's state every undo and redo puts back: the current layer, the layer
// count, the current and second mask and the mask count.
struct UndoPaperState {
    std::int32_t currentLayer = -1;
    std::int32_t layerCount = 0;
    std::int32_t currentMask = -1;
    std::int32_t secondMask = -1;
    std::int32_t maskCount = 0;

    // Before a command: the state as it stands.
    static UndoPaperState of(const Paper &paper);
    // After a command: the paper first settles its current layer (rebuilding its rows).
    static UndoPaperState settled(Paper &paper);
    // The current layer, clamped to the layers.
    void restoreLayer(Paper &paper) const;
    // The second mask, and the current one clamped to the masks.
    void restoreMasks(Paper &paper) const;
};

// Result bits of an undo or redo.
enum UndoResultBits : std::uint32_t {
    kUndoRect = 0x01,        // the rectangle holds the changed area
    kUndoWhole = 0x02,       // the whole paper must be redrawn
    kUndoPixels = 0x04,      // pixels changed by something other than a stroke or bleed
    kUndoGeometry = 0x08,    // the paper's size or its layer and mask sets were replaced
    kUndoLayerPixels = 0x10, // layer contents changed
    kUndoLayers = 0x20,      // the layer list, the current layer or attributes changed
    kUndoMasks = 0x40,       // the mask list or the current mask changed
    kUndoSelection = 0x80,   // the mask the selection draws from changed
};

// A record of a paper, mask or pixel command: it knows the paper it restores, the states
// before and after the command, and whether it is in effect (0) or undone (1). Undo and redo
// refuse a record that was never bound to its packet or is in the wrong state.
class StateUndoRecord : public UndoRecord {
public:
    StateUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                    const UndoPaperState &before)
        : paper_(paper), cache_(cache), op_(op), before_(before) {}

    bool undo(UndoResult &result) override;
    bool redo(UndoResult &result) override;
    std::uint8_t op() const { return op_; }
    std::int32_t state() const { return state_; }
    // Records are made before the paper changes, so the state after comes later.
    void setAfter(const UndoPaperState &after) { after_ = after; }

protected:
    // Undoes (redo false) or redoes the change; true leaves the paper as the direction wants.
    virtual bool apply(UndoResult &result, bool redo) = 0;
    const UndoPaperState &stateFor(bool redo) const { return redo ? after_ : before_; }
    static void setRect(UndoResult &result, const Box &rect);

    Paper &paper_;
    LayerCacheCtx &cache_;

private:
    bool run(UndoResult &result, bool redo);

    std::uint8_t op_;
    std::int32_t state_ = 0;
    UndoPaperState before_;
    UndoPaperState after_;
};

} // namespace morvane
