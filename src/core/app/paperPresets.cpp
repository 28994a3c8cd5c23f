/*
 * Builds, edits, saves and loads the list of paper sizes offered by the new-paper dialog.
 * fillBuiltIn lays out the built-in rows through the slot map, and the editing methods then search
 * that one vector by id and keep registered presets in a group ahead of the last separator. The
 * same order goes to disk, because writePaperPresets stores one fixed-size record per entry,
 * separators included. readPaperPresets checks the header against the layout the writer uses and
 * swaps in the new list at the very end, so a damaged file can't leave half a list behind.
 */
#include "core/app/paperPresets.h"

#include "core/base/byteFields.h"
#include "core/base/pathUtil.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/cp932.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {

// Rows of unit 1 are in millimetres (JIS A4 is 210 by 297). A row's position becomes the entry's
// id, so inserting or reordering rows changes ids, and the last row has to stay at kUserPresetId.
const std::array<BuiltInPaperSize, 16> kPaperSizePresets = {{
    {0, 72, 640, 480, "640 x 480"},
    {0, 72, 800, 600, "800 x 600"},
    {0, 72, 1024, 768, "1024 x 768"},
    {0, 72, 1280, 1024, "1280 x 1024"},
    {0, 72, 1600, 1200, "1600 x 1200"},
    {1, 72, 210, 297, "JIS A4 (縦)"},
    {1, 72, 148, 210, "JIS A5 (縦)"},
    {1, 72, 182, 257, "JIS B5 (縦)"},
    {1, 72, 128, 182, "JIS B6 (縦)"},
    {1, 72, 297, 210, "JIS A4 (横)"},
    {1, 72, 210, 148, "JIS A5 (横)"},
    {1, 72, 257, 182, "JIS B5 (横)"},
    {1, 72, 182, 128, "JIS B6 (横)"},
    {1, 72, 100, 148, "官製はがき (縦)"},
    {1, 72, 148, 100, "官製はがき (横)"},
    {0, 72, 640, 480, "ユーザー設定"},
}};

// Slots 5, 10, 15 and 18 are separators. addUserPreset relies on the list ending in a separator
// followed by the user entry.
const std::array<std::uint8_t, 20> kPaperPresetSlotMap = {0,   1, 2,  3,  4,  255, 5,  6,  7,   8,
                                                          255, 9, 10, 11, 12, 255, 13, 14, 255, 15};

namespace {

// Fields fill bytes 0 to 15; the writer leaves 16 to 23 zero and the reader ignores them.
constexpr std::size_t kHeaderSize = 24;
// Id at 0, unit at 1, dpi at 2, width at 8, height at 12 and the name from 16: 16 + 32 = 48.
constexpr std::size_t kRecordSize = 48;
constexpr std::size_t kNameBytes = 32;

bool isRegistered(std::int32_t id) {
    return id >= kFirstRegisteredId && id < kSeparatorId;
}

// A size read from outside: anything but a finite number becomes 0, which the clamp raises to
// the smallest paper.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

void PaperPresetList::fillBuiltIn() {
    // Default entries are separators, so slots mapped to 255 are finished here and the loop skips
    // them.
    entries.assign(kPaperPresetSlotMap.size(), PaperPreset{});
    for (std::size_t i = 0; i < kPaperPresetSlotMap.size(); ++i) {
        const std::uint8_t row = kPaperPresetSlotMap[i];
        if (row == kSeparatorId)
            continue;
        const BuiltInPaperSize &size = kPaperSizePresets[row];
        PaperPreset &p = entries[i];
        p.unit = size.unit;
        p.dpi = size.dpi;
        p.width = size.width;
        p.height = size.height;
        p.name = size.name;
        p.id = row;
    }
}

std::int32_t PaperPresetList::indexOf(std::int32_t id) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t PaperPresetList::findById(std::int32_t id, PaperPreset &out) const {
    const std::int32_t index = indexOf(id);
    if (index < 0)
        return -1;
    // The assignment below copies the whole entry, id included, so the caller's id is put aside
    // and restored.
    const std::int32_t keep = out.id;
    out = entries[static_cast<std::size_t>(index)];
    out.id = keep;
    return index;
}

std::int32_t PaperPresetList::addUserPreset(const PaperPreset &preset, std::int32_t &newId) {
    if (entries.empty())
        return -1;
    // Separators are left out because their 255 would make the range look full.
    std::int32_t highest = -1;
    for (const PaperPreset &p : entries)
        if (p.id != kSeparatorId)
            highest = std::max(highest, p.id);
    // Id 254 is the last usable one, as the next is the separator's. Gaps lower down aren't
    // reused, so a list holding 254 refuses even if 128 is free.
    if (highest < 0 || highest >= 254)
        return -1;
    PaperPreset copy = preset;
    // With just the built-in sizes the highest id is 15 and the preset gets 128; with 128 and 129
    // present it gets 130.
    copy.id = highest > 127 ? highest + 1 : kFirstRegisteredId;
    copy.clamp();
    // The registered entries are taken to be one unbroken run, which makes first + count the slot
    // right behind it.
    std::size_t first = entries.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (isRegistered(entries[i].id)) {
            first = std::min(first, i);
            ++count;
        }
    }
    std::size_t at = 0;
    if (count > 0) {
        at = first + count;
    } else {
        // A list of fewer than two entries takes the separator and the preset at its front.
        const std::size_t sep = entries.size() >= 2 ? entries.size() - 2 : 0;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(sep), PaperPreset{});
        at = sep + 1;
    }
    at = std::min(at, entries.size());
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), copy);
    newId = copy.id;
    return static_cast<std::int32_t>(at);
}

std::int32_t PaperPresetList::removeById(std::int32_t id) {
    if (id == kUserPresetId)
        return -1;
    const std::int32_t index = indexOf(id);
    if (index < 0)
        return -1;
    entries.erase(entries.begin() + index);
    // Removing the last registered preset leaves the separators on both sides of it touching;
    // merging them restores the built-in layout.
    mergeSeparators();
    return index;
}

std::int32_t PaperPresetList::mergeSeparators() {
    std::int32_t removed = 0;
    // Comparing i + 1 with the size keeps an empty list out of the loop, where size - 1 would
    // wrap. After an erase i stays put, so a run of three shrinks to one.
    for (std::size_t i = 0; i + 1 < entries.size();) {
        if (entries[i].id == kSeparatorId && entries[i + 1].id == kSeparatorId) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i + 1));
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

std::int32_t writePaperPresets(File &file, const PaperPresetList &list, std::int32_t selection) {
    return runGuarded([&]() -> std::int32_t {
        std::int32_t highest = -1;
        for (const PaperPreset &p : list.entries)
            if (p.id != kSeparatorId)
                highest = std::max(highest, p.id);
        // The header holds the count in 16 bits, so a longer list is refused rather than cut.
        if (highest < 0 || list.entries.size() > 0xFFFF)
            return BlockCode::kBadDataFormat;
        const std::size_t count = list.entries.size();
        // Zero filling supplies the unused bytes and the end of each name.
        std::vector<std::uint8_t> bytes(kHeaderSize + kRecordSize * count, 0);
        std::memcpy(bytes.data(), "PGST", 4);
        // The stored length leaves out the first 8 bytes, tag and length itself: twenty entries
        // give 16 + 960 = 976 in a file block of 984.
        putU32(bytes.data() + 4, static_cast<std::uint32_t>(16 + kRecordSize * count));
        putU16(bytes.data() + 8, static_cast<std::uint16_t>(count));
        putU16(bytes.data() + 10, static_cast<std::uint16_t>(kRecordSize));
        putU16(bytes.data() + 12, static_cast<std::uint16_t>(highest));
        // No selection, -1, is stored as 0xFFFF and comes back as -1 through the reader's signed
        // cast.
        putU16(bytes.data() + 14, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                      std::clamp<std::int32_t>(selection, -1, 0x7FFF))));
        for (std::size_t i = 0; i < count; ++i) {
            const PaperPreset &p = list.entries[i];
            std::uint8_t *r = bytes.data() + kHeaderSize + kRecordSize * i;
            r[0] = static_cast<std::uint8_t>(p.id);
            r[1] = static_cast<std::uint8_t>(p.unit);
            putU16(r + 2, static_cast<std::uint16_t>(p.dpi));
            putF32(r + 8, p.width);
            putF32(r + 12, p.height);
            // One byte less than the field, so a zero always follows the name.
            const std::string name = utf8ToCp932Limited(p.name, kNameBytes - 1);
            std::memcpy(r + 16, name.data(), name.size());
        }
        file.write(bytes.data(), bytes.size());
        return BlockCode::kOk;
    });
}

std::int32_t readPaperPresets(File &file, PaperPresetList &list, std::int32_t &selection) {
    return runGuarded([&]() -> std::int32_t {
        std::uint8_t header[kHeaderSize];
        if (file.read(header, sizeof header) != sizeof header)
            return BlockCode::kShortRead;
        if (std::memcmp(header, "PGST", 4) != 0)
            return BlockCode::kBadTag;
        const std::uint32_t byteCount = getU32(header + 4);
        const std::uint16_t count = getU16(header + 8);
        if (count == 0)
            return BlockCode::kNoData;
        if (getU16(header + 10) != kRecordSize)
            return BlockCode::kBadDataFormat;
        // The length must agree with the count before the records are read; the 16-bit count also
        // limits the buffer to 3,145,680 bytes.
        if (byteCount != 16 + kRecordSize * count)
            return BlockCode::kBadDataLength;
        const auto stored = static_cast<std::int16_t>(getU16(header + 14));
        std::vector<std::uint8_t> bytes(kRecordSize * count);
        if (file.read(bytes.data(), bytes.size()) != bytes.size())
            return BlockCode::kShortRead;
        std::vector<PaperPreset> read(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t *r = bytes.data() + kRecordSize * i;
            PaperPreset &p = read[i];
            p.id = r[0];
            p.unit = r[1];
            p.dpi = getU16(r + 2);
            p.width = finiteOrZero(getF32(r + 8));
            p.height = finiteOrZero(getF32(r + 12));
            const auto *name = reinterpret_cast<const char *>(r + 16);
            // A name that fills all 32 bytes has no terminator, so the search for one stops at the
            // field's end.
            p.name = cp932ToUtf8(std::string_view(name, strnlen(name, kNameBytes)));
            p.clamp();
        }
        // Nothing of the caller's is touched before this point, which keeps the old list and
        // selection on every earlier return.
        list.entries = std::move(read);
        selection = stored;
        return BlockCode::kOk;
    });
}

std::string paperPresetPath(const std::string &folder) {
    return makeFilePathExt(folder, "paparSettings", ".pgs");
}

} // namespace morvane
