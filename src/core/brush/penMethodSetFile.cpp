// The "PMPK" file of a brush set: a 76-byte header with the brush, eraser and slot indices,
// then the "PMSL" blocks of the entries.
#include "core/base/byteFields.h"
#include "core/brush/penMethodSet.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "core/brush/recordGuards_p.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

constexpr std::uint32_t kHeaderSize = 76;
// The tag and the first size field take 8 of the 76 bytes; the other 68 are the body, whose size
// is stored at offset 4 and again at 8.
constexpr std::uint32_t kBodySize = 68;
constexpr std::uint32_t kFlagNamed = 1u << 16;

} // namespace

std::int32_t PenMethodSet::save(File &f) const {
    if (count() == 0)
        return kPenFileNothing;
    std::uint8_t h[kHeaderSize] = {};
    std::memcpy(h, "PMPK", 4);
    putU32(h + 4, kBodySize);
    putU16(h + 8, kBodySize);
    putU16(h + 10, hasTextures() ? 1 : 0);
    putU16(h + 16, static_cast<std::uint16_t>(count()));
    putU16(h + 18, static_cast<std::uint16_t>(brushIndex));
    putU16(h + 40, static_cast<std::uint16_t>(eraserIndex));
    if (slotIndex >= 0) {
        putU16(h + 42, kSlotCount);
        putU16(h + 44, static_cast<std::uint16_t>(slotIndex));
        // Each slot has a 2-byte cell of which one byte is written, and readPack reads that same
        // byte: slot 3 sits at 46 + 2 * 3 = 52.
        for (std::int32_t i = 0; i < kSlotCount; ++i)
            h[46 + 2 * i] = static_cast<std::uint8_t>(places[i].entry);
    } else {
        putU16(h + 44, 0xFFFF);
    }
    f.write(h, sizeof h);
    std::int32_t written = 0;
    for (const auto &e : entries_)
        if (e->hasValidBrush() && e->saveChecked(f) == kPenFileOk)
            ++written;
    // The header is already out at this point, so kPenFileNothing from here does not mean an
    // untouched file; saveChecked runs this method through writeOrCutBack.
    return written ? kPenFileOk : kPenFileNothing;
}

std::int32_t PenMethodSet::saveChecked(File &f) const {
    return writeOrCutBack(f, [&] { return save(f); });
}

std::int32_t PenMethodSet::readPack(File &f, std::int32_t &entriesRead) {
    entriesRead = 0;
    std::uint8_t h[kHeaderSize];
    if (f.read(h, sizeof h) != sizeof h)
        return kPenFileShortHeader;
    if (std::memcmp(h, "PMPK", 4) != 0)
        return kPenFileBadTag;
    if (getU32(h + 4) != kBodySize)
        return kPenFileBadChunkSize;
    if (getU16(h + 8) != kBodySize)
        return kPenFileBadBodySize;
    if (getU16(h + 10) > 1)
        return kPenFileBadVersion;
    const std::uint32_t entryCount = getU16(h + 16);
    if (entryCount == 0)
        return kPenFileOk;

    const std::int32_t previous = count();
    // An entry that fails to load or holds no valid brush is dropped and the loop goes on; entries
    // already appended stay in the set.
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        skipOrphanRecords(f, {"PMTD", "PSHP", "TXTR"});
        auto entry = std::make_unique<PenMethodEntry>();
        std::int32_t brushes = 0;
        if (entry->loadChecked(f, brushes) == kPenFileOk && entry->hasValidBrush() &&
            insertAt(count(), std::move(entry)) >= 0)
            ++entriesRead;
    }
    if (entriesRead == 0)
        return kPenFileNothing;
    if (!(getU32(h + 12) & kFlagNamed)) {
        // Counting starts over only for a set that was empty; appended brushes go on from the
        // counters already there.
        if (previous == 0)
            std::fill(std::begin(nameCounters), std::end(nameCounters), 0);
        nameUnnamedFrom(previous);
    }
    // Indices in the file count from its own first entry: with 4 entries present, a stored 1
    // becomes 5. One past the end leaves brushIndex alone, whereas the eraser index is clamped to
    // the last entry.
    if (const std::int32_t b = previous + getU16(h + 18); b < count())
        brushIndex = b;
    setEraserIndex(previous + getU16(h + 40));
    // Appending to a set that had entries leaves its slots alone. Otherwise setSlots has to come
    // after the brush and eraser indices, because its defaults use both and its current slot may
    // replace brushIndex.
    if (previous == 0) {
        const std::int32_t n = std::min<std::int32_t>(getU16(h + 42), kSlotCount);
        if (n >= 1) {
            // The sign matters: 0xFFFF reads as -1, which clamps to 0. With three slots in the
            // file, a current of 4 becomes 2.
            std::int32_t current = static_cast<std::int16_t>(getU16(h + 44));
            // Only slots the file gives can be current; 5 means "no slot".
            current = current == kSlotCount ? -1 : std::clamp(current, 0, n - 1);
            std::int32_t values[kSlotCount];
            for (std::int32_t i = 0; i < n; ++i)
                values[i] = h[46 + 2 * i];
            setSlots(current, values, n);
        } else {
            slotIndex = -1;
        }
    }
    return kPenFileOk;
}

std::int32_t PenMethodSet::loadPack(File &f, std::int32_t &entriesRead) {
    return penFileGuard([&] { return readPack(f, entriesRead); });
}

} // namespace morvane
