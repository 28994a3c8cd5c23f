#include "core/base/bmpif.h"
#include "core/base/otherLinksNotice.h"
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/packBitsCodec.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdText_p.h"
#include "core/fileio/psdWriteCallbacks_p.h"
#include "platform/cp932.h"
#include "platform/replaceFile.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace morvane {

namespace {

constexpr std::int32_t kMaxCompositeChannels = 24;
constexpr std::uint32_t kMaxUnicodeUnits = 512;
constexpr std::size_t kMaxPascalBytes = 255;

// Big-endian fields appended to a byte buffer.
class ByteSink {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        std::uint8_t b[2];
        putBE16(b, v);
        raw(b, 2);
    }
    void u32(std::uint32_t v) {
        std::uint8_t b[4];
        putBE32(b, v);
        raw(b, 4);
    }
    void raw(const void *data, std::size_t n) {
        const std::size_t at = bytes.size();
        bytes.resize(at + n);
        if (n != 0)
            std::memcpy(bytes.data() + at, data, n);
    }
    void tag(const char *four) { raw(four, 4); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    // Writes a 32-bit value over the placeholder at offset.
    void patch32(std::size_t offset, std::uint32_t v) { putBE32(bytes.data() + offset, v); }
    std::size_t size() const { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
};

// A Pascal string padded with zeros so that length byte and characters fill a multiple of
// `unit` bytes.
void pascalName(ByteSink &out, const std::string &utf8, std::size_t unit) {
    const std::string name = utf8ToCp932Limited(utf8, kMaxPascalBytes);
    out.u8(static_cast<std::uint8_t>(name.size()));
    out.raw(name.data(), name.size());
    const std::size_t used = name.size() + 1;
    out.zeros((unit - used % unit) % unit);
}

// UTF-16 units with the terminating zero as a count and big-endian units.
void unicodeName(ByteSink &out, const std::string &utf8) {
    const std::u16string units = utf8ToUtf16(utf8, kMaxUnicodeUnits);
    out.u32(static_cast<std::uint32_t>(units.size() + 1));
    for (const char16_t u : units)
        out.u16(u);
    out.u16(0);
}

void writeResource(ByteSink &out, std::uint16_t id, const std::string &name,
                   const std::uint8_t *data, std::uint32_t length) {
    out.tag("8BIM");
    out.u16(id);
    pascalName(out, name, 2);
    out.u32(length);
    out.raw(data, length);
    if (length & 1)
        out.u8(0);
}

void writeResource(ByteSink &out, std::uint16_t id, const ByteSink &data) {
    writeResource(out, id, {}, data.bytes.data(), static_cast<std::uint32_t>(data.size()));
}

// Rows of a channel: the table of compressed row lengths and the compressed rows.
struct RleChannel {
    std::vector<std::uint8_t> table;
    std::vector<std::uint8_t> rows;
};

void encodeRleChannel(const std::uint8_t *pixels, std::int64_t w, std::int64_t h, RleChannel &out) {
    out.table.resize(static_cast<std::size_t>(h) * 2);
    out.rows.resize(static_cast<std::size_t>(2 * w * h));
    PackBitsCodec codec;
    std::size_t used = 0;
    for (std::int64_t y = 0; y < h; ++y) {
        codec.setOutput(out.rows.data() + used, static_cast<std::int32_t>(2 * w));
        const std::int32_t n = codec.encodeRow(static_cast<std::int32_t>(w), pixels + y * w);
        putBE16(out.table.data() + 2 * y, static_cast<std::uint16_t>(n));
        used += static_cast<std::size_t>(n);
    }
    out.rows.resize(used);
}

} // namespace

std::int32_t PsdFile::prepareWrite(const PsdInfo &info) {
    if (flags & PsdFlag::kOpen)
        return fail(PsdCode::kAlreadyOpen);
    if (info.reserved != 0 || (info.typeCode != 0 && info.typeCode != 1))
        return fail(PsdCode::kBadMode);
    const std::int32_t modeChannels = info.typeCode == 0 ? 1 : 3;
    if (info.bitsPerPixel % 8 != 0 || info.colorChannels != modeChannels)
        return fail(PsdCode::kBadDepth);
    if (info.channelCount < 1 || info.channelCount > kMaxCompositeChannels)
        return fail(PsdCode::kChannelIndex);
    const bool alphaFlags = info.hasAlphaNames || info.hasUnicodeAlphaNames || info.hasAlphaIds;
    if (info.channelCount < info.colorChannels ||
        (info.channelCount == info.colorChannels && (alphaFlags || info.mergedAlpha)))
        return fail(PsdCode::kBadArgument);
    // Sizes and counts that the file's fields cannot hold.
    if (info.width < 1 || info.width > PsdLimits::kMaxSide || info.height < 1 ||
        info.height > PsdLimits::kMaxSide || info.layerCount < 0 || info.layerCount > 0x7FFF)
        return fail(PsdCode::kBadArgument);
    close();
    width = info.width;
    height = info.height;
    colorMode = info.typeCode == 0 ? 1 : 3;
    colorChannels = modeChannels;
    channelCount = info.channelCount;
    depth = 8;
    layerCount = info.layerCount;
    hResolution = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.hDpi) << 16);
    vResolution = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.vDpi) << 16);
    targetLayer = info.targetLayer;
    layerIdSeed = info.layerIdSeed;
    layers.assign(static_cast<std::size_t>(layerCount), PsdLayerRec{});
    imageChannels.assign(static_cast<std::size_t>(channelCount), PsdImageChannel{});
    imageCompression = 1;
    flags = PsdFlag::kPrepared | PsdFlag::kHeader;
    flags |= info.mergedAlpha ? PsdFlag::kMergedAlpha : 0;
    flags |= info.hasAlphaNames ? PsdFlag::kAlphaNames : 0;
    flags |= info.hasUnicodeAlphaNames ? PsdFlag::kUnicodeAlphaNames : 0;
    flags |= info.hasAlphaIds ? PsdFlag::kAlphaIds : 0;
    std::uint8_t *h = headerCopy.data();
    std::memcpy(h, "8BPS", 4);
    putBE16(h + 4, 1);
    std::memset(h + 6, 0, 6);
    putBE16(h + 12, static_cast<std::uint16_t>(channelCount));
    putBE32(h + 14, height);
    putBE32(h + 18, width);
    putBE16(h + 22, 8);
    putBE16(h + 24, static_cast<std::uint16_t>(colorMode));
    return PsdCode::kOk;
}

namespace {

// One save: the steps that write the file in one forward pass, patching lengths as they
// become known.
class PsdWriter {
public:
    PsdWriter(PsdFile &psd, File &out, const PsdWriteCallbacks &cb)
        : psd_(psd), out_(out), cb_(cb) {}

    std::int32_t collectLayers();
    std::int32_t collectAlphaChannels();
    std::int32_t writeResources();
    std::int32_t writeLayerAndMask();
    std::int32_t writeImageData();

private:
    std::int32_t extraChannels() const { return psd_.channelCount - psd_.colorChannels; }
    void thumbnail();
    void layerRecord(ByteSink &out, PsdLayerRec &record);
    std::int32_t layerChannels(ByteSink &info, PsdLayerRec &record, std::size_t recordAt);

    PsdFile &psd_;
    File &out_;
    const PsdWriteCallbacks &cb_;
};

std::int32_t PsdWriter::collectLayers() {
    for (std::int32_t i = 0; i < psd_.layerCount; ++i) {
        PsdLayerAttr attr;
        attr.index = i;
        attr.layerId = 0;
        attr.blendMode = 0;
        attr.opacity = 0;
        if (!cb_.layerAttr(attr))
            return PsdCode::kCallbackRefused;
        PsdLayerRec &r = psd_.layers[static_cast<std::size_t>(i)];
        r = PsdLayerRec{};
        r.index = i;
        r.channelCount = attr.channelCount;
        r.bounds = attr.bounds;
        std::uint8_t *b = r.blend.data();
        std::memcpy(b, "8BIM", 4);
        std::memcpy(b + 4,
                    std::memcmp(attr.blendKey.data(), "diss", 4) == 0
                        ? "diss"
                        : psdKeyOfBlendMode(attr.blendMode),
                    4);
        b[8] = attr.opacity;
        b[9] = attr.clipping;
        b[10] = attr.layerFlags;
        r.name = attr.name;
        if (attr.hasUnicodeName) {
            r.unicodeName = attr.unicodeName;
            r.recordFlags |= PsdRecordFlag::kUnicodeName;
        }
        r.hasMask = attr.hasMask != 0;
        r.maskFlags = attr.maskFlags;
        r.maskBounds = attr.maskBounds;
        if (attr.layerId > 0) {
            r.layerId = attr.layerId;
            r.recordFlags |= PsdRecordFlag::kLayerId;
        }
        if (attr.hasEffects)
            r.recordFlags |= PsdRecordFlag::kEffects;
        if (attr.isAdjustment && attr.adjustmentIndex != -1) {
            r.adjustmentIndex = attr.adjustmentIndex;
            r.recordFlags |= PsdRecordFlag::kAdjustment;
        }
        r.sectionKind = attr.sectionKind;
        r.dividerKind = attr.dividerKind;
        if (attr.sectionKind != -1)
            r.recordFlags |= PsdRecordFlag::kSectionKind;
        if (attr.dividerKind != -1)
            r.recordFlags |= PsdRecordFlag::kDividerKind;
        if (r.recordFlags != 0)
            r.recordFlags |= PsdRecordFlag::kExtra;
        // Bounds the file cannot describe would make the reader refuse the record.
        if (r.channelCount <= 0 || r.channelCount > PsdLimits::kMaxChannels ||
            r.bounds.width() < 0 || r.bounds.height() < 0 ||
            r.bounds.width() > PsdLimits::kMaxSide || r.bounds.height() > PsdLimits::kMaxSide)
            return PsdCode::kBadArgument;
        r.channels.assign(static_cast<std::size_t>(r.channelCount), PsdChannelRec{});
        for (std::int32_t c = 0; c < r.channelCount; ++c) {
            PsdChannelData request;
            request.layerIndex = i;
            request.channelIndex = c;
            request.x = r.bounds.left;
            request.y = r.bounds.top;
            request.width = static_cast<std::int32_t>(r.bounds.width());
            request.height = static_cast<std::int32_t>(r.bounds.height());
            request.name = r.name;
            request.unicodeName = r.unicodeName;
            if (!cb_.layerChannel(request))
                return PsdCode::kCallbackRefused;
            r.channels[static_cast<std::size_t>(c)] = {c, request.channelId, 0, -1, 0, 0};
        }
    }
    return PsdCode::kOk;
}

std::int32_t PsdWriter::collectAlphaChannels() {
    constexpr std::uint32_t any =
        PsdFlag::kAlphaNames | PsdFlag::kUnicodeAlphaNames | PsdFlag::kAlphaIds;
    if (!(psd_.flags & any))
        return PsdCode::kOk;
    if (!cb_.alphaChannel)
        return PsdCode::kBadArgument;
    PsdChannelData request;
    for (std::int32_t k = psd_.colorChannels; k < psd_.channelCount; ++k) {
        request.channelIndex = k;
        if (!cb_.alphaChannel(request))
            return PsdCode::kCallbackRefused;
        PsdImageChannel &channel = psd_.imageChannels[static_cast<std::size_t>(k)];
        channel.alphaName = request.name;
        channel.unicodeAlphaName = request.unicodeName;
        channel.alphaId = request.channelId;
    }
    return PsdCode::kOk;
}

void PsdWriter::thumbnail() {
    BMPIF *image = cb_.thumbnail();
    if (image == nullptr || !image->isValid() || (image->getBpp() != 24 && image->getBpp() != 32))
        return;
    const bool bgr = psd_.writerLevel < 5;
    const Size size = image->getSize();
    ByteSink head;
    head.tag("8BIM");
    head.u16(bgr ? 1033 : 1036);
    head.u16(0); // empty name
    const auto rowBytes = static_cast<std::uint32_t>((size.w * 24 + 31) / 32 * 4);
    head.u32(0);
    head.u32(1);
    head.u32(static_cast<std::uint32_t>(size.w));
    head.u32(static_cast<std::uint32_t>(size.h));
    head.u32(rowBytes);
    head.u32(rowBytes * static_cast<std::uint32_t>(size.h));
    head.u32(0);
    head.u16(24);
    head.u16(1);

    // The JPEG is compressed straight into the file behind its head.
    const std::uint64_t start = out_.position();
    out_.write(head.bytes.data(), head.size());
    const std::uint64_t jpegAt = out_.position();
    if (bgr)
        BMPIF::swapRB(*image);
    const bool saved = Jpeg6bFileSaverBMPIF(*image).saveDefault(out_);
    if (bgr)
        BMPIF::swapRB(*image);
    if (!saved) {
        out_.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        out_.setLength(start);
        return;
    }
    const auto jpegSize = static_cast<std::uint32_t>(out_.position() - jpegAt);
    const std::uint32_t pad = jpegSize & 1;
    if (pad)
        out_.write("", 1);
    const std::uint64_t end = out_.position();
    head.patch32(8, 28 + jpegSize + pad);
    head.patch32(12 + 20, jpegSize);
    out_.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
    out_.write(head.bytes.data(), head.size());
    out_.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
}

std::int32_t PsdWriter::writeResources() {
    psd_.resources.clear();
    const std::int32_t extra = extraChannels();
    const std::int32_t level = psd_.writerLevel;
    ByteSink s;
    if (psd_.hResolution != 0 && psd_.vResolution != 0) {
        ByteSink d;
        d.u32(static_cast<std::uint32_t>(psd_.hResolution));
        d.u16(1);
        d.u16(1);
        d.u32(static_cast<std::uint32_t>(psd_.vResolution));
        d.u16(1);
        d.u16(1);
        writeResource(s, 1005, d);
    }
    const auto extraNames =
        std::span(psd_.imageChannels).subspan(static_cast<std::size_t>(psd_.colorChannels));
    if ((psd_.flags & PsdFlag::kAlphaNames) && extra > 0) {
        ByteSink d;
        for (const PsdImageChannel &c : extraNames) {
            const std::string name = utf8ToCp932Limited(c.alphaName, kMaxPascalBytes);
            d.u8(static_cast<std::uint8_t>(name.size()));
            d.raw(name.data(), name.size());
        }
        if (d.size() & 1)
            d.u8(0);
        writeResource(s, 1006, d);
    }
    // Without extra channels the display information is left out: an empty resource tells a
    // reader nothing, and some readers refuse a file that holds one.
    if (extra > 0) {
        ByteSink d;
        for (std::int32_t k = 0; k < extra; ++k) {
            d.u16(0);
            d.u16(65535);
            d.zeros(6);
            d.u16(k == 0 && (psd_.flags & PsdFlag::kMergedAlpha) ? 100 : 50);
            d.u8(1);
            d.u8(0);
        }
        writeResource(s, 1007, d);
    }
    if (psd_.targetLayer >= 0 && psd_.targetLayer <= psd_.layerCount - 1) {
        ByteSink d;
        d.u16(static_cast<std::uint16_t>(psd_.targetLayer));
        writeResource(s, 1024, d);
    }
    {
        ByteSink d;
        d.zeros(static_cast<std::size_t>(psd_.layerCount) * 2);
        writeResource(s, 1026, d);
    }
    const std::uint8_t *guides = nullptr;
    const std::int32_t guideCount = level >= 4 && cb_.guideEntries ? cb_.guideEntries(guides) : 0;
    if (guideCount > 0 && guides != nullptr) {
        ByteSink d;
        d.u32(1);
        d.u32(576);
        d.u32(576);
        d.u32(static_cast<std::uint32_t>(guideCount));
        d.raw(guides, static_cast<std::size_t>(guideCount) * 5);
        writeResource(s, 1032, d);
    }
    if (level >= 5 && psd_.layerIdSeed > 0) {
        ByteSink d;
        d.u32(static_cast<std::uint32_t>(psd_.layerIdSeed));
        writeResource(s, 1044, d);
    }
    if (level >= 5 && (psd_.flags & PsdFlag::kUnicodeAlphaNames) && extra > 0) {
        ByteSink d;
        for (const PsdImageChannel &c : extraNames)
            unicodeName(d, c.unicodeAlphaName);
        writeResource(s, 1045, d);
    }
    if (level >= 6 && (psd_.flags & PsdFlag::kAlphaIds) && extra > 0) {
        ByteSink d;
        for (const PsdImageChannel &c : extraNames)
            d.u32(static_cast<std::uint32_t>(c.alphaId));
        writeResource(s, 1053, d);
    }
    const std::uint64_t lengthAt = out_.position();
    std::uint8_t placeholder[4] = {};
    out_.write(placeholder, 4);
    out_.write(s.bytes.data(), s.size());
    if (level >= 4 && cb_.thumbnail)
        thumbnail();
    if (cb_.userResource) {
        std::uint16_t id = 0;
        std::string name;
        const std::uint8_t *data = nullptr;
        std::uint32_t length = 0;
        for (std::int32_t i = 0; cb_.userResource(i, id, name, data, length); ++i) {
            ByteSink d;
            writeResource(d, id, name, data, length);
            out_.write(d.bytes.data(), d.size());
        }
    }
    const std::uint64_t end = out_.position();
    putBE32(placeholder, static_cast<std::uint32_t>(end - lengthAt - 4));
    out_.seek(static_cast<std::int64_t>(lengthAt), File::SeekFrom::Begin);
    out_.write(placeholder, 4);
    out_.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    psd_.flags |= PsdFlag::kResources;
    return PsdCode::kOk;
}

void PsdWriter::layerRecord(ByteSink &out, PsdLayerRec &r) {
    const std::int32_t level = psd_.writerLevel;
    out.u32(static_cast<std::uint32_t>(r.bounds.top));
    out.u32(static_cast<std::uint32_t>(r.bounds.left));
    out.u32(static_cast<std::uint32_t>(r.bounds.bottom));
    out.u32(static_cast<std::uint32_t>(r.bounds.right));
    out.u16(static_cast<std::uint16_t>(r.channelCount));
    for (const PsdChannelRec &c : r.channels) {
        out.u16(static_cast<std::uint16_t>(c.id));
        out.u32(0);
    }
    out.raw(r.blend.data(), 12);
    const std::size_t extraAt = out.size();
    out.u32(0);
    if (r.hasMask) {
        out.u32(20);
        out.u32(static_cast<std::uint32_t>(r.maskBounds.top));
        out.u32(static_cast<std::uint32_t>(r.maskBounds.left));
        out.u32(static_cast<std::uint32_t>(r.maskBounds.bottom));
        out.u32(static_cast<std::uint32_t>(r.maskBounds.right));
        out.u8(0);
        out.u8(r.maskFlags);
        out.zeros(2);
    } else {
        out.u32(0);
    }
    const std::uint8_t *ranges = nullptr;
    std::uint32_t rangesLength = 0;
    if (cb_.blendingRanges && cb_.blendingRanges(r.index, ranges, rangesLength)) {
        out.u32(rangesLength);
        out.raw(ranges, rangesLength);
    } else {
        out.u32(40);
        for (int i = 0; i < 10; ++i) {
            out.u16(0x0000);
            out.u16(0xFFFF);
        }
    }
    pascalName(out, r.name, 4);
    if (level >= 5) {
        const bool extra = (r.recordFlags & PsdRecordFlag::kExtra) != 0;
        const bool withId = extra && (r.recordFlags & PsdRecordFlag::kLayerId);
        const auto lyid = [&] {
            out.tag("8BIM");
            out.tag("lyid");
            out.u32(4);
            out.u32(static_cast<std::uint32_t>(r.layerId));
        };
        if (extra && (r.recordFlags & PsdRecordFlag::kUnicodeName)) {
            ByteSink name;
            unicodeName(name, r.unicodeName);
            out.tag("8BIM");
            out.tag("luni");
            out.u32(static_cast<std::uint32_t>(name.size()));
            out.raw(name.bytes.data(), name.size());
        }
        bool wrote = false;
        if (level >= 7 && (r.recordFlags & PsdRecordFlag::kSectionKind) && r.sectionKind >= 0 &&
            r.sectionKind <= 3) {
            static constexpr char ids[4][5] = {"layr", "bgnd", "lset", "cont"};
            const bool divider = r.sectionKind == 2 &&
                                 (r.recordFlags & PsdRecordFlag::kDividerKind) &&
                                 r.dividerKind >= 0 && r.dividerKind <= 2;
            if (r.sectionKind <= 1 || divider) {
                out.tag("8BIM");
                out.tag("lnsr");
                out.u32(4);
                out.tag(ids[r.sectionKind]);
                if (withId)
                    lyid();
                if (divider) {
                    out.tag("8BIM");
                    out.tag("lsct");
                    if (r.dividerKind == 0) {
                        out.u32(4);
                        out.u32(3);
                    } else {
                        out.u32(12);
                        out.u32(static_cast<std::uint32_t>(r.dividerKind));
                        out.tag("8BIM");
                        out.tag("pass");
                    }
                }
                wrote = true;
            }
        }
        if (!wrote && withId)
            lyid();
        char key[4];
        const std::uint8_t *data = nullptr;
        std::uint32_t length = 0;
        for (std::int32_t i = 0; cb_.layerBlocks && cb_.layerBlocks(r.index, i, key, data, length);
             ++i) {
            out.tag("8BIM");
            out.raw(key, 4);
            out.u32(length);
            out.raw(data, length);
        }
    }
    out.patch32(extraAt, static_cast<std::uint32_t>(out.size() - extraAt - 4));
}

std::int32_t PsdWriter::layerChannels(ByteSink &records, PsdLayerRec &r, std::size_t recordAt) {
    RleChannel rle;
    std::vector<std::uint8_t> padded;
    for (PsdChannelRec &c : r.channels) {
        PsdChannelData request;
        request.layerIndex = r.index;
        request.channelIndex = c.index;
        request.channelId = c.id;
        request.compression = psd_.imageCompression;
        const PsdBounds box = c.id == -2 && r.hasMask ? r.maskBounds : r.bounds;
        request.x = box.left;
        request.y = box.top;
        request.width = static_cast<std::int32_t>(box.width());
        request.height = static_cast<std::int32_t>(box.height());
        request.name = r.name;
        request.unicodeName = r.unicodeName;
        if (!cb_.layerChannelData(request))
            return PsdCode::kCallbackRefused;
        const std::int64_t area = std::int64_t{request.width} * request.height;
        if (request.delivered > area)
            return PsdCode::kChannelTooLong;
        std::uint8_t word[2] = {};
        if (request.delivered <= 0 || request.data == nullptr) {
            out_.write(word, 2);
            c.storedLength = 2;
        } else if (request.compression == 0) {
            out_.write(word, 2);
            out_.write(request.data, static_cast<std::size_t>(request.delivered));
            c.storedLength = request.delivered + 2;
        } else if (request.compression == 1) {
            const std::uint8_t *pixels = request.data;
            if (request.delivered < area) {
                // Rows the source did not deliver are written as zero.
                padded.assign(static_cast<std::size_t>(area), 0);
                std::memcpy(padded.data(), pixels, static_cast<std::size_t>(request.delivered));
                pixels = padded.data();
            }
            encodeRleChannel(pixels, request.width, request.height, rle);
            putBE16(word, 1);
            out_.write(word, 2);
            out_.write(rle.table.data(), rle.table.size());
            out_.write(rle.rows.data(), rle.rows.size());
            c.storedLength = static_cast<std::int32_t>(2 + rle.table.size() + rle.rows.size());
        } else {
            return PsdCode::kBadCompression;
        }
        c.compression = request.compression;
        records.patch32(recordAt + 18 + 6 * static_cast<std::size_t>(c.index) + 2,
                        static_cast<std::uint32_t>(c.storedLength));
    }
    return PsdCode::kOk;
}

std::int32_t PsdWriter::writeLayerAndMask() {
    const std::uint64_t sectionAt = out_.position();
    std::uint8_t b[4] = {};
    if (psd_.layerCount == 0) {
        out_.write(b, 4);
        psd_.flags |= PsdFlag::kLayers | PsdFlag::kLayersWritten;
        return PsdCode::kOk;
    }
    ByteSink records;
    records.u32(0);
    records.u32(0);
    const std::int32_t count =
        (psd_.flags & PsdFlag::kMergedAlpha) ? -psd_.layerCount : psd_.layerCount;
    records.u16(static_cast<std::uint16_t>(count));
    std::vector<std::size_t> recordAt;
    for (PsdLayerRec &r : psd_.layers) {
        recordAt.push_back(records.size());
        layerRecord(records, r);
    }
    out_.write(records.bytes.data(), records.size());
    // Channel data follows the records; the records get their channel lengths afterwards.
    for (PsdLayerRec &r : psd_.layers)
        if (const std::int32_t code =
                layerChannels(records, r, recordAt[static_cast<std::size_t>(r.index)]))
            return code;
    std::uint64_t infoLength = out_.position() - sectionAt - 8;
    if (infoLength & 1) {
        out_.write(b, 1);
        ++infoLength;
    }
    out_.write(b, 4); // no global layer mask
    const std::uint64_t end = out_.position();
    records.patch32(0, static_cast<std::uint32_t>(end - sectionAt - 4));
    records.patch32(4, static_cast<std::uint32_t>(infoLength));
    out_.seek(static_cast<std::int64_t>(sectionAt), File::SeekFrom::Begin);
    out_.write(records.bytes.data(), records.size());
    out_.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    psd_.flags |= PsdFlag::kLayers | PsdFlag::kLayersWritten;
    return PsdCode::kOk;
}

std::int32_t PsdWriter::writeImageData() {
    const auto w = static_cast<std::int64_t>(psd_.width),
               h = static_cast<std::int64_t>(psd_.height);
    std::uint8_t word[2];
    putBE16(word, static_cast<std::uint16_t>(psd_.imageCompression));
    if (psd_.imageCompression != 0 && psd_.imageCompression != 1)
        return PsdCode::kBadCompression;
    out_.write(word, 2);
    const std::uint64_t tablesAt = out_.position();
    std::vector<std::uint8_t> tables;
    if (psd_.imageCompression == 1) {
        tables.assign(static_cast<std::size_t>(h * 2 * psd_.channelCount), 0);
        out_.write(tables.data(), tables.size());
    }
    RleChannel rle;
    for (std::int32_t k = 0; k < psd_.channelCount; ++k) {
        PsdChannelData request;
        request.channelIndex = k;
        request.compression = psd_.imageCompression;
        request.width = static_cast<std::int32_t>(w);
        request.height = static_cast<std::int32_t>(h);
        const PsdImageChannel &channel = psd_.imageChannels[static_cast<std::size_t>(k)];
        const bool extra = k >= psd_.colorChannels;
        request.channelId =
            !extra ? k
                   : (k == psd_.colorChannels && (psd_.flags & PsdFlag::kMergedAlpha) ? -1 : -2);
        request.name = channel.alphaName;
        request.unicodeName = channel.unicodeAlphaName;
        if (!cb_.imageChannelData(request))
            return PsdCode::kCallbackRefused;
        if (request.data == nullptr || request.delivered < w * h)
            return PsdCode::kChannelTooShort;
        if (psd_.imageCompression == 0) {
            out_.write(request.data, static_cast<std::size_t>(w * h));
            continue;
        }
        encodeRleChannel(request.data, w, h, rle);
        std::memcpy(tables.data() + static_cast<std::size_t>(k * h * 2), rle.table.data(),
                    rle.table.size());
        out_.write(rle.rows.data(), rle.rows.size());
    }
    if (psd_.imageCompression == 1) {
        const std::uint64_t end = out_.position();
        out_.seek(static_cast<std::int64_t>(tablesAt), File::SeekFrom::Begin);
        out_.write(tables.data(), tables.size());
        out_.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    }
    psd_.flags |= PsdFlag::kImage;
    return PsdCode::kOk;
}

} // namespace

std::int32_t PsdFile::saveTo(File &out, const PsdWriteCallbacks *callbacks) {
    if (!(flags & PsdFlag::kPrepared))
        return fail(PsdCode::kNotReady);
    if (callbacks == nullptr || !callbacks->imageChannelData ||
        (layerCount > 0 &&
         (!callbacks->layerAttr || !callbacks->layerChannel || !callbacks->layerChannelData)))
        return fail(PsdCode::kBadArgument);
    PsdWriter writer(*this, out, *callbacks);
    if (const std::int32_t code = writer.collectLayers())
        return fail(code);
    if (const std::int32_t code = writer.collectAlphaChannels())
        return fail(code);
    io = &out;
    flags |= PsdFlag::kOpen;
    out.write(headerCopy.data(), headerCopy.size());
    const std::uint8_t noColourModeData[4] = {};
    out.write(noColourModeData, 4);
    if (const std::int32_t code = writer.writeResources())
        return fail(code);
    if (const std::int32_t code = writer.writeLayerAndMask())
        return fail(code);
    if (const std::int32_t code = writer.writeImageData())
        return fail(code);
    flags |= PsdFlag::kSections;
    return fail(PsdCode::kOk);
}

std::int32_t PsdFile::save(const std::string &target, const PsdWriteCallbacks *callbacks) {
    if (flags & PsdFlag::kOpen)
        return fail(PsdCode::kAlreadyOpen);
    if (!(flags & PsdFlag::kPrepared))
        return fail(PsdCode::kNotReady);
    std::int32_t code = PsdCode::kCannotOpen;
    FileCause cause = FileCause::None;
    // Everything that can fail goes before the file is replaced: once it is, the save has
    // succeeded.
    path = target;
    noteOtherLinks(target);
    const bool replaced = replaceFile(
        target,
        [&](File &out) {
            code = saveTo(out, callbacks);
            // The file is the replacement's; it is closed there.
            io = &file;
            flags &= ~PsdFlag::kOpen;
            return code == PsdCode::kOk;
        },
        &cause);
    if (!replaced && code == PsdCode::kOk)
        code = PsdCode::kCannotOpen;
    if (!replaced && code == PsdCode::kCannotOpen)
        fileCause = cause;
    return fail(code);
}

} // namespace morvane
