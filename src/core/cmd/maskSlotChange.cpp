/*
 * Records one change to a place of the mask list and replays it in either direction. The factories
 * note the kind, the index and, for an exchange or a removal, the mask taken out. Playback then
 * passes ownership between the list and held_, so each successful step leaves the change ready for
 * the opposite one.
 */
#include "core/cmd/maskSlotChange.h"

#include "core/paper/masks/maskList.h"

namespace morvane {

MaskSlotChange::MaskSlotChange() = default;
MaskSlotChange::~MaskSlotChange() = default;
MaskSlotChange::MaskSlotChange(MaskSlotChange &&) noexcept = default;
MaskSlotChange &MaskSlotChange::operator=(MaskSlotChange &&) noexcept = default;

MaskSlotChange MaskSlotChange::exchanged(std::int32_t index, std::unique_ptr<Mask> old) {
    MaskSlotChange change;
    change.kind_ = Kind::Exchanged;
    change.index_ = index;
    change.held_ = std::move(old);
    return change;
}

MaskSlotChange MaskSlotChange::inserted(std::int32_t index) {
    MaskSlotChange change;
    change.kind_ = Kind::Inserted;
    change.index_ = index;
    return change;
}

MaskSlotChange MaskSlotChange::removed(std::int32_t index, std::unique_ptr<Mask> old) {
    MaskSlotChange change;
    change.kind_ = Kind::Removed;
    change.index_ = index;
    change.held_ = std::move(old);
    return change;
}

MaskSlotChange MaskSlotChange::fromCombine(std::int32_t index, std::unique_ptr<Mask> replaced) {
    return replaced ? exchanged(index, std::move(replaced)) : inserted(index);
}

bool MaskSlotChange::insertHeld(MaskList &masks) {
    // The index may equal the count, which appends: with three masks, 3 is accepted and 4 refused.
    if (!held_ || index_ < 0 || index_ > masks.count())
        return false;
    if (masks.insertAt(index_, std::move(held_)) != index_)
        return false;
    masks.renumber();
    return true;
}

// Needs held_ empty, since detachAt hands the removed mask over through it.
bool MaskSlotChange::detach(MaskList &masks) {
    // The list never loses its last mask.
    if (held_ || masks.count() < 2 || !masks.detachAt(index_, &held_))
        return false;
    masks.renumber();
    return true;
}

bool MaskSlotChange::apply(MaskList &masks, bool redo) {
    switch (kind_) {
    case Kind::None:
        return true;
    case Kind::Exchanged: {
        if (!held_ || !masks.at(index_))
            return false;
        std::unique_ptr<Mask> out;
        if (!masks.replaceAt(index_, std::move(held_), &out))
            return false;
        // Holding the mask just taken out makes the exchange its own inverse, so redo is not
        // consulted here.
        held_ = std::move(out);
        masks.renumber();
        return true;
    }
    case Kind::Inserted:
        return redo ? insertHeld(masks) : detach(masks);
    case Kind::Removed:
        return redo ? detach(masks) : insertHeld(masks);
    }
    return false;
}

} // namespace morvane
