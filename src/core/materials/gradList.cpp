/*
 * Keeps an ordered, owning list of gradient entries beside one fixed entry that serves as the
 * fallback selection. Insertions store clones, while append takes over the entry it is given. The
 * edits here leave the current index alone, except clear, which resets it.
 */
#include "core/materials/gradList.h"

#include <algorithm>

namespace morvane {

GradList::GradList() {
    fixed_.setName("[2色固定]");
    // Two fully transparent stops until the colour slots set the colours.
    fixed_.gradient().setTwoColors(0x00000000u, 0x00FFFFFFu, true);
}

GradEntry *GradList::entry(std::int32_t i) const {
    return i >= 0 && i < count() ? entries_[static_cast<std::size_t>(i)].get() : nullptr;
}

const GradEntry &GradList::currentEntry() const {
    const GradEntry *e = entry(current);
    return e ? *e : fixed_;
}

const GradSettings &GradList::effectiveSettings(const GradEntry &e) const {
    // The fixed entry is recognised by address and uses the shared settings even if its
    // own-settings flag is set.
    return &e != &fixed_ && e.ownSettings ? e.settings : shared;
}

std::int32_t GradList::clear() {
    const std::int32_t n = count();
    entries_.clear();
    current = -1;
    shared = GradSettings{};
    return n;
}

// Recolours stops tied to a colour slot (source 1 foreground, 2 background), keeping their opacity
// byte. Returns the number of entries touched, not stops; the fixed entry is not visited.
std::int32_t GradList::bindColors(std::uint32_t foreground, std::uint32_t background) {
    std::int32_t bound = 0;
    for (auto &e : entries_) {
        GradObj &g = e->gradient();
        if (!g.isValid())
            continue;
        bool any = false;
        for (std::int32_t i = 0; i <= g.last(); ++i) {
            GradStop &s = g.stop(i);
            if (s.colorSource != 1 && s.colorSource != 2)
                continue;
            const std::uint32_t c = s.colorSource == 1 ? foreground : background;
            s.color = (s.color & 0xFF000000u) | (c & 0xFFFFFFu);
            any = true;
        }
        bound += any ? 1 : 0;
    }
    return bound;
}

std::int32_t GradList::insertCopy(std::int32_t index, const GradEntry &e) {
    if (index < 0 || index > count())
        return -1;
    // Cloning before the insertion lets e be an entry of this same list.
    auto copy = GradEntry::clone(e);
    if (!copy)
        return -1;
    entries_.insert(entries_.begin() + index, std::move(copy));
    return index;
}

bool GradList::replace(std::int32_t index, const GradEntry &e) {
    GradEntry *target = entry(index);
    return target && target->assign(e);
}

std::int32_t GradList::move(std::int32_t from, std::int32_t to) {
    if (!entry(from) || to == from)
        return -1;
    to = std::clamp(to, 0, count());
    // The target counts positions before the removal, so it drops by one when moving up: in A B C
    // D, moving 0 to 3 returns 2 and gives B C A D.
    if (to > from)
        --to;
    auto taken = std::move(entries_[static_cast<std::size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(taken));
    return to;
}

std::int32_t GradList::append(std::unique_ptr<GradEntry> e) {
    // The pointer must not be null, because bindColors dereferences the entries unchecked.
    entries_.push_back(std::move(e));
    return count() - 1;
}

} // namespace morvane
