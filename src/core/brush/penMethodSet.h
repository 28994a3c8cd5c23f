#pragma once

#include "core/base/menuModel.h"
#include "core/brush/penMethodEntry.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// The brush set of the brush-set window: its entries, the entry whose current brush draws,
// the entry used while erasing and five brush slots the tool box switches between.
class PenMethodSet {
public:
    static constexpr std::int32_t kSlotCount = 5;
    static constexpr std::int32_t kMenuFirstId = 1300;

    struct Slot {
        std::int32_t entry = -1;
        std::int32_t reserved = 0;
    };

    PenMethodSet() = default;
    PenMethodSet(const PenMethodSet &) = delete;
    PenMethodSet &operator=(const PenMethodSet &) = delete;

    std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }
    PenMethodEntry *at(std::int32_t i) const {
        return i >= 0 && i < count() ? entries_[static_cast<std::size_t>(i)].get() : nullptr;
    }

    // Takes the entry and inserts it before position (count appends); -1 outside 0..count.
    std::int32_t insertAt(std::int32_t position, std::unique_ptr<PenMethodEntry> entry);
    // A new entry holding a copy of a valid brush, inserted at position.
    std::int32_t insertNew(std::int32_t position, const PenMethodObj *brush);
    bool remove(std::int32_t position);
    // Moves the entry at from in front of the entry at to; its new position or -1.
    std::int32_t move(std::int32_t from, std::int32_t to);
    bool setEraserIndex(std::int32_t index);
    // Resets the five slots, selects current (clamped to -1 = none .. 4) and takes the first n
    // values.
    std::int32_t setSlots(std::int32_t current, const std::int32_t *values, std::int32_t n);
    bool hasTextures() const;
    std::int32_t nameUnnamedFrom(std::int32_t start);
    std::int32_t dropTipCaches();
    // "name (size)" items with ids 1300 + position, current checked.
    bool buildMenu(MenuModel &menu, std::int32_t current) const;
    // Appends the 16 built-in brushes, each in an entry of its own.
    std::int32_t buildDefaults();

    // The "PMPK" file (see penMethodSetFile.cpp). Results are the brush-file codes.
    std::int32_t save(File &file) const;
    std::int32_t saveChecked(File &file) const;
    // Appends the file's entries; entriesRead counts those taken.
    std::int32_t readPack(File &file, std::int32_t &entriesRead);
    std::int32_t loadPack(File &file, std::int32_t &entriesRead);

    std::int32_t brushIndex = -1;
    std::int32_t eraserIndex = -1;
    std::int32_t slotIndex = -1; // -1: the slots are not set up
    // The five brush places (the user's brush slots 1 to 5).
    Slot places[kSlotCount];
    std::int32_t nameCounters[16] = {};

private:
    // Applies f to the brush, eraser and (when set up) slot indices.
    template <typename F> void forEachIndex(F f);
    void clampIndices();

    std::vector<std::unique_ptr<PenMethodEntry>> entries_;
};

} // namespace morvane
