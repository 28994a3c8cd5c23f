/*
 * Stores one material item as a "TXTR" block and builds items from such blocks. A block is a fixed
 * 64-byte head followed by an optional "CXCH" colour replacement record, an optional name and an
 * optional image, in that order; flags and sizes in the head tell the reader which are there.
 * Writing puts the head out first and corrects its length once the end is known. Reading subtracts
 * each part from the stated length and accepts the block only when nothing is left. A failed write
 * is cut off the file, and a failed read steps over the block, so a caller can go on with the next
 * one.
 */
#include "core/materials/materialStream.h"

#include "core/base/appException.h"
#include "core/base/byteFields.h"
#include "core/base/imageObject.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace morvane {

namespace {

// Lengths inside the format leave out the 8 bytes of tag and length word: the 64-byte head counts
// as 56, and the 24-byte CXCH record states 16.
constexpr std::uint32_t kFixedBody = 56;
constexpr std::uint32_t kCxchSize = 24;

// Codes from ImageObject::read are passed on to the caller beside these, with 0 as success in
// both.
enum Code : std::int32_t {
    kOk = 0,
    kNoData = 3,
    kUnexpected = 4,
    kMemory = 5,
    kFileError = 6,
    kShortRead = 13,
    kWrongKind = 20,
    kBadImage = 21,
    kCutFailed = 28,
    kSkipFailed = 29,
    kBadTag = 32,
    kBadLength = 33,
    kShortCommon = 36,
    kBadVersion = 37,
    kLeftOver = 40,
    kDoesNotFit = 49,
    kCannotBuild = 60,
    kUnknownKind = 61,
    kNoPixels = 64,
};

bool readExact(File &f, void *buf, std::size_t n) {
    return f.read(buf, n) == n;
}

// ---- image objects ----

// The four planes interleaved as B, G, R, A pixels.
void writePlaneImage(File &f, const PlaneArray4 &planes) {
    const Box b = planes.box();
    const auto rowBytes = static_cast<std::uint32_t>(b.w) * 4u;
    ImageObject::writeHeader(f, 32, b.w, b.h, rowBytes);
    // One row buffer serves the whole image, so the planes are never held a second time in
    // interleaved form.
    std::vector<std::uint8_t> row(rowBytes);
    auto &source = const_cast<PlaneArray4 &>(planes); // readRow only reads
    for (std::int32_t y = 0; y < b.h; ++y) {
        // The planes' box need not start at 0, 0, so rows are addressed from its origin.
        source.readRow(Point{b.x, b.y + y}, b.w, row.data(), static_cast<std::int32_t>(rowBytes));
        f.write(row.data(), rowBytes);
    }
    ImageObject::writePadding(f, rowBytes * static_cast<std::uint32_t>(b.h));
}

// ---- writing ----

std::int32_t writeBody(File &f, const PatternParams &item, std::int8_t owner, std::uint64_t start) {
    const bool grey = item.isGrey();
    std::uint8_t head[MaterialStream::kHeadSize] = {};
    std::memcpy(head, "TXTR", 4);
    // Holds for a block with nothing behind the head; the end of this function overwrites it when
    // more was written.
    putU32(head + 4, kFixedBody);
    putU16(head + 8, 28);
    head[10] = static_cast<std::uint8_t>(item.kind());
    head[12] = grey ? 8 : 32;
    head[13] = static_cast<std::uint8_t>(grey ? owner : 0);
    const std::string name = utf8ToCp932(item.name);
    bool imageValid;
    if (grey)
        imageValid = static_cast<const TextureItem &>(item).source.isValid();
    else
        imageValid = static_cast<const PatternItem &>(item).planes.isValid();
    std::uint32_t flags = 0;
    if (item.isInverted())
        flags |= 0x01;
    if (item.isMirrored())
        flags |= 0x02;
    if (!name.empty())
        flags |= 0x10;
    if (imageValid)
        flags |= 0x20;
    putU32(head + 14, flags);
    putU16(head + 18, static_cast<std::uint16_t>(item.zoom));
    putI32(head + 20, item.offsetX);
    putI32(head + 24, item.offsetY);
    // Only pattern items with a replacement mode get the record. For the others the extension size
    // stays 0 and the reader finds default replacement fields.
    const bool cxch = !grey && item.replaceMode != PatternParams::kReplaceNone;
    if (grey) {
        const auto &tex = static_cast<const TextureItem &>(item);
        head[28] = static_cast<std::uint8_t>(tex.grayTile.brightness);
        head[29] = static_cast<std::uint8_t>(tex.grayTile.contrast);
        // The packed tone is 28 bytes and fills the head to its end: 36 + 28 = 64.
        if (item.kind() == PatternParams::kTone)
            static_cast<const ToneItem &>(item).tone.pack(head + 36);
    } else if (cxch) {
        // Byte 11 is 1 when an extension area follows and 0 otherwise; readBody refuses higher
        // values.
        head[11] = 1;
        putU16(head + 30, kCxchSize);
    }
    f.write(head, sizeof head);
    const std::uint64_t afterHead = f.position();

    if (cxch) {
        std::uint8_t rec[kCxchSize] = {};
        std::memcpy(rec, "CXCH", 4);
        putU32(rec + 4, 16);
        rec[8] = static_cast<std::uint8_t>(item.replaceMode);
        rec[9] = static_cast<std::uint8_t>(item.anchor);
        putI32(rec + 12, item.anchorX);
        putI32(rec + 16, item.anchorY);
        putU32(rec + 20, item.replacementColour);
        f.write(rec, sizeof rec);
    }
    if (!name.empty()) {
        // Rounds up to a multiple of 4 with at least one zero byte at the end: 5 bytes become 8,
        // and 4 bytes also become 8. The reader finds the end of the name by that zero.
        const auto padded = static_cast<std::uint32_t>((name.size() + 4) & ~std::size_t{3});
        std::uint8_t len[4];
        putU32(len, padded);
        f.write(len, 4);
        std::vector<std::uint8_t> text(padded, 0);
        std::memcpy(text.data(), name.data(), name.size());
        f.write(text.data(), padded);
    }
    // Must agree with flag 0x20 set above, because the reader looks for an image only when the
    // flag is there.
    if (imageValid) {
        if (grey)
            ImageObject::writeGrey(f, static_cast<const TextureItem &>(item).source);
        else
            writePlaneImage(f, static_cast<const PatternItem &>(item).planes);
    }
    const std::uint64_t end = f.position();
    if (end != afterHead) {
        // A 24-byte CXCH record and a 5-byte name (4 + 8 bytes) give 56 + 36 = 92, plus the image.
        // A body too long for 32 bits is refused here, and writeItem then removes the block.
        const std::uint64_t body = kFixedBody + (end - afterHead);
        if (body > 0xFFFFFFFFu)
            return kBadLength;
        std::uint8_t size[4];
        putU32(size, static_cast<std::uint32_t>(body));
        // The length word sits 4 bytes into the block. The seek back to end afterwards is needed
        // so that the next block lands behind this one and not inside it.
        f.seek(static_cast<std::int64_t>(start) + 4, File::SeekFrom::Begin);
        f.write(size, 4);
        f.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    }
    return kOk;
}

// ---- reading ----

struct Head {
    std::uint8_t bytes[MaterialStream::kHeadSize];
};

// Fills out only for a complete block and owner only on success. The file position after a failure
// is wherever reading stopped; readItem puts that right.
std::int32_t readBody(File &f, std::uint64_t start, std::unique_ptr<PatternParams> &out,
                      std::int8_t *owner) {
    Head h;
    if (!readExact(f, h.bytes, sizeof h.bytes))
        return kShortRead;
    const std::uint8_t *b = h.bytes;
    if (std::memcmp(b, "TXTR", 4) != 0)
        return kBadTag;
    // A larger value than the 28 that writeBody stores is accepted.
    if (getU16(b + 8) < 28)
        return kShortCommon;
    if (b[11] > 1)
        return kBadVersion;
    const std::uint32_t bodySize = getU32(b + 4);
    if (bodySize < kFixedBody)
        return kBadLength;
    // Bytes after the fixed body; never more than the file still holds.
    std::uint64_t remaining = bodySize - kFixedBody;
    // The min keeps the unsigned subtraction from wrapping when the file ends inside the head.
    // With a file of 1000 bytes and a block at 900, 1000 - 964 = 36 bytes are left, so a body of
    // 100, which needs 44 more, is refused before anything is allocated for it.
    const std::uint64_t fileLeft = f.length() - std::min<std::uint64_t>(f.length(), start + 64);
    if (remaining > fileLeft)
        return kDoesNotFit;
    const std::uint32_t ext = getU16(b + 30);
    if (ext > remaining)
        return kDoesNotFit;

    // Extension area: sub-records; only a whole CXCH record of size 16 counts.
    bool haveCxch = false;
    std::uint8_t cxch[kCxchSize] = {};
    const std::uint64_t extStart = f.position();
    std::uint64_t extLeft = ext;
    // Damage in this area is not an error: the loop just stops and the item is read without the
    // rest of it. Unknown sub-records are stepped over by their own length, and a later CXCH
    // record replaces an earlier one.
    while (extLeft >= 8) {
        std::uint8_t sub[8];
        if (!readExact(f, sub, 8))
            break;
        const std::uint32_t size = getU32(sub + 4);
        if (std::memcmp(sub, "CXCH", 4) == 0) {
            if (extLeft < kCxchSize)
                break;
            std::memcpy(cxch, sub, 8);
            if (!readExact(f, cxch + 8, kCxchSize - 8))
                break;
            haveCxch = size == 16;
            extLeft -= kCxchSize;
        } else {
            if (static_cast<std::uint64_t>(size) + 8 > extLeft)
                break;
            f.seek(size, File::SeekFrom::Current);
            extLeft -= static_cast<std::uint64_t>(size) + 8;
        }
    }
    // Goes to the end of the area however the loop ended, since the name or image starts exactly
    // there.
    f.seek(static_cast<std::int64_t>(extStart + ext), File::SeekFrom::Begin);
    remaining -= ext;

    const std::uint32_t flags = getU32(b + 14);
    std::string name;
    if (flags & 0x10) {
        if (remaining < 4)
            return kDoesNotFit;
        std::uint8_t len[4];
        if (!readExact(f, len, 4))
            return kDoesNotFit;
        const std::uint32_t padded = getU32(len);
        // The test for 4 remaining bytes above keeps this subtraction from wrapping. The bound
        // also limits the string allocated next to what the block can hold.
        if (padded > remaining - 4)
            return kDoesNotFit;
        std::string raw(padded, '\0');
        if (!readExact(f, raw.data(), padded))
            return kDoesNotFit;
        // Drops the zero padding and whatever follows the first zero. A name without any zero is
        // kept whole, as c_str() ends with one of its own.
        raw.resize(std::strlen(raw.c_str()));
        name = cp932ToUtf8(raw);
        remaining -= 4 + static_cast<std::uint64_t>(padded);
    }

    const std::int32_t kind = b[10];
    Channel grey;
    Dib32 colour;
    bool haveImage = false;
    // An unknown kind ends as kWrongKind here when the block claims an image, and as kUnknownKind
    // in the switch below when it does not.
    if (flags & 0x20) {
        std::uint64_t used = 0;
        std::int32_t code;
        if (kind == PatternParams::kTexture || kind == PatternParams::kTone)
            code = ImageObject::read(f, grey, 1, remaining, used);
        else if (kind == PatternParams::kPattern)
            code = ImageObject::read(f, colour, 4, remaining, used);
        else
            return kWrongKind;
        if (code != kOk)
            return code;
        // The image reports how many bytes it took, its padding included if it counts that, and
        // the sum has to come out at exactly 0 further down.
        remaining -= used;
        haveImage = true;
    }

    const auto brightness = static_cast<std::int8_t>(b[28]);
    const auto contrast = static_cast<std::int8_t>(b[29]);
    switch (kind) {
    case PatternParams::kTexture: {
        if (!haveImage || !grey.isValid())
            return kNoPixels;
        auto tex = std::make_unique<TextureItem>();
        if (!tex->assignImage(grey, false))
            return kCannotBuild;
        tex->grayTile.brightness = brightness;
        tex->grayTile.contrast = contrast;
        out = std::move(tex);
        break;
    }
    case PatternParams::kTone: {
        ToneParams params = ToneParams::unpack(b + 36);
        auto tone = std::make_unique<ToneItem>();
        // A tone may come without an image, unlike a texture or a pattern, because its parameters
        // are stored in the head.
        if (!tone->setTone(params, haveImage ? &grey : nullptr, false))
            return kCannotBuild;
        tone->grayTile.brightness = brightness;
        tone->grayTile.contrast = contrast;
        out = std::move(tone);
        break;
    }
    case PatternParams::kPattern: {
        if (!haveImage || !colour.isValid())
            return kNoPixels;
        auto pat = std::make_unique<PatternItem>();
        if (!pat->assignImage(colour, false))
            return kCannotBuild;
        out = std::move(pat);
        break;
    }
    default:
        return kUnknownKind;
    }
    // The parts must add up to the stated length. One byte too many refuses the block even though
    // the item has already been built.
    if (remaining != 0) {
        out.reset();
        return kLeftOver;
    }

    PatternParams &item = *out;
    if (haveCxch) {
        item.replaceMode = cxch[8];
        // The explicit anchor point travels as the anchor byte 0xFD.
        item.anchor = cxch[9] == 0xFD ? PatternParams::kAnchorPoint : cxch[9];
        item.anchorX = getI32(cxch + 12);
        item.anchorY = getI32(cxch + 16);
        item.replacementColour = getU32(cxch + 20);
    }
    if (flags & 0x10)
        item.setName(name);
    item.setInverted((flags & 0x01) != 0);
    item.setMirrored((flags & 0x02) != 0);
    // The stored offsets are assigned after this call so that they stand whatever it does to them,
    // and refresh comes last, when every field it may use is in place.
    item.setZoomAndOffsets(getU16(b + 18), nullptr);
    item.offsetX = getI32(b + 20);
    item.offsetY = getI32(b + 24);
    item.refresh();
    if (owner)
        *owner = static_cast<std::int8_t>(b[13]);
    return kOk;
}

template <typename Fn> std::int32_t guarded(Fn &&fn) {
    try {
        return fn();
    } catch (const FileException &) {
        return kFileError;
    } catch (const std::exception &e) {
        return isMemoryFailure(e) ? kMemory : kUnexpected;
    } catch (...) {
        return kUnexpected;
    }
}

} // namespace

std::int32_t MaterialStream::writeItem(File &file, const PatternParams &item, std::int8_t owner) {
    // writeBody takes each item that is not grey for a PatternItem and casts it without a test, so
    // other kinds must be turned away here.
    if (!item.isGrey() && !item.isColour())
        return kWrongKind;
    if (!item.hasImage)
        return kNoData;
    std::int64_t start = -1;
    const std::int32_t code = guarded([&] {
        start = static_cast<std::int64_t>(file.position());
        return writeBody(file, item, owner, static_cast<std::uint64_t>(start));
    });
    if (code == kOk)
        return kOk;
    // Leave nothing of the failed block behind.
    if (start < 0)
        return kCutFailed;
    try {
        // Shortens the file to the start of the block, which also removes anything that stood
        // behind that point before. If this fails, kCutFailed replaces the first error, as the
        // file then still holds a partial block.
        file.setLength(static_cast<std::uint64_t>(start));
        file.seek(start, File::SeekFrom::Begin);
    } catch (...) {
        return kCutFailed;
    }
    return code;
}

std::unique_ptr<PatternParams> MaterialStream::readItem(File &file, std::int32_t &code,
                                                        std::int8_t *owner) {
    std::unique_ptr<PatternParams> item;
    std::int64_t start = -1;
    code = guarded([&] {
        start = static_cast<std::int64_t>(file.position());
        return readBody(file, static_cast<std::uint64_t>(start), item, owner);
    });
    if (code == kOk)
        return item;
    // An exception may have left a half-filled item behind.
    item.reset();
    // Step over the whole block by its head so the caller can read what follows.
    try {
        // The throws lead to the handler below, so each way of failing to skip ends in the same
        // code, which replaces the original one.
        if (start < 0)
            throw 0;
        file.seek(start, File::SeekFrom::Begin);
        std::uint8_t head[8];
        if (file.read(head, 8) != 8)
            throw 0;
        // The length is taken from the block unchecked against the file. A body of 92 leaves the
        // file at start + 8 + 92 = start + 100, where the next block begins; readSet compares the
        // position with the file's end before it reads on.
        file.seek(getU32(head + 4), File::SeekFrom::Current);
    } catch (...) {
        code = kSkipFailed;
    }
    return nullptr;
}

} // namespace morvane
