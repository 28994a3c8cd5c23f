// The "PMSL" block of a brush entry: a 40-byte header, the name block and the stored icon
// (counted by the chunk size), then the "PMTD" records of the brushes.
#include "core/base/byteFields.h"
#include "core/base/imageObject.h"
#include "core/base/messageSink.h"
#include "core/brush/nameBlock_p.h"
#include "core/brush/penMethodEntry.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "core/brush/recordGuards_p.h"

#include <cstring>

namespace morvane {

namespace {

// The tag and the chunk size take the first 8 bytes; the chunk size counts what comes after them,
// so it is 32 for a block with neither name nor icon.
constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint32_t kBodySize = 32;
// save leaves this flag clear, so icons written here are displayed at 32 x 32 after loading; load
// honours the flag in files that have it.
constexpr std::uint32_t kFlagIconSize = 1u << 1;
constexpr std::uint32_t kFlagName = 1u << 16;
constexpr std::uint32_t kFlagIcon = 1u << 17;

void writeIcon(File &f, const Dib32 &icon) {
    const auto rowBytes = static_cast<std::uint32_t>(icon.width) * 4;
    ImageObject::writeHeader(f, 32, icon.width, icon.height, rowBytes);
    // Going row by row through getPixelPtr makes the bytes in the file independent of the stride
    // and row direction in memory.
    for (std::int32_t y = 0; y < icon.height; ++y)
        f.write(icon.getPixelPtr(0, y), rowBytes);
    ImageObject::writePadding(f, rowBytes * static_cast<std::uint32_t>(icon.height));
}

} // namespace

// The header goes out first with a provisional chunk size, which is corrected once the name and
// icon have been written and their length is known. The brush records come last and are not
// counted in it.
std::int32_t PenMethodEntry::save(File &f) const {
    if (!hasValidBrush())
        return kPenFileNothing;
    // Only the stored icon is written, though both must be valid; load makes the display icon
    // again.
    const bool withIcon = storedIcon.isValid() && displayIcon.isValid();
    std::uint8_t h[kHeaderSize] = {};
    std::memcpy(h, "PMSL", 4);
    putU32(h + 4, kBodySize);
    putU16(h + 8, kBodySize);
    putU32(h + 12, (name.empty() ? 0 : kFlagName) | (withIcon ? kFlagIcon : 0));
    putU16(h + 16, static_cast<std::uint16_t>(count()));
    putU16(h + 18, static_cast<std::uint16_t>(currentIndex));
    const std::uint64_t start = f.position();
    f.write(h, sizeof h);
    writeNameBlock(f, name);
    if (withIcon) {
        writeIcon(f, storedIcon);
    }
    const std::uint64_t end = f.position();
    if (end != start + kHeaderSize) {
        // A name block of 10 bytes without an icon ends 50 bytes after start, which gives 32 + (50
        // - 40) = 42.
        putU32(h + 4, static_cast<std::uint32_t>(kBodySize + (end - start - kHeaderSize)));
        f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        f.write(h, 8);
        // The brush records are appended next, so the position has to return to the end of the
        // block.
        f.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    }
    std::int32_t written = 0;
    for (const auto &b : brushes_) {
        if (!b->valid)
            continue;
        // A set file keeps the last saved state of brushes edited since.
        const PenMethodObj &saved = b->savedCopy && b->savedCopy->valid ? *b->savedCopy : *b;
        // A brush that fails to save is passed over and the others are still written; the result
        // is kPenFileNothing only when none succeeds.
        if (saved.saveChecked(f) == kPenFileOk)
            ++written;
    }
    return written ? kPenFileOk : kPenFileNothing;
}

std::int32_t PenMethodEntry::saveChecked(File &f) const {
    return writeOrCutBack(f, [&] { return save(f); });
}

// Brushes are appended to those already held. The name and stored icon are read straight into the
// members, so a size mismatch found after them leaves them replaced.
std::int32_t PenMethodEntry::load(File &f, std::int32_t &brushesRead) {
    brushesRead = 0;
    std::uint8_t h[kHeaderSize];
    if (f.read(h, sizeof h) != sizeof h)
        return kPenFileShortHeader;
    if (std::memcmp(h, "PMSL", 4) != 0)
        return kPenFileBadTag;
    // The size must match exactly, because the name block is read directly after these 40 bytes.
    if (getU16(h + 8) != kBodySize)
        return kPenFileBadBodySize;
    if (getU16(h + 10) != 0)
        return kPenFileBadVersion;
    const std::uint32_t brushCount = getU16(h + 16);
    if (brushCount == 0)
        return kPenFileOk;
    const std::uint32_t chunk = getU32(h + 4);
    const std::uint32_t flags = getU32(h + 12);
    // Without this test a chunk size of 20 would wrap in the unsigned subtraction below to
    // 4294967284 bytes.
    if (chunk < kBodySize)
        return kPenFileSizeMismatch;
    // Bytes of the chunk still to be read. They must come down to exactly 0 before the brush
    // records, which lie outside the chunk.
    std::uint64_t remaining = chunk - kBodySize;
    if ((flags & kFlagName) && !readNameBlock(f, remaining, name))
        return kPenFileBadName;
    if (flags & kFlagIcon) {
        std::uint64_t used = 0;
        if (const std::int32_t code = ImageObject::read(f, storedIcon, 4, remaining, used))
            return code;
        remaining -= used;
        std::int32_t w = kDefaultIconSide;
        std::int32_t hgt = kDefaultIconSide;
        if (flags & kFlagIconSize) {
            // Going through a signed 16-bit value turns 65535 into -1, which the test below
            // rejects. One bad side resets both: 48 x 200 becomes 32 x 32.
            w = static_cast<std::int16_t>(getU16(h + 32));
            hgt = static_cast<std::int16_t>(getU16(h + 34));
        }
        // A size the window could not show falls back to the usual one.
        if (w <= 0 || hgt <= 0 || w > kMaxStoredIcon || hgt > kMaxStoredIcon)
            w = hgt = kDefaultIconSide;
        // The result is ignored on purpose of the flow: a missing display icon does not fail the
        // load, and ensureIcon can still make it from the stored one.
        fitIcon(storedIcon, displayIcon, w, hgt, true);
    }
    if (remaining != 0)
        return kPenFileSizeMismatch;

    for (std::uint32_t i = 0; i < brushCount; ++i) {
        // A brush that failed early leaves its tip and texture records unread, since its chunk
        // size does not count them. They are stepped over here so that the next read starts at a
        // "PMTD" tag.
        skipOrphanRecords(f, {"PSHP", "TXTR"});
        auto brush = std::make_unique<PenMethodObj>();
        // A bad record costs only itself; brushCount is the number of records tried, not of
        // brushes gained.
        if (brush->loadChecked(f) != kPenFileOk || !brush->valid)
            continue;
        // Loading clamps the kind but not the variant, so a brush can load well and still match no
        // row of the mode table.
        if (!brush->hasValidMode()) {
            logError("PenMethodObj: ignore an object which has an invalid mode. (name=" +
                     brush->name + ")\n");
            continue;
        }
        append(std::move(brush));
        ++brushesRead;
    }
    if (brushesRead == 0)
        return kPenFileNothing;
    // A saved index of -1 comes back as 65535; in an entry that started empty this is not below
    // the count, so currentIndex keeps its value.
    const std::int32_t current = getU16(h + 18);
    if (current < count())
        currentIndex = current;
    return kPenFileOk;
}

std::int32_t PenMethodEntry::loadChecked(File &f, std::int32_t &brushesRead) {
    // Only the record's own chunk is skipped: the records that follow it are read next.
    return readOrSkipChunk(f, [&] { return load(f, brushesRead); });
}

} // namespace morvane
