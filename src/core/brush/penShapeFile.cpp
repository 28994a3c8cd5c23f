// The "PSHP" record of a pen tip: a 72-byte header, then the name block and the grey image
// object when the flags say so. The chunk size counts everything after the first 8 bytes.
#include "core/base/byteFields.h"
#include "core/base/imageObject.h"
#include "core/brush/nameBlock_p.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "core/brush/penShapeObj.h"
#include "core/brush/recordGuards_p.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace morvane {

namespace {

// The 8 bytes of tag and chunk size plus the 64 of kBodySize.
constexpr std::uint32_t kHeaderSize = 72;
constexpr std::uint32_t kBodySize = 64;
constexpr std::uint32_t kFlagName = 1;
constexpr std::uint32_t kFlagImage = 2;

// Drops the fraction and limits the result to a byte: 128.5 gives 128, 300 gives 255 and a
// negative level gives 0.
std::uint8_t wholePart(std::int32_t level) {
    return static_cast<std::uint8_t>(std::clamp(level >> 16, 0, 255));
}

} // namespace

std::int32_t PenShapeObj::save(File &f) const {
    if (!valid)
        return kPenFileNothing;
    // The name flag and the name block both depend on the converted text, so they agree even when
    // the conversion yields nothing.
    const std::string cpName = utf8ToCp932(name);
    const bool withImage = hasImage();
    // Zeroed because not every byte is assigned below; byte 10, for one, must be 0 or load refuses
    // the record.
    std::uint8_t head[kHeaderSize] = {};
    std::memcpy(head, "PSHP", 4);
    // This is the size of a record with neither name nor image; it is corrected at the end when
    // blocks follow.
    putU32(head + 4, kBodySize);
    putU16(head + 8, kBodySize);
    head[11] = static_cast<std::uint8_t>(type);
    putU32(head + 12, (cpName.empty() ? 0 : kFlagName) | (withImage ? kFlagImage : 0));
    putU16(head + 24, static_cast<std::uint16_t>(zoom));
    head[26] = static_cast<std::uint8_t>(params.curve.type);
    putU16(head + 28, static_cast<std::uint16_t>(params.curve.flat));
    putU16(head + 30, static_cast<std::uint16_t>(params.curve.add));
    // The radius needs 32 bits but is stored in two separate halves: 70000 puts 4464 at offset 40
    // and 1 at offset 48.
    const auto radius = static_cast<std::uint32_t>(params.shape.radius);
    putU16(head + 40, static_cast<std::uint16_t>(radius));
    putU16(head + 42, static_cast<std::uint16_t>(params.shape.minRadius));
    putU16(head + 44, static_cast<std::uint16_t>(params.shape.flattening));
    putU16(head + 46, static_cast<std::uint16_t>(params.shape.angle));
    putU16(head + 48, static_cast<std::uint16_t>(radius >> 16));
    putU16(head + 58, static_cast<std::uint16_t>((params.options.density ? 1 : 0) |
                                                 (params.options.coverage ? 2 : 0) |
                                                 (params.options.curve ? 4 : 0)));
    head[60] = wholePart(params.options.binLevel);
    head[61] = wholePart(params.options.storedBinLevel);

    const std::uint64_t p0 = f.position();
    f.write(head, sizeof head);
    const std::uint64_t p1 = f.position();
    if (!cpName.empty()) {
        // Rounds up to a multiple of four with at least one zero byte after the name: 5 bytes take
        // 8, and 8 bytes take 12.
        const auto padded = static_cast<std::uint32_t>((cpName.size() + 4) & ~std::size_t{3});
        std::string block(4 + padded, '\0');
        putU32(reinterpret_cast<std::uint8_t *>(block.data()), padded);
        std::memcpy(block.data() + 4, cpName.data(), cpName.size());
        f.write(block.data(), block.size());
    }
    if (withImage)
        ImageObject::writeGrey(f, image);
    const std::uint64_t p2 = f.position();
    // The size is known only now. A 5-byte name without an image adds 4 + 8 bytes, so 76 replaces
    // 64. The position then returns to the end of the record, so that the next write does not
    // overwrite it.
    if (p2 != p1) {
        std::uint8_t size[4];
        putU32(size, static_cast<std::uint32_t>(kBodySize + (p2 - p1)));
        f.seek(static_cast<std::int64_t>(p0) + 4, File::SeekFrom::Begin);
        f.write(size, sizeof size);
        f.seek(static_cast<std::int64_t>(p2), File::SeekFrom::Begin);
    }
    return kPenFileOk;
}

std::int32_t PenShapeObj::saveChecked(File &f) const {
    // Never leave a partial record behind.
    return writeOrCutBack(f, [&] { return save(f); });
}

// Checks the header, then reads the optional blocks in the order save writes them, and only then
// changes the tip. An early return leaves the file position inside the record; loadChecked deals
// with that.
std::int32_t PenShapeObj::load(File &f) {
    std::uint8_t head[kHeaderSize];
    if (f.read(head, sizeof head) != sizeof head)
        return kPenFileShortHeader;
    if (std::memcmp(head, "PSHP", 4) != 0)
        return kPenFileBadTag;
    if (getU16(head + 8) < kBodySize)
        return kPenFileBadBodySize;
    if (head[10] > 0)
        return kPenFileBadVersion;
    const std::uint32_t chunk = getU32(head + 4);
    const std::uint32_t flags = getU32(head + 12);
    // Everything is read into locals first: a record that fails changes nothing.
    PenShapeDesc desc;
    // A type above the last known one is lowered to it instead of failing the record.
    desc.curve.type = std::min<std::int32_t>(head[26], PenDensityCurve::kLastType);
    desc.curve.flat = getU16(head + 28);
    desc.curve.add = getU16(head + 30);
    desc.shape.radius =
        static_cast<std::int32_t>((std::uint32_t{getU16(head + 48)} << 16) | getU16(head + 40));
    desc.shape.minRadius = getU16(head + 42);
    desc.shape.flattening = getU16(head + 44);
    desc.shape.angle = getU16(head + 46);
    const std::uint16_t options = getU16(head + 58);
    // The inverse of the bits packed in save: a value of 5 turns density and curve on and coverage
    // off.
    desc.options.density = options & 1;
    desc.options.coverage = (options >> 1) & 1;
    desc.options.curve = (options >> 2) & 1;
    desc.options.binLevel = std::int32_t{head[60]} << 16;
    desc.options.storedBinLevel = std::int32_t{head[61]} << 16;
    const std::int32_t storedZoom = getU16(head + 24);
    // Must come before the unsigned subtraction, where a chunk of 60 would wrap round to a huge
    // remainder.
    if (chunk < kBodySize)
        return kPenFileSizeMismatch;
    std::uint64_t remaining = chunk - kBodySize;

    std::string newName;
    if ((flags & kFlagName) && !readNameBlock(f, remaining, newName))
        return kPenFileBadName;
    Channel newImage;
    if (flags & kFlagImage) {
        std::uint64_t used = 0;
        if (const std::int32_t code = ImageObject::read(f, newImage, 1, remaining, used))
            return code;
        remaining -= used;
    }
    // The blocks must use up the chunk exactly: a chunk of 76 leaves 12 bytes for the name block,
    // and leftover bytes fail the record.
    if (remaining != 0)
        return kPenFileSizeMismatch;

    // The tip is first made a generated one, so a record without an image also replaces an earlier
    // image tip; its stored zoom is then ignored.
    becomeGenerated();
    setParams(desc);
    name = newName;
    if (newImage.isValid()) {
        if (!image.copyFrom(newImage))
            return kPenFileMemory;
        makeImageTip();
        // A zoom outside the tip's range keeps the one makeImageTip chose.
        setZoom(storedZoom);
    }
    // Set last, since save writes nothing while valid is 0.
    valid = 1;
    return kPenFileOk;
}

std::int32_t PenShapeObj::loadChecked(File &f) {
    // A record that cannot be read is stepped over by its header, so the next one can be read.
    return readOrSkipChunk(f, [&] { return load(f); });
}

} // namespace morvane
