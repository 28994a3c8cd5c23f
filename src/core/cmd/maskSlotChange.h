#pragma once

#include <cstdint>
#include <memory>

namespace morvane {

class Mask;
class MaskList;

// What a command did to one place of the mask list, and how undo and redo take it back and
// do it again: the mask there replaced (the record holds the other one), a mask inserted or a
// mask removed. Every mask has one owner, the list or this change.
class MaskSlotChange {
public:
    enum class Kind { None, Exchanged, Inserted, Removed };

    MaskSlotChange();
    ~MaskSlotChange();
    MaskSlotChange(MaskSlotChange &&) noexcept;
    MaskSlotChange &operator=(MaskSlotChange &&) noexcept;

    // The mask at index was replaced; old is the one the command took out.
    static MaskSlotChange exchanged(std::int32_t index, std::unique_ptr<Mask> old);
    // A new mask was put in at index.
    static MaskSlotChange inserted(std::int32_t index);
    // The mask at index was taken out.
    static MaskSlotChange removed(std::int32_t index, std::unique_ptr<Mask> old);
    // A replaced mask is an exchange, none an insertion at index.
    static MaskSlotChange fromCombine(std::int32_t index, std::unique_ptr<Mask> replaced);

    // Puts the list in the state before (redo false) or after the command. False, with the
    // list unchanged, when the list no longer fits the change.
    bool apply(MaskList &masks, bool redo);

    Kind kind() const { return kind_; }
    std::int32_t index() const { return index_; }
    bool empty() const { return kind_ == Kind::None; }
    // Whether the change holds a mask out of the list.
    bool holdsMask() const { return held_ != nullptr; }

private:
    bool insertHeld(MaskList &masks);
    bool detach(MaskList &masks);

    Kind kind_ = Kind::None;
    std::int32_t index_ = -1;
    std::unique_ptr<Mask> held_;
};

} // namespace morvane
