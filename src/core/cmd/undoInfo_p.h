#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class Paper;
class UndoRecord;

// The part of the paper's state that every undo and redo puts back.
struct UndoState {
    std::int32_t currentLayer = -1;
    std::int32_t layerCount = 0;
    std::int32_t currentMask = -1;
    std::int32_t secondMask = -1;
    std::int32_t maskCount = 0;
    // The default-name counters of the layers, folders and masks; -1 when not taken.
    std::int32_t layerNames = -1;
    std::int32_t folderNames = -1;
    std::int32_t maskNames = -1;

    // The paper's state; {-1, 0, -1, -1, 0, -1, -1, -1} without a paper.
    static UndoState of(const Paper *paper);
    bool operator==(const UndoState &) const = default;
};

// Bits of UndoResult::flags: what the document must redraw and refresh.
enum UndoResultFlag : std::uint32_t {
    kUndoRect = 0x01,        // rect holds the changed area
    kUndoWholePaper = 0x02,  // the whole paper must be redrawn
    kUndoPixels = 0x04,      // pixels changed by something other than a stroke or a bleed
    kUndoReplaced = 0x08,    // the paper's size or its layer and mask sets were replaced
    kUndoLayerPixels = 0x10, // layer contents changed
    kUndoLayerList = 0x20,   // the layer list, the current layer or attributes changed
    kUndoMaskList = 0x40,    // the mask list or the current mask changed
    kUndoDrawMask = 0x80,    // the mask the selection draws from changed
};

// What an undo or redo tells the document; zeroed by the caller.
struct UndoResult {
    std::uint32_t flags = 0;
    Box rect{};
    UndoRecord *record = nullptr;
    std::int32_t kind = 0;
    std::uint8_t op = 0;
};

// An object a handler hands to the undo record through its description (a removed layer, an
// old mask, a list of layers, a plane, a name). It passes to the record only when the record
// takes it; otherwise it stays here and is deleted with the description, so a command whose
// undo record could not be made frees what it took out of the paper.
class UndoObject {
public:
    UndoObject() = default;
    template <class T>
    UndoObject(std::unique_ptr<T> value) // NOLINT: implicit, so handlers assign their objects
        : holder_(value ? std::make_unique<Holder<T>>(std::move(value)) : nullptr) {}

    bool empty() const { return holder_ == nullptr; }
    // The object when it is a T; null when empty or of another type.
    template <class T> T *get() const {
        auto *holder = dynamic_cast<Holder<T> *>(holder_.get());
        return holder ? holder->value.get() : nullptr;
    }
    // Hands the object out when it is a T; null (and the object stays) otherwise.
    template <class T> std::unique_ptr<T> take() {
        auto *holder = dynamic_cast<Holder<T> *>(holder_.get());
        if (!holder)
            return nullptr;
        std::unique_ptr<T> value = std::move(holder->value);
        holder_.reset();
        return value;
    }

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T> struct Holder : Base {
        explicit Holder(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };
    std::unique_ptr<Base> holder_;
};

// What a command handler tells the undo history about one change: the kind of record (1
// paper, 2 layers, 3 masks, 4 pixels), the operation within the kind, the paper's state
// before and after, what the operation acted on and changed, up to four objects and the
// changed rectangle. Each operation fills the fields it names; the others stay 0.
struct UndoInfo {
    std::uint32_t kind = 0;
    std::uint8_t op = 0;
    UndoState before;
    UndoState after;
    // The layer, folder or first row the operation acted on.
    std::int32_t layer = 0;
    // A second row: where a moved layer went, a copy, the lower layer of a merge.
    std::int32_t second = 0;
    // The mask the operation used or changed.
    std::int32_t mask = 0;
    // The rows that went with it: a folder's members, the layers merged, the layers before
    // everything was merged.
    std::int32_t count = 0;
    // The value the operation set (a colour, a dpi, a layer type, an angle's bits, quarter
    // turns, a fill value, a combine mode, an interpolation, a depth, a flag) and the one it
    // replaced.
    std::int32_t value = 0;
    std::int32_t oldValue = 0;
    // A folder's move: its depth before in the low 16 bits, after in the high 16.
    std::int32_t depths = 0;
    // A move's offset; a new paper size, where the old paper lies on it and the old size.
    Point offset{};
    Size newSize{};
    Size oldSize{};
    UndoObject obj1, obj2, obj3, obj4;
    Box rect{};

    UndoInfo() = default;
    UndoInfo(std::uint32_t kindValue, std::uint8_t opValue) : kind(kindValue), op(opValue) {}
    // The paper's state before the command.
    void takeBeforeState(Paper &paper);
    // Lets the paper rebuild its row table, then reads its state into the after-state.
    void takeAfterState(Paper &paper);
};

} // namespace morvane
