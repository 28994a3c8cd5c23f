/*
 * Turns the head of a PSD file into offsets, sizes and flags, leaving the pixels on disk for later
 * reads. An open runs in a fixed order: the header gives the first section, each section's place
 * comes from the ones before it, and resources, layers and image data are then read inside those
 * bounds. The flags word records which stages are done; a stage that finds its prerequisite
 * missing fails with kNotOpen or kNotReady, and a stage clears its own flag before it starts.
 * Integers in the file are big-endian, and lengths taken from it are checked before they size a
 * buffer.
 */
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdText_p.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace morvane {

namespace {

// The least a layer record takes: its head and blend block.
constexpr std::int64_t kMinRecordSize = 18 + 16;
// A resource takes at least 12 bytes; more than this many in one file is not an image.
constexpr std::size_t kMaxResources = 65536;

// A mode not listed gives 0 instead of an error, so the header still loads: getInfo then reports 0
// bits per pixel, and readAlphaDescriptions counts every channel as an extra one.
std::int32_t colorChannelsOfMode(std::int32_t mode) {
    switch (mode) {
    case 0:
    case 1:
    case 2:
        return 1;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

// The table is indexed by the file's colour mode, so mode 3 gives 1 and mode 0 gives 3; a mode
// outside 0 to 4 gives -1.
std::int32_t typeCodeOfMode(std::int32_t mode) {
    static constexpr std::int32_t codes[5] = {3, 0, 4, 1, 2};
    return mode >= 0 && mode <= 4 ? codes[mode] : -1;
}

// Reads fields of one area of the file, never past its end.
class BoundedReader {
public:
    BoundedReader(File &file, std::uint64_t pos, std::uint64_t end)
        : file_(file), pos_(pos), end_(end) {}

    // The test is written as a subtraction so that a huge n cannot wrap the sum: with end 100 and
    // pos 90, n = 10 passes and n = 11 fails. A failed take leaves the position where it was,
    // though buffer may be partly written.
    bool take(void *buffer, std::uint64_t n) {
        if (n > end_ || pos_ > end_ - n)
            return false;
        file_.seek(static_cast<std::int64_t>(pos_), File::SeekFrom::Begin);
        if (file_.read(buffer, n) != n)
            return false;
        pos_ += n;
        return true;
    }
    // Moves on without touching the file, under the same bound as take, so the bytes passed over
    // are known to lie inside the area but not to be readable.
    bool skip(std::uint64_t n) {
        if (n > end_ || pos_ > end_ - n)
            return false;
        pos_ += n;
        return true;
    }
    std::uint64_t pos() const { return pos_; }
    void setPos(std::uint64_t pos) { pos_ = pos; }
    std::uint64_t end() const { return end_; }

private:
    File &file_;
    std::uint64_t pos_;
    std::uint64_t end_;
};

std::uint64_t sectionEnd(const PsdSection &s) {
    return s.offset + s.length;
}

// A length-prefixed name of a resource body as UTF-8.
std::string pascalText(const std::uint8_t *p, std::size_t n) {
    // The bytes are read as code page 932 and end at the first zero byte or after n, whichever
    // comes first, so the buffer needs no terminator.
    const auto *c = reinterpret_cast<const char *>(p);
    return cp932ToUtf8(std::string_view(c, strnlen(c, n)));
}

} // namespace

// A short read counts as failure, and buffer may then hold part of the data. The offset is
// absolute, so callers need no seek beforehand.
bool PsdFile::readExact(std::uint64_t offset, void *buffer, std::size_t size) const {
    return io->readAt(offset, buffer, size) == size;
}

// One object holds one open file: a second call fails until kOpen is cleared. A missing file or
// path gives kNoStatus and other causes kCannotOpen, with the cause itself kept in fileCause.
std::int32_t PsdFile::openFile(const std::string &target) {
    if (flags & PsdFlag::kOpen)
        return fail(PsdCode::kAlreadyOpen);
    FileException error(FileCause::None, 0, {});
    if (!file.open(target, File::ModeRead | File::ShareDenyWrite, &error)) {
        fileCause = error.cause();
        return fail(fileCause == FileCause::FileNotFound || fileCause == FileCause::BadPath
                        ? PsdCode::kNoStatus
                        : PsdCode::kCannotOpen);
    }
    // All later reads go through io, so it must be set before kOpen lets readSections run.
    io = &file;
    path = target;
    flags |= PsdFlag::kOpen;
    return PsdCode::kOk;
}

std::int32_t PsdFile::openThroughResources(const std::string &target) {
    if (const std::int32_t code = openFile(target))
        return code;
    if (const std::int32_t code = readSections())
        return code;
    if (const std::int32_t code = readResources())
        return code;
    // The result is not looked at: a value that is absent or cannot be read keeps its default and
    // does not stop the open.
    readResourceValues();
    return PsdCode::kOk;
}

// The full open. Layer records must be in place before buildFolders runs, and the image data comes
// last; a failure at any step returns at once, with the flags of the finished stages still set.
std::int32_t PsdFile::open(const std::string &target) {
    if (const std::int32_t code = openThroughResources(target))
        return code;
    if (const std::int32_t code = readLayerInfo())
        return code;
    buildFolders();
    return readImageData();
}

// Stops at the layer count, without layer records or image layout. That is enough for getInfo, but
// kLayers and kImage stay clear, so the layer and image channel readers answer kNotReady.
std::int32_t PsdFile::openSummary(const std::string &target) {
    if (const std::int32_t code = openThroughResources(target))
        return code;
    return readLayerCount();
}

std::int32_t PsdFile::readHeader() {
    flags &= ~PsdFlag::kHeader;
    std::uint8_t h[26];
    if (!readExact(0, h, sizeof h))
        return fail(PsdCode::kHeaderShort);
    // Only version 1 is taken; any other value in the two bytes after the signature is refused.
    if (std::memcmp(h, "8BPS", 4) != 0 || getBE16(h + 4) != 1)
        return fail(PsdCode::kNotPsd);
    const std::int32_t channels = getBEI16(h + 12);
    const std::uint32_t rows = getBE32(h + 14), cols = getBE32(h + 18);
    // Sizes and channel counts outside what the format allows are not a PSD file.
    if (channels < 1 || channels > PsdLimits::kMaxChannels || rows < 1 ||
        rows > PsdLimits::kMaxSide || cols < 1 || cols > PsdLimits::kMaxSide)
        return fail(PsdCode::kNotPsd);
    std::memcpy(headerCopy.data(), h, sizeof h);
    flags |= PsdFlag::kHeader;
    // The header acts as section 0, which lets readSectionLength find section 1 by the same rule
    // as the others: its length field is at 26 and its data starts at 30.
    sections[0] = {0, 26};
    channelCount = channels;
    height = rows;
    width = cols;
    // Depth and colour mode are stored unchecked. The pixel readers refuse the combinations they
    // cannot handle, so an unusual file can still be opened for its information.
    depth = getBEI16(h + 22);
    colorMode = getBEI16(h + 24);
    colorChannels = colorChannelsOfMode(colorMode);
    imageChannels.assign(static_cast<std::size_t>(channelCount), PsdImageChannel{});
    return PsdCode::kOk;
}

// Fills one entry of sections from entries already filled, so the calls must go from 1 up to 6.
// Sections 1 to 3 follow each other in the file, 4 and 5 lie inside 3, and 6 is what remains after
// 3.
std::int32_t PsdFile::readSectionLength(std::int32_t index) {
    const std::uint64_t fileLength = io->length();
    PsdSection &s = sections[static_cast<std::size_t>(index)];
    std::uint8_t b[4];
    switch (index) {
    case 1:
    case 2:
    case 3: {
        const std::uint64_t at = sectionEnd(sections[static_cast<std::size_t>(index) - 1]);
        if (!readExact(at, b, 4))
            return fail(PsdCode::kSectionLength);
        s = {at + 4, getBE32(b)};
        // A section is bounded by the bytes of the file.
        if (sectionEnd(s) > fileLength)
            return fail(PsdCode::kSectionLength);
        break;
    }
    case 4: {
        const PsdSection &outer = sections[3];
        if (outer.length == 0) {
            s = {outer.offset, 0};
            break;
        }
        if (outer.length < 4 || !readExact(outer.offset, b, 4))
            return fail(PsdCode::kSectionLength);
        s = {outer.offset + 4, getBE32(b)};
        // The 4 bytes are the length field of section 4 itself. This check also keeps the
        // subtraction in case 5 from wrapping below zero.
        if (std::uint64_t{s.length} + 4 > outer.length)
            return fail(PsdCode::kLayerSectionShort);
        break;
    }
    case 5: {
        const PsdSection &outer = sections[3];
        if (outer.length == 0) {
            s = {outer.offset, 0};
            break;
        }
        // What is left of section 3 after section 4 and its length field. Fewer than 4 bytes
        // cannot hold another length, so section 5 is marked absent with offset 0: with an outer
        // length of 100 and a section 4 of 94, rest is 2.
        const std::uint32_t rest = outer.length - sections[4].length - 4;
        if (rest < 4) {
            s = {0, 0};
            break;
        }
        if (!readExact(sectionEnd(sections[4]), b, 4))
            return fail(PsdCode::kSectionLength);
        s = {sectionEnd(sections[4]) + 4, getBE32(b)};
        break;
    }
    case 6:
        // Section 6 has no length field and runs to the end of the file, clipped to what 32 bits
        // can hold. Section 3 was checked against the file length, so the subtraction cannot wrap.
        s.offset = sectionEnd(sections[3]);
        s.length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(fileLength - s.offset, 0xFFFFFFFFu));
        break;
    default:
        return fail(PsdCode::kSectionIndex);
    }
    // Offset 0 is the header's place, so it means a section was not found. Only section 5 may be
    // absent in this way.
    if (s.offset == 0 && !(index == 5 && s.length == 0))
        return fail(PsdCode::kSectionStart);
    return PsdCode::kOk;
}

std::int32_t PsdFile::readSections() {
    if (!(flags & PsdFlag::kOpen))
        return fail(PsdCode::kNotOpen);
    // The flags are dropped before anything is read, so a failure below leaves the later stages
    // not ready instead of working from old offsets.
    flags &= ~(PsdFlag::kSections | PsdFlag::kResources | PsdFlag::kLayers |
               PsdFlag::kLayersWritten | PsdFlag::kImage);
    sections = {};
    if (const std::int32_t code = readHeader())
        return code;
    for (std::int32_t i = 1; i <= 6; ++i)
        if (const std::int32_t code = readSectionLength(i))
            return code;
    // Section 5 is not bounded when its length is read, so it is checked here. The 8 bytes are the
    // two inner length fields: a section 3 of 100 bytes with a section 4 of 60 leaves at most 32
    // for section 5.
    const PsdSection &s3 = sections[3];
    if (s3.length != 0 && sections[5].offset != 0 &&
        std::uint64_t{s3.length} < std::uint64_t{sections[4].length} + sections[5].length + 8)
        return fail(PsdCode::kLayerSectionShort);
    flags |= PsdFlag::kSections;
    return PsdCode::kOk;
}

// Walks the blocks of section 2 and records where each body lies without reading it;
// getResourceData and others fetch the bytes later by id.
std::int32_t PsdFile::readResources() {
    if (!(flags & PsdFlag::kSections))
        return fail(PsdCode::kNotReady);
    resources.clear();
    flags &= ~PsdFlag::kResources;
    BoundedReader in(*io, sections[2].offset, sectionEnd(sections[2]));
    while (in.pos() < in.end()) {
        if (resources.size() >= kMaxResources)
            return fail(PsdCode::kResourceShort);
        PsdResource resource;
        resource.blockOffset = in.pos();
        std::uint8_t head[8];
        if (!in.take(head, sizeof head))
            return fail(PsdCode::kResourcesEnd);
        if (std::memcmp(head, "8BIM", 4) != 0)
            return fail(PsdCode::kBadSignature);
        resource.id = getBE16(head + 4);
        const std::uint8_t n = head[6];
        // The eighth byte of the head is the first character of the name, or padding when the name
        // is empty.
        std::uint8_t name[256] = {head[7]};
        // The length byte and name together are padded to an even size, and two of those bytes are
        // already in head. A name of 4 or of 5 characters therefore takes 4 more bytes, and the
        // longest, 255, takes 254, which fits the array.
        if (n >= 2 && !in.take(name + 1, n & ~1u))
            return fail(PsdCode::kResourcesEnd);
        resource.name = pascalText(name, n);
        std::uint8_t length[4];
        if (!in.take(length, 4))
            return fail(PsdCode::kResourcesEnd);
        resource.length = getBE32(length);
        resource.dataOffset = in.pos();
        // Bodies are padded to an even size too: a length of 7 skips 8. The sum is made in 64 bits
        // so that the largest odd length does not wrap to 0.
        if (!in.skip(std::uint64_t{resource.length} + (resource.length & 1)))
            return fail(PsdCode::kResourcesEnd);
        resources.push_back(std::move(resource));
    }
    flags |= PsdFlag::kResources;
    return PsdCode::kOk;
}

// When an id occurs more than once, the first block in file order wins.
const PsdResource *PsdFile::findResource(std::uint32_t id) const {
    for (const PsdResource &r : resources)
        if (r.id == id)
            return &r;
    return nullptr;
}

// With no buffer, returns the resource's length. Otherwise copies at most size bytes and returns
// size only on an exact match; a different length comes back negated, so asking 3 bytes of a
// 4-byte resource gives -4. An absent or unreadable resource gives 0.
std::int64_t PsdFile::getResourceData(std::uint32_t id, std::uint8_t *buffer, std::uint32_t size) {
    const PsdResource *r = findResource(id);
    if (r == nullptr)
        return 0;
    if (buffer == nullptr)
        return r->length;
    if (!readExact(r->dataOffset, buffer, std::min(size, r->length))) {
        lastError = PsdCode::kResourceShort;
        return 0;
    }
    return size == r->length ? std::int64_t{size} : -std::int64_t{r->length};
}

std::int32_t PsdFile::readResourceValues() {
    // Defaults are set first because each value below is taken only when its resource has exactly
    // the expected length.
    hResolution = vResolution = 0;
    quickMaskChannel = -1;
    quickMaskEmpty = 1;
    targetLayer = layerIdSeed = -1;
    std::uint8_t b[16];
    if (getResourceData(1024, b, 2) == 2)
        targetLayer = getBEI16(b);
    if (getResourceData(1022, b, 3) == 3) {
        quickMaskChannel = getBEI16(b);
        quickMaskEmpty = b[2] != 0;
    }
    // The values are dots per inch whatever unit they are shown in.
    if (getResourceData(1005, b, 16) == 16) {
        std::memcpy(resolutionCopy.data(), b, 16);
        flags |= PsdFlag::kResolution;
        hResolution = getBEI32(b);
        vResolution = getBEI32(b + 8);
    }
    if (getResourceData(1044, b, 4) == 4)
        layerIdSeed = getBEI32(b);
    return lastError;
}

std::int32_t PsdFile::readLayerCount() {
    if (!(flags & PsdFlag::kSections))
        return fail(PsdCode::kNotReady);
    flags &= ~(PsdFlag::kLayers | PsdFlag::kMergedAlpha);
    layers.clear();
    layerCount = 0;
    channelDataStart = 0;
    const PsdSection &s4 = sections[4];
    if (s4.length == 0)
        return PsdCode::kOk;
    std::uint8_t b[2];
    if (s4.length < 2 || !readExact(s4.offset, b, 2))
        return fail(PsdCode::kLayerCountShort);
    std::int32_t count = getBEI16(b);
    // A negative count carries a flag in its sign: -3 means three layers and a merged alpha
    // channel in the composite, which readComposite then uses.
    if (count < 0) {
        flags |= PsdFlag::kMergedAlpha;
        count = -count;
    }
    // Each record needs at least 34 bytes, so three layers need 102 after the count. Checking this
    // here keeps a false count from sizing the layer list in readLayerInfo.
    if (count * kMinRecordSize > std::int64_t{s4.length} - 2)
        return fail(PsdCode::kLayerCountShort);
    layerCount = count;
    return PsdCode::kOk;
}

// The records of all layers come first and their channel data follows in the same order, hence two
// passes sharing one position. An empty section 4 is a success that leaves kLayers clear.
std::int32_t PsdFile::readLayerInfo() {
    if (const std::int32_t code = readLayerCount())
        return code;
    const std::int32_t count = layerCount;
    const PsdSection &s4 = sections[4];
    if (s4.length == 0)
        return PsdCode::kOk;
    layers.assign(static_cast<std::size_t>(count), PsdLayerRec{});
    std::uint64_t pos = s4.offset + 2;
    const std::uint64_t end = sectionEnd(s4);
    for (std::int32_t i = 0; i < count && pos < end; ++i) {
        PsdLayerRec &record = layers[static_cast<std::size_t>(i)];
        record.index = i;
        record.recordPos = pos;
        const std::int32_t code = readLayerRecord(record, pos);
        // A record reporting kExtraShort is kept and the walk goes on; any other failure ends the
        // read.
        if (code != PsdCode::kOk && code != PsdCode::kExtraShort)
            return fail(code);
    }
    channelDataStart = pos;
    for (PsdLayerRec &record : layers) {
        if (pos >= end)
            break;
        if (const std::int32_t code = readLayerChannels(record, pos))
            return fail(code);
    }
    flags |= PsdFlag::kLayers;
    return PsdCode::kOk;
}

// The image data starts with the row counts of all channels, two bytes a row, and the packed rows
// follow channel by channel. With 100 rows and 3 channels the tables start at 0, 200 and 400 and
// the first rows at 600.
std::int32_t PsdFile::layoutRleImage() {
    const std::uint64_t tableBytes = std::uint64_t{height} * 2;
    const std::uint64_t allTables = tableBytes * static_cast<std::uint64_t>(channelCount);
    if (allTables > imageDataLength)
        return fail(PsdCode::kImageShort);
    std::vector<std::uint8_t> table(static_cast<std::size_t>(allTables));
    if (!readExact(imageDataStart, table.data(), table.size()))
        return fail(PsdCode::kImageShort);
    std::uint64_t data = imageDataStart + allTables;
    for (std::int32_t k = 0; k < channelCount; ++k) {
        PsdImageChannel &channel = imageChannels[static_cast<std::size_t>(k)];
        const std::uint8_t *counts = table.data() + tableBytes * static_cast<std::uint64_t>(k);
        // A channel's packed size is the sum of its row counts, and it fixes where the next
        // channel starts. The sum is not held against the section's end here; readChannelRle does
        // that when the rows are read.
        std::uint64_t sum = 0;
        for (std::uint32_t y = 0; y < height; ++y)
            sum += getBE16(counts + 2 * y);
        channel.tableOffset = imageDataStart + tableBytes * static_cast<std::uint64_t>(k);
        channel.tableSize = static_cast<std::uint32_t>(tableBytes);
        channel.dataOffset = data;
        channel.dataLength = static_cast<std::uint32_t>(sum);
        data += sum;
    }
    return PsdCode::kOk;
}

std::int32_t PsdFile::readImageData() {
    if (!(flags & PsdFlag::kSections))
        return fail(PsdCode::kNotReady);
    flags &= ~PsdFlag::kImage;
    imageChannels.assign(static_cast<std::size_t>(channelCount), PsdImageChannel{});
    const PsdSection &s6 = sections[6];
    std::uint8_t b[2];
    if (s6.length < 2 || !readExact(s6.offset, b, 2))
        return fail(PsdCode::kImageShort);
    imageCompression = getBEI16(b);
    imageDataStart = s6.offset + 2;
    imageDataLength = s6.length - 2;
    if (imageCompression == 0) {
        std::uint64_t plane = 0;
        // One-bit rows are rounded up to whole bytes, so a width of 10 takes 2 bytes a row.
        if (depth == 1)
            plane = (std::uint64_t{width} + 7) / 8 * height;
        else if (depth == 8 || depth == 16)
            plane = std::uint64_t{width} * height * static_cast<std::uint64_t>(depth / 8);
        else
            return fail(PsdCode::kBadDepth);
        for (std::int32_t k = 0; k < channelCount; ++k) {
            PsdImageChannel &channel = imageChannels[static_cast<std::size_t>(k)];
            channel.tableOffset = channel.dataOffset =
                imageDataStart + plane * static_cast<std::uint64_t>(k);
            channel.dataLength = static_cast<std::uint32_t>(plane);
        }
    } else if (imageCompression == 1) {
        if (const std::int32_t code = layoutRleImage())
            return code;
    }
    // Also reached for compressions other than 0 and 1, whose channels get no layout;
    // readImageChannel refuses those with kBadCompression.
    flags |= PsdFlag::kImage;
    readAlphaDescriptions();
    return PsdCode::kOk;
}

void PsdFile::readAlphaDescriptions() {
    const auto resourceBytes = [&](std::uint32_t id, std::vector<std::uint8_t> &out) {
        const PsdResource *r = findResource(id);
        if (r == nullptr || r->length == 0)
            return false;
        out.resize(r->length);
        return readExact(r->dataOffset, out.data(), out.size());
    };
    // The channels after the colour ones. The start is clamped because a file may have fewer
    // channels than its mode calls for, and a subspan starting past the end is undefined.
    const auto extra = [&] {
        return std::span(imageChannels)
            .subspan(std::min<std::size_t>(static_cast<std::size_t>(colorChannels),
                                           imageChannels.size()));
    };
    std::vector<std::uint8_t> data;
    if (resourceBytes(1006, data)) {
        std::size_t at = 0;
        bool ok = true;
        for (PsdImageChannel &channel : extra()) {
            // Running out of names between two entries is accepted and the remaining channels stay
            // unnamed. A name cut off midway leaves kAlphaNames clear, and readImageChannel then
            // hands out no names from this list.
            if (at >= data.size())
                break;
            const std::size_t n = data[at];
            if (n > data.size() - at - 1) {
                ok = false;
                break;
            }
            channel.alphaName = pascalText(data.data() + at + 1, n);
            at += n + 1;
        }
        if (ok)
            flags |= PsdFlag::kAlphaNames;
    }
    if (resourceBytes(1045, data)) {
        std::size_t at = 0;
        bool ok = true;
        for (PsdImageChannel &channel : extra()) {
            // Unlike the list above, this one must have an entry for each extra channel, or its
            // flag stays clear.
            if (data.size() - at < 4) {
                ok = false;
                break;
            }
            const std::uint64_t units = getBE32(data.data() + at);
            if (units > (data.size() - at - 4) / 2) {
                ok = false;
                break;
            }
            channel.unicodeAlphaName = utf16beToUtf8(
                data.data() + at + 4, std::min<std::uint64_t>(units, PsdLimits::kMaxNameUnits));
            // Steps by the stored length, not the shortened one, so a name cut to kMaxNameUnits
            // does not throw off the entries after it.
            at += 4 + units * 2;
        }
        if (ok)
            flags |= PsdFlag::kUnicodeAlphaNames;
    }
    if (resourceBytes(1053, data)) {
        std::size_t at = 0;
        bool ok = true;
        for (PsdImageChannel &channel : extra()) {
            if (data.size() - at < 4) {
                ok = false;
                break;
            }
            channel.alphaId = getBEI32(data.data() + at);
            at += 4;
        }
        if (ok)
            flags |= PsdFlag::kAlphaIds;
    }
}

// Needs only the header and sections; on false, info is left untouched.
bool PsdFile::getInfo(PsdInfo &info) const {
    constexpr std::uint32_t need = PsdFlag::kHeader | PsdFlag::kSections;
    if ((flags & need) != need)
        return false;
    info = PsdInfo{};
    info.bitsPerPixel = colorChannels * depth;
    info.width = width;
    info.height = height;
    // The resolution is fixed point with 16 fraction bits, and the shift drops the fraction:
    // 0x00480000 gives 72.
    info.hDpi = hResolution >> 16;
    info.vDpi = vResolution >> 16;
    info.typeCode = typeCodeOfMode(colorMode);
    info.colorChannels = colorChannels;
    info.channelCount = channelCount;
    info.layerCount = layerCount;
    info.targetLayer = targetLayer;
    info.layerIdSeed = layerIdSeed;
    info.quickMaskChannel = quickMaskChannel;
    info.quickMaskEmpty = quickMaskEmpty;
    info.mergedAlpha = (flags & PsdFlag::kMergedAlpha) != 0;
    info.hasAlphaNames = (flags & PsdFlag::kAlphaNames) != 0;
    info.hasUnicodeAlphaNames = (flags & PsdFlag::kUnicodeAlphaNames) != 0;
    info.hasAlphaIds = (flags & PsdFlag::kAlphaIds) != 0;
    info.folderCount = static_cast<std::int32_t>(folders.size());
    info.unmatchedMarkers = unmatchedMarkers;
    return true;
}

} // namespace morvane
