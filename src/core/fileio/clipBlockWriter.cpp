#include "core/fileio/clipBlockWriter.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/byteFields.h"
#include "core/base/gbmp.h"
#include "core/base/pixelMath.h"
#include "core/base/planeKinds.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "platform/cp932.h"
#include "platform/memoryFile.h"

#include <string>

namespace morvane {

namespace {

constexpr std::uint32_t kLayerRecordSize = 88;
constexpr std::uint32_t kNameFlag = 0x100;
// The header flags of the attribute block: layers, masks, thumbnail and script, as a paper
// file of the same paper would state them.
constexpr std::uint32_t kPaperAttrFlags = 15;

// Runs a block writer into memory; the block, or empty with the writer's code.
template <typename Fn> std::vector<std::uint8_t> writeBlock(std::int32_t &code, Fn &&fn) {
    std::vector<std::uint8_t> out;
    code = runGuarded([&] {
        ScratchFile scratch;
        if (!scratch.isOpen())
            return BlockCode::kObjectCreate;
        if (const std::int32_t c = fn(scratch.file()))
            return c;
        out = scratch.bytes();
        return BlockCode::kOk;
    });
    if (code != BlockCode::kOk)
        out.clear();
    return out;
}

// The selection when it holds an image of one byte per pixel, else none.
const Mask *selectionImage(const Paper &paper, std::int32_t mask) {
    const Mask *selection = mask >= 0 ? paper.masks().at(mask) : nullptr;
    return selection && selection->hasImage() && selection->plane() ? selection : nullptr;
}

// Multiplies the alpha of a 32-bit bitmap whose first pixel lies at origin (paper
// coordinates) by the selection under it: a = a * m / 255, rounding down.
bool multiplyAlpha(BMP &bitmap, Point origin, const Mask &selection) {
    const BlkImgChannel &plane = *selection.plane();
    Box area = plane.rect;
    if (!intersectBox(area, Box{origin.x, origin.y, bitmap.headerWidth(), bitmap.headerHeight()}))
        return true;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(area.w));
    for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
        if (plane.readRow(Point{area.x, y}, area.w, row.data(), area.w) != std::uint32_t(area.w))
            return false;
        std::uint8_t *p = bitmap.rowAddress(area.x - origin.x, y - origin.y);
        if (!p)
            return false;
        for (std::int32_t i = 0; i < area.w; ++i)
            p[4 * i + 3] = static_cast<std::uint8_t>(div255(p[4 * i + 3] * row[std::size_t(i)]));
    }
    return true;
}

// A packed 32-bit DIB of rect of the source, multiplied by the selection when given.
std::vector<std::uint8_t> packedImage(BMPIF &source, const Box &rect, const Mask *selection,
                                      std::int32_t &code) {
    std::vector<std::uint8_t> out;
    code = runGuarded([&] {
        GBMP bitmap;
        if (!bitmap.copy(source, rect))
            return BlockCode::kObjectCreate;
        if (selection && bitmap.bitCount() == 32 &&
            !multiplyAlpha(bitmap, Point{rect.x, rect.y}, *selection))
            return BlockCode::kObjectCreate;
        out = bitmap.detachGlobal();
        return BlockCode::kOk;
    });
    return out;
}

// A copy of the plane multiplied by the selection over the selection's rectangle.
bool maskedPlane(const BlkImgChannel &plane, const BlkImgChannel &selection, BlkImgChannel &out) {
    const Box rect = plane.rect;
    if (!out.create(rect, true))
        return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rect.w)), mask(row.size());
    const auto width = static_cast<std::uint32_t>(rect.w);
    for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        if (plane.readRow(Point{rect.x, y}, rect.w, row.data(), width) != width)
            return false;
        Box under = selection.rect;
        if (intersectBox(under, Box{rect.x, y, rect.w, 1})) {
            if (selection.readRow(Point{under.x, y}, under.w, mask.data(), width) !=
                std::uint32_t(under.w))
                return false;
            // The mask multiply of the selection commands, so a copy matches a masked edit.
            mulRow(row.data() + (under.x - rect.x), mask.data(), under.w, nullptr, nullptr);
        }
        if (out.writeRow(Point{rect.x, y}, rect.w, row.data(), width) != width)
            return false;
    }
    return true;
}

// The layer block with its name replaced: the record gains the name flag and the body size
// follows the new name; the texture stream after the name is kept as written.
std::vector<std::uint8_t> renamedLayerBlock(const std::vector<std::uint8_t> &block,
                                            const std::string &nameCp932) {
    const std::uint8_t *record = block.data() + kBlockHeadSize;
    const std::uint32_t flags = getU32(record + 4);
    std::size_t restAt = kBlockHeadSize + kLayerRecordSize;
    if (flags & kNameFlag)
        restAt += 4 + getU32(block.data() + restAt);
    std::vector<std::uint8_t> out(block.begin(), block.begin() + kBlockHeadSize + kLayerRecordSize);
    putU32(out.data() + kBlockHeadSize + 4, flags | kNameFlag);
    const std::uint32_t stored = stringStoredLength(nameCp932.size());
    std::uint8_t length[4];
    putU32(length, stored);
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), nameCp932.begin(), nameCp932.end());
    out.resize(out.size() + (stored - nameCp932.size()), 0);
    out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(restAt), block.end());
    putU32(out.data() + 4, static_cast<std::uint32_t>(out.size() - kBlockHeadSize));
    return out;
}

// The name a rename request makes: the format with its first "%s" replaced by the name. The
// format is not handed to printf, so no other directive in it can read anything.
std::string formatName(const char *format, const std::string &name) {
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

bool isColourKind(std::int32_t kind) {
    return isBlkPlaneBGRA8Kind(kind);
}

} // namespace

std::vector<std::uint8_t> ClipBlockWriter::paperImage(const Paper &paper, std::intptr_t,
                                                      std::int32_t &code) {
    code = BlockCode::kOk;
    // The builders only read the paper; the adapters and writers take it writable.
    Paper &source = const_cast<Paper &>(paper);
    XDib32 *image = source.composite();
    if (image == nullptr) {
        code = BlockCode::kNoMemory;
        return {};
    }
    if (!image->isValid())
        return {};
    DibRefBMPIF composite(image);
    const Size size = paper.size();
    return packedImage(composite, Box{0, 0, size.w, size.h}, selectionImage(paper, 0), code);
}

std::vector<std::uint8_t> ClipBlockWriter::paperAttributes(const Paper &paper, std::int32_t &code) {
    std::vector<std::uint8_t> out(PaperHeader::kSize);
    code = runGuarded([&] {
        PaperHeader::fromPaper(const_cast<Paper &>(paper), kPaperAttrFlags, nullptr)
            .pack(out.data());
        return BlockCode::kOk;
    });
    if (code != BlockCode::kOk)
        out.clear();
    return out;
}

std::vector<std::uint8_t> ClipBlockWriter::layerAttributes(const Paper &paper, std::int32_t layer,
                                                           const void *descriptor,
                                                           std::int32_t &code) {
    LayerBase *target = paper.layers().at(layer);
    if (!target) {
        code = BlockCode::kBadParameter;
        return {};
    }
    std::vector<std::uint8_t> block = writeBlock(
        code, [&](File &file) { return BlockFileWriter::writeLayerHead(file, *target); });
    const auto *request = static_cast<const ClipRenameRequest *>(descriptor);
    if (block.empty() || !request || !(request->flags & ClipRenameRequest::kRename) ||
        !request->format)
        return block;
    code = runGuarded([&] {
        block = renamedLayerBlock(block, utf8ToCp932(formatName(request->format, target->name())));
        return BlockCode::kOk;
    });
    if (code != BlockCode::kOk)
        block.clear();
    return block;
}

std::vector<std::uint8_t> ClipBlockWriter::layerImage(const Paper &paper, std::int32_t layer,
                                                      std::int32_t mask, std::int32_t &code) {
    LayerBase *target = paper.layers().at(layer);
    if (!target) {
        code = BlockCode::kBadParameter;
        return {};
    }
    BlkPlanes *planes = target->image();
    if (!planes || !isColourKind(planes->kind())) {
        code = BlockCode::kUnsupportedFormat;
        return {};
    }
    BlkPlaneCachedBMPIF image(planes);
    return packedImage(image, image.getRect(), selectionImage(paper, mask), code);
}

std::vector<std::uint8_t> ClipBlockWriter::layerChannel(const Paper &paper, std::int32_t layer,
                                                        std::int32_t mask, std::int32_t channel,
                                                        std::int32_t &code) {
    LayerBase *target = paper.layers().at(layer);
    if (!target || channel < 0 || channel > 1) {
        code = BlockCode::kBadParameter;
        return {};
    }
    if (!target->extraPlanes()) {
        code = BlockCode::kNoData;
        return {};
    }
    BlkImgChannel *plane = target->planeAt(channel);
    const Mask *selection = selectionImage(paper, mask);
    if (!plane || plane->getKind() != kBlkImgChannelKind) {
        code = selection ? BlockCode::kNothingToWrite : BlockCode::kUnsupportedFormat;
        return {};
    }
    const std::int32_t number = kExtraChannelBase + channel;
    if (!selection)
        return writeBlock(
            code, [&](File &file) { return BlockFileWriter::writePlane(file, *plane, number); });
    BlkImgChannel masked(plane->blockSize);
    bool copied = false;
    code = runGuarded([&] {
        copied = maskedPlane(*plane, *selection->plane(), masked);
        return BlockCode::kOk;
    });
    if (code != BlockCode::kOk)
        return {};
    if (!copied) {
        code = BlockCode::kObjectCreate;
        return {};
    }
    return writeBlock(
        code, [&](File &file) { return BlockFileWriter::writePlane(file, masked, number); });
}

ClipBlockWriter &ClipBlockWriter::instance() {
    static ClipBlockWriter writer;
    return writer;
}

} // namespace morvane
