/*
 * Turns the layer records of a PSD file into filled PsdLayerRec entries, pairs folder markers into
 * ranges and answers lookups on both. readLayerRecord parses one record at a running file position
 * and hands its mask and tagged blocks to readLayerMask and readLayerExtra, which work from
 * offsets stored in the record. readLayerChannels then needs the channel list built there, and
 * buildFolders needs the divider kinds. Reads are held to the end of sections[4]. The lookups at
 * the end only use the stored records and folders, and refuse until the header, section and layer
 * flags are set.
 */
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdText_p.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

PsdBounds boundsAt(const std::uint8_t *p) {
    // Stored top, left, bottom, right.
    return {getBEI32(p + 4), getBEI32(p), getBEI32(p + 12), getBEI32(p + 8)};
}

// Bounds that no image of the format can have: reversed, wider than the format allows, or so
// far out that the arithmetic on them could overflow.
bool isSaneBounds(const PsdBounds &b) {
    // The edges are checked before width() and height() are evaluated, so those subtractions only
    // see values within the coordinate limit.
    const auto within = [](std::int32_t v) {
        return v >= -PsdLimits::kMaxCoordinate && v <= PsdLimits::kMaxCoordinate;
    };
    return within(b.left) && within(b.top) && within(b.right) && within(b.bottom) &&
           b.width() >= 0 && b.height() >= 0 && b.width() <= PsdLimits::kMaxSide &&
           b.height() <= PsdLimits::kMaxSide;
}

// Gives the index of the matching id, so "lset" gives 2. A block of the wrong length gives -1 and
// an unknown id gives -2, which keeps the two cases apart.
std::int32_t sectionKindOf(const std::uint8_t *data, std::uint32_t length) {
    if (length != 4)
        return -1;
    static constexpr char ids[4][5] = {"layr", "bgnd", "lset", "cont"};
    for (std::int32_t i = 0; i < 4; ++i)
        if (std::memcmp(data, ids[i], 4) == 0)
            return i;
    return -2;
}

// The type field decides, in every form the format has: the type alone (4 bytes), with the
// folder's blend signature and key (12), and with a sub-type after them (16). Programs write
// open and closed folders and the closing divider in any of them, with any blend key; the
// folder's own blend mode is its record's. Type 0 (not a section) and others are no marker.
std::int32_t dividerKindOf(const std::uint8_t *data, std::uint32_t length) {
    if (length < 4)
        return -1;
    switch (getBE32(data)) {
    case 1:
        return 1; // open folder
    case 2:
        return 2; // closed folder
    case 3:
        return 0; // the divider that closes a folder, below its layers
    default:
        return -1;
    }
}

} // namespace

// Reads one record from pos on. Once the two inner length fields are read, pos ends at the end of
// the extra area whatever could be parsed inside it, so the next record starts at the right place.
std::int32_t PsdFile::readLayerRecord(PsdLayerRec &record, std::uint64_t &pos) {
    const std::uint64_t end = sections[4].offset + sections[4].length;
    // Testing n > end first keeps end - n from wrapping, and comparing pos with the difference
    // avoids an overflowing sum. A pos already moved past the end by a skipped length fails here
    // too. pos advances only when the read succeeds.
    const auto take = [&](void *buffer, std::uint64_t n) {
        if (n > end || pos > end - n || !readExact(pos, buffer, n))
            return false;
        pos += n;
        return true;
    };
    std::uint8_t head[18];
    if (!take(head, sizeof head))
        return PsdCode::kRecordShort;
    record.bounds = boundsAt(head);
    record.channelCount = getBEI16(head + 16);
    if (!isSaneBounds(record.bounds))
        return PsdCode::kRecordShort;
    if (record.channelCount < 0 || record.channelCount > PsdLimits::kMaxChannels)
        return PsdCode::kChannelInfoShort;
    record.channels.assign(static_cast<std::size_t>(record.channelCount), PsdChannelRec{});
    for (std::int32_t c = 0; c < record.channelCount; ++c) {
        std::uint8_t b[6];
        if (!take(b, sizeof b))
            return PsdCode::kChannelInfoShort;
        PsdChannelRec &channel = record.channels[static_cast<std::size_t>(c)];
        channel.index = c;
        channel.id = getBEI16(b);
        channel.storedLength = getBEI32(b + 2);
    }
    // The 16 bytes are kept raw: signature at 0, blend key at 4, opacity at 8, clipping at 9,
    // flags at 10 and the length of the extra area at 12. getLayerAttr picks its values from the
    // same offsets.
    if (!take(record.blend.data(), 16))
        return PsdCode::kBlendShort;
    if (std::memcmp(record.blend.data(), "8BIM", 4) != 0)
        return PsdCode::kBadBlendSignature;
    const std::uint32_t extraLength = getBE32(record.blend.data() + 12);
    if (extraLength == 0)
        return PsdCode::kOk;
    const std::uint64_t extraStart = pos;
    // An extra length that runs past the section is cut to its end, so pos never leaves the
    // section through it.
    const std::uint64_t extraEnd = std::min<std::uint64_t>(extraStart + extraLength, end);
    std::uint8_t b[4];
    if (!take(b, 4))
        return PsdCode::kExtraShort;
    record.maskLength = getBE32(b);
    record.maskOffset = pos;
    // The length isn't checked here. If it leads past the section, the next take fails and the
    // record is reported as short.
    pos += record.maskLength;
    if (!take(b, 4)) {
        pos = extraEnd;
        return PsdCode::kExtraShort;
    }
    record.rangesLength = getBE32(b);
    record.rangesOffset = pos;
    pos += record.rangesLength;

    // Stays 0 unless the whole padded name field was read, so 0 marks a failure. An empty name
    // still takes 4 bytes.
    std::uint32_t nameBytes = 0;
    std::uint8_t name[256];
    if (take(name, 1)) {
        // Bytes that follow the length byte, padding included: a length of 3 gives 3, 4 gives 7,
        // and 255 gives 255, which just fills the buffer.
        const std::uint32_t field = ((name[0] + 4u) & ~3u) - 1;
        if (take(name + 1, field)) {
            // The field is padded so that length byte and text fill a multiple of 4; a text
            // of 3, 7, 11 ... bytes fills its field to the last byte, which is text.
            const auto *text = reinterpret_cast<const char *>(name + 1);
            record.name = cp932ToUtf8(std::string_view(text, strnlen(text, name[0])));
            nameBytes = field + 1;
        }
    }
    // What is left for tagged blocks; the 8 is the two length fields. With an extra length of 60,
    // a mask of 20, no ranges and the name "abc", it is 60 - (0 + 20 + 4 + 8) = 28. The signed
    // 64-bit sum lets inner lengths that exceed the area show as negative instead of wrapping.
    const std::int64_t remaining = std::int64_t{extraLength} - (std::int64_t{record.rangesLength} +
                                                                record.maskLength + nameBytes + 8);
    if (remaining < 0 || nameBytes == 0) {
        pos = extraEnd;
        return PsdCode::kExtraShort;
    }
    record.extraOffset = pos;
    record.extraLength = static_cast<std::uint32_t>(remaining);
    // The results of both calls are dropped on purpose of the flow: a mask or block area that
    // can't be read leaves the layer itself usable, and pos is not affected.
    if (record.maskLength != 0)
        readLayerMask(record);
    if (record.extraLength != 0)
        readLayerExtra(record);
    pos = extraEnd;
    return PsdCode::kOk;
}

// Clears the mask fields first and sets hasMask last, so a failure at any step leaves the record
// without a mask rather than with half of one.
std::int32_t PsdFile::readLayerMask(PsdLayerRec &record) {
    record.hasMask = 0;
    record.maskFlags = record.maskDefaultColor = 0;
    record.maskBounds = {};
    if (record.maskLength == 0)
        return PsdCode::kAbsent;
    if (record.maskLength != 20)
        return PsdCode::kBadSize;
    std::uint8_t b[20];
    const std::uint64_t end = sections[4].offset + sections[4].length;
    if (record.maskOffset + 20 > end || !readExact(record.maskOffset, b, 20))
        return PsdCode::kMaskShort;
    const PsdBounds bounds = boundsAt(b);
    if (!isSaneBounds(bounds))
        return PsdCode::kBadSize;
    record.maskBounds = bounds;
    record.maskDefaultColor = b[16];
    record.maskFlags = b[17];
    record.hasMask = 1;
    return PsdCode::kOk;
}

// Loads the tagged block area into memory and walks it. The results are reset before the range
// check, so a failed read leaves no values from an earlier pass. Blocks with unknown keys are
// counted and skipped.
std::int32_t PsdFile::readLayerExtra(PsdLayerRec &record) {
    if (record.extraLength == 0)
        return PsdCode::kAbsent;
    record.recordFlags = 0;
    record.blockCount = 0;
    record.layerId = 0;
    record.sectionKind = record.dividerKind = -1;
    record.sectionBlendKey = {};
    record.unicodeName.clear();
    record.adjustmentIndex = -1;
    const std::uint64_t end = sections[4].offset + sections[4].length;
    // Checked before the buffer is allocated, so a length taken from the file can't ask for more
    // memory than the section holds.
    if (record.extraOffset + record.extraLength > end)
        return PsdCode::kExtraShort;
    std::vector<std::uint8_t> area(record.extraLength);
    if (!readExact(record.extraOffset, area.data(), area.size()))
        return PsdCode::kExtraShort;
    record.recordFlags |= PsdRecordFlag::kExtra;
    const std::uint64_t size = area.size();
    // Each block has a 12-byte head of signature, key and length. The loop condition keeps size -
    // at - 12 below from wrapping, and each step moves on by at least 12 bytes, so the walk ends.
    for (std::uint64_t at = 0; at + 12 <= size;) {
        const std::uint8_t *block = area.data() + at;
        const std::uint32_t length = getBE32(block + 8);
        if (length > size - at - 12)
            break;
        // Moved on before the signature test, so that continue steps over a foreign block instead
        // of reading it again.
        at += 12 + std::uint64_t{length};
        if (std::memcmp(block, "8BIM", 4) != 0)
            continue;
        ++record.blockCount;
        const std::uint8_t *key = block + 4;
        const std::uint8_t *data = block + 12;
        if (std::memcmp(key, "lrFX", 4) == 0) {
            record.recordFlags |= PsdRecordFlag::kEffects;
        } else if (std::memcmp(key, "lyid", 4) == 0) {
            if (length >= 4) {
                record.layerId = getBEI32(data);
                record.recordFlags |= PsdRecordFlag::kLayerId;
            }
        } else if (std::memcmp(key, "luni", 4) == 0) {
            // The character count is bounded by the block that holds the characters.
            record.recordFlags &= ~PsdRecordFlag::kUnicodeName;
            if (length >= 4) {
                // A block of 14 bytes has room for (14 - 4) / 2 = 5 units, so a stated count of
                // 1000 is cut to 5.
                const std::uint32_t units =
                    std::min({getBE32(data), (length - 4) / 2, PsdLimits::kMaxNameUnits});
                record.unicodeName = utf16beToUtf8(data + 4, units);
                record.recordFlags |= PsdRecordFlag::kUnicodeName;
            }
        } else if (std::memcmp(key, "lnsr", 4) == 0) {
            record.sectionKind = sectionKindOf(data, length);
            // The flag says that the block was present, not that its kind was recognised; the same
            // holds for the divider flag below.
            record.recordFlags |= PsdRecordFlag::kSectionKind;
        } else if (std::memcmp(key, "lsct", 4) == 0) {
            record.dividerKind = dividerKindOf(data, length);
            record.recordFlags |= PsdRecordFlag::kDividerKind;
            // The blend key sits at bytes 8 to 11, so the shorter form without it leaves the key
            // as reset.
            if (length >= 12 && std::memcmp(data + 4, "8BIM", 4) == 0)
                std::memcpy(record.sectionBlendKey.data(), data + 8, 4);
        } else {
            // The position in the key table becomes the index. If a layer has several such blocks,
            // the last one wins.
            for (std::int32_t k = 0; k < 10; ++k)
                if (std::memcmp(key, psdAdjustmentKeys[k], 4) == 0) {
                    record.adjustmentIndex = k;
                    record.recordFlags |= PsdRecordFlag::kAdjustment;
                }
        }
    }
    return PsdCode::kOk;
}

// Records where each channel's data lies without reading it, and leaves pos behind the last one so
// the next layer can go on from there. storedLength includes the 2-byte compression field: 102
// bytes at position 1000 give offset 1002, length 100 and a new pos of 1102.
std::int32_t PsdFile::readLayerChannels(PsdLayerRec &record, std::uint64_t &pos) {
    const std::uint64_t end = sections[4].offset + sections[4].length;
    for (PsdChannelRec &channel : record.channels) {
        if (pos >= end)
            break;
        std::uint8_t b[2];
        // The test for less than 2 also catches negative lengths, which the subtraction and the
        // unsigned cast below rely on.
        if (channel.storedLength < 2 || pos + 2 > end || !readExact(pos, b, 2))
            return PsdCode::kCompressionMissing;
        channel.compression = getBEI16(b);
        channel.dataOffset = pos + 2;
        channel.dataLength = channel.storedLength - 2;
        pos += static_cast<std::uint32_t>(channel.storedLength);
    }
    return pos > end ? PsdCode::kChannelDataPastEnd : PsdCode::kOk;
}

// Pairs markers with a stack. Records run from bottom to top, so a folder's closing divider comes
// before its folder record, and each folder record takes the latest open divider. Returns the
// number of folders, or -1 when the layers aren't read yet.
std::int32_t PsdFile::buildFolders() {
    if (!(flags & PsdFlag::kLayers))
        return -1;
    folders.clear();
    unmatchedMarkers = 0;
    std::vector<std::int32_t> dividers;
    for (const PsdLayerRec &record : layers) {
        if (!(record.recordFlags & PsdRecordFlag::kDividerKind))
            continue;
        if (record.dividerKind == 0) {
            dividers.push_back(record.index);
        } else if (record.dividerKind == 1 || record.dividerKind == 2) {
            if (dividers.empty()) {
                ++unmatchedMarkers;
                continue;
            }
            const std::int32_t d = dividers.back();
            dividers.pop_back();
            // The range needs the divider below the folder record, otherwise the count of records
            // between them would be negative.
            if (d < 0 || d >= record.index)
                ++unmatchedMarkers;
            else
                folders.push_back({d, record.index - d - 1, record.index, -1});
        }
    }
    if (!dividers.empty())
        ++unmatchedMarkers;
    // Invalid ranges go before depths are counted, so they can't add to the depth of others.
    std::erase_if(folders, [](const PsdFolderRange &f) { return !f.isValid(); });
    // Depth is the number of ranges that strictly enclose this one. With dividers at 0 and 2 and
    // folder records at 4 and 5, the pairs are 2-4 and 0-5; the first gets depth 1, the second 0.
    for (PsdFolderRange &f : folders) {
        f.depth = 0;
        for (const PsdFolderRange &g : folders)
            if (&g != &f && g.dividerIndex < f.dividerIndex && g.folderIndex > f.folderIndex)
                ++f.depth;
    }
    return static_cast<std::int32_t>(folders.size());
}

// Copies one record into attr and clears lastError. attr is left untouched when a check fails.
std::int32_t PsdFile::getLayerAttr(std::int32_t index, PsdLayerAttr &attr) {
    constexpr std::uint32_t need = PsdFlag::kHeader | PsdFlag::kSections | PsdFlag::kLayers;
    if ((flags & need) != need)
        return fail(PsdCode::kNotReady);
    if (index < 0 || index >= layerCount || index >= static_cast<std::int32_t>(layers.size()))
        return fail(PsdCode::kLayerIndex);
    const PsdLayerRec &r = layers[static_cast<std::size_t>(index)];
    attr = PsdLayerAttr{};
    attr.index = index;
    // Without an id block the result is -1, since the stored field is then just its reset value 0.
    attr.layerId = (r.recordFlags & PsdRecordFlag::kLayerId) ? r.layerId : -1;
    attr.channelCount = r.channelCount;
    attr.bounds = r.bounds;
    attr.blendMode = psdBlendModeOfKey(r.blend.data() + 4);
    std::memcpy(attr.blendKey.data(), r.blend.data() + 4, 4);
    attr.opacity = r.blend[8];
    attr.clipping = r.blend[9];
    attr.layerFlags = r.blend[10];
    attr.hasMask = r.hasMask;
    attr.maskFlags = r.maskFlags;
    attr.maskDefaultColor = r.maskDefaultColor;
    attr.maskBounds = r.maskBounds;
    attr.sectionKind = r.sectionKind;
    attr.dividerKind = r.dividerKind;
    attr.sectionBlendKey = r.sectionBlendKey;
    attr.hasEffects = (r.recordFlags & PsdRecordFlag::kEffects) != 0;
    attr.adjustmentIndex = r.adjustmentIndex;
    attr.isAdjustment = r.adjustmentIndex != -1;
    attr.name = r.name;
    attr.hasUnicodeName =
        (r.recordFlags & PsdRecordFlag::kExtra) && (r.recordFlags & PsdRecordFlag::kUnicodeName);
    if (attr.hasUnicodeName)
        attr.unicodeName = r.unicodeName;
    lastError = PsdCode::kOk;
    return PsdCode::kOk;
}

// Accepts either end of a folder, its divider or its folder record. A marker that found no partner
// in buildFolders gives false, and out is written only on success.
bool PsdFile::findFolder(std::int32_t index, PsdFolderRange &out) const {
    constexpr std::uint32_t need = PsdFlag::kHeader | PsdFlag::kSections | PsdFlag::kLayers;
    if ((flags & need) != need || index < 0 || index >= layerCount ||
        index >= static_cast<std::int32_t>(layers.size()) ||
        !layers[static_cast<std::size_t>(index)].isFolderMarker())
        return false;
    for (const PsdFolderRange &f : folders)
        if (f.dividerIndex == index || f.folderIndex == index) {
            out = f;
            return true;
        }
    return false;
}

// For ordinary layers only; markers are refused. Of the ranges that hold the index strictly
// inside, the deepest is the direct parent: layer 3 inside both 0-5 and 2-4 gets 2-4. A layer
// outside all folders gives false.
bool PsdFile::findEnclosingFolder(std::int32_t index, PsdFolderRange &out) const {
    constexpr std::uint32_t need = PsdFlag::kHeader | PsdFlag::kSections | PsdFlag::kLayers;
    if ((flags & need) != need || index < 0 || index >= layerCount ||
        index >= static_cast<std::int32_t>(layers.size()) ||
        layers[static_cast<std::size_t>(index)].isFolderMarker())
        return false;
    const PsdFolderRange *best = nullptr;
    for (const PsdFolderRange &f : folders)
        if (f.dividerIndex < index && index < f.folderIndex && (!best || f.depth > best->depth))
            best = &f;
    if (best)
        out = *best;
    return best != nullptr;
}

} // namespace morvane
