/*
 * Keeps an ordered list of brush entries together with the positions that point into it: the
 * drawing entry, the eraser entry and, once slotIndex is 0 or more, five slots. As these are plain
 * positions, insertAt, remove and move adjust them after changing the list and finish with
 * clampIndices. insertNew and buildDefaults add entries through insertAt, so the same adjustment
 * covers them.
 */
#include "core/brush/penMethodSet.h"

#include "core/base/messageSink.h"
#include "core/brush/penKind.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

constexpr const char *kMemoryWarning = "メモリ例外が発生しました！ (5)\n";

} // namespace

template <typename F> void PenMethodSet::forEachIndex(F f) {
    f(brushIndex);
    f(eraserIndex);
    if (slotIndex >= 0)
        for (Slot &s : places)
            f(s.entry);
}

// An empty set turns each visited index into -1; otherwise it lands in 0..last, so a -1 becomes 0
// as soon as there is an entry.
void PenMethodSet::clampIndices() {
    const std::int32_t last = count() - 1;
    forEachIndex([last](std::int32_t &x) { x = last < 0 ? -1 : std::clamp(x, 0, last); });
}

// The parameter owns the entry, so a refused position destroys it.
std::int32_t PenMethodSet::insertAt(std::int32_t position, std::unique_ptr<PenMethodEntry> entry) {
    if (!entry || position < 0 || position > count())
        return -1;
    entries_.insert(entries_.begin() + position, std::move(entry));
    forEachIndex([position](std::int32_t &x) {
        if (x > position)
            ++x;
    });
    clampIndices();
    return position;
}

std::int32_t PenMethodSet::insertNew(std::int32_t position, const PenMethodObj *brush) {
    if (!brush || !brush->valid || position < 0 || position > count())
        return -1;
    try {
        auto entry = std::make_unique<PenMethodEntry>();
        const std::int32_t i = entry->insertCopy(brush);
        if (i < 0)
            return -1;
        entry->currentIndex = i;
        return insertAt(position, std::move(entry));
    } catch (const std::bad_alloc &) {
        threadSink().warning(kMemoryWarning);
        return -1;
    }
}

// An index equal to position stays put and so names the entry that followed the removed one. If
// the last entry went, clampIndices pulls such an index back by one, or to -1 when the set is now
// empty.
bool PenMethodSet::remove(std::int32_t position) {
    if (!at(position))
        return false;
    entries_.erase(entries_.begin() + position);
    forEachIndex([position](std::int32_t &x) {
        if (x > position)
            --x;
    });
    clampIndices();
    return true;
}

std::int32_t PenMethodSet::move(std::int32_t from, std::int32_t to) {
    if (!at(from) || to < 0 || to == from || to == from + 1)
        return -1;
    to = std::min(to, count());
    // The target position counts entries before the removal, and taking one out below it closes a
    // gap: moving entry 1 in front of entry 4 puts it at 3, while moving 3 in front of 1 puts it
    // at 1.
    const std::int32_t moved = to > from ? to - 1 : to;
    std::unique_ptr<PenMethodEntry> entry = std::move(entries_[static_cast<std::size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + moved, std::move(entry));
    auto shift = [from, moved](std::int32_t x) {
        if (x == from)
            return moved;
        if (from < x && moved > x)
            return x - 1;
        // Moving backwards pushes the entries in between up by one: from 3 to 1, the old indices 1
        // and 2 become 2 and 3.
        if (from > x && moved <= x)
            return x + 1;
        return x;
    };
    if (const std::int32_t b = shift(brushIndex); b >= 0 && b < count())
        brushIndex = b;
    setEraserIndex(shift(eraserIndex));
    if (slotIndex >= 0)
        for (Slot &s : places)
            s.entry = shift(s.entry);
    clampIndices();
    return moved;
}

bool PenMethodSet::setEraserIndex(std::int32_t index) {
    if (count() == 0) {
        eraserIndex = -1;
        return false;
    }
    eraserIndex = std::clamp(index, 0, count() - 1);
    return true;
}

std::int32_t PenMethodSet::setSlots(std::int32_t current, const std::int32_t *values,
                                    std::int32_t n) {
    if (n < 1)
        return 0;
    n = std::min(n, kSlotCount);
    const std::int32_t last = count() - 1;
    // Slots beyond the given values keep these: the brush and eraser entries, then entries 2, 3
    // and 4. With three entries last is 2, so the final three slots all get 2; in an empty set
    // they get -1.
    const std::int32_t defaults[kSlotCount] = {brushIndex, eraserIndex, std::min(last, 2),
                                               std::min(last, 3), std::min(last, 4)};
    for (std::int32_t i = 0; i < kSlotCount; ++i)
        places[i] = {defaults[i], 0};
    // The active place indexes the five places: -1 (none) to 4.
    slotIndex = std::clamp(current, -1, kSlotCount - 1);
    for (std::int32_t i = 0; i < n; ++i)
        places[i].entry = std::min(values[i], last);
    if (slotIndex >= 0) {
        const std::int32_t e = places[slotIndex].entry;
        if (e >= 0 && e <= last)
            brushIndex = e;
    }
    return n;
}

bool PenMethodSet::hasTextures() const {
    for (const auto &e : entries_)
        for (std::int32_t i = 0; i < e->count(); ++i)
            if (e->at(i)->textureOn && e->at(i)->hasTextureImage())
                return true;
    return false;
}

std::int32_t PenMethodSet::nameUnnamedFrom(std::int32_t start) {
    std::int32_t total = 0;
    for (std::int32_t i = std::max(start, 0); i < count(); ++i)
        total += at(i)->nameUnnamed(nameCounters);
    return total;
}

// Looks at each entry's current brush only, and returns how many valid tips were left alone
// because they have no image or no valid icon image.
std::int32_t PenMethodSet::dropTipCaches() {
    std::int32_t kept = 0;
    for (const auto &e : entries_) {
        PenMethodObj *b = e->current();
        if (!b || !b->valid || !b->tip.valid)
            continue;
        if (b->tip.hasImage() && b->tip.iconImage.isValid())
            b->tip.clearIconCache();
        else
            ++kept;
    }
    return kept;
}

bool PenMethodSet::buildMenu(MenuModel &menu, std::int32_t current) const {
    if (!menu.createPopup())
        return false;
    for (std::int32_t i = 0; i < count(); ++i) {
        std::string text = "---";
        if (const PenMethodObj *b = at(i)->current()) {
            std::string size;
            b->tip.sizeLabel(size);
            text = b->name + " (" + size + ")";
        }
        if (!menu.insertItem(i, kMenuFirstId + i, text))
            return false;
        if (i == current)
            menu.setChecked(kMenuFirstId + i, true);
    }
    return true;
}

std::int32_t PenMethodSet::buildDefaults() {
    std::int32_t added = 0;
    for (std::int32_t mode = 0; mode < kPenMethodModeCount; ++mode) {
        PenMethodObj brush;
        if (brush.loadBuiltin(mode) && insertNew(count(), &brush) >= 0)
            ++added;
    }
    if (added == 0)
        return 0;
    // Both indices restart at the first entry of the whole set, and so does the eraser search, so
    // entries present before the call can be chosen. Without an eraser brush both stay 0.
    brushIndex = 0;
    eraserIndex = 0;
    for (std::int32_t i = 0; i < count(); ++i) {
        const PenMethodObj *b = at(i)->current();
        if (b && b->params.kind == kPenKindEraser) {
            eraserIndex = i;
            break;
        }
    }
    return added;
}

} // namespace morvane
