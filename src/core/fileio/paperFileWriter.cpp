/*
 * Saves a paper as a run of tagged blocks. savePaperFile gets a file from replaceFile,
 * savePaperSafe guards the whole save, and savePaper writes the header, options, thumbnail,
 * layers, masks and recording in that order. Layer and mask heads are built in zeroed byte arrays
 * and written with their names, and their planes follow. A guard around each such element cuts a
 * failed one back, so the next starts where it began. One failure code runs through layers, masks
 * and recording, keeps the first error and becomes the result of the save.
 */
#include "core/fileio/paperFileWriter.h"

#include "core/base/bmpif.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/base/otherLinksNotice.h"
#include "core/base/progressSink.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/fileio/recordingBlocks_p.h"
#include "core/materials/materialStream.h"
#include "core/paper/paper.h"
#include "platform/cp932.h"
#include "platform/replaceFile.h"

#include <cstring>
#include <string>

namespace morvane {

namespace {

// Must stay equal to LayerHead::kRecordSize, by which the reader takes the record. The last field
// filled in ends at byte 68, and the bytes after it go out as zero.
constexpr std::uint32_t kLayerRecordSize = 88;
// The last mask field ends at byte 56, so the final 16 bytes are zero.
constexpr std::uint32_t kMaskRecordSize = 72;

void warn(const PaperFileArgs &args, const std::string &text) {
    threadSink().warning(text, args.parent);
}

// The layer record and what follows it in the "LYR " block.
struct LayerRecord {
    // Head and record share one array so that a single write puts out both. The zeroing matters: a
    // field that is not filled in is stored as 0.
    std::uint8_t bytes[kBlockHeadSize + kLayerRecordSize] = {};
    std::string name; // CP932
    // The size after the 8-byte head: 88 for an unnamed layer, 88 + 4 + the stored length of the
    // name otherwise. A texture is not counted, because its length is known only once it has been
    // written.
    std::uint32_t bodySize() const {
        return kLayerRecordSize + (name.empty() ? 0 : 4 + stringStoredLength(name.size()));
    }
};

// White is set beforehand and remains the answer for a mode whose colour the table does not write.
std::uint32_t neutralOf(std::int32_t mode) {
    std::uint32_t color = 0xFFFFFF;
    BlendModeTable::neutralColor(color, mode);
    return color;
}

LayerRecord layerRecordOf(LayerBase &layer) {
    LayerRecord r;
    // Converted first because flag 0x100 and the block size both depend on the stored bytes, not
    // on the UTF-8 name. A name of three katakana takes 9 bytes in UTF-8 but 6 in CP932.
    r.name = utf8ToCp932(layer.name());
    std::uint8_t *p = r.bytes + kBlockHeadSize;
    const LayerAttrs &a = layer.attrs();
    // 0x200 is set for each layer written from a paper, while writeLayerInfoHead sets 0x8000
    // instead. A visible, clipping, named layer without other attributes gives 0x200 + 0x1 + 0x4 +
    // 0x100 = 0x305.
    std::uint32_t flags = 0x200;
    flags |= a.visible ? 0x1u : 0u;
    flags |= a.alphaProtect ? 0x2u : 0u;
    flags |= a.clipping ? 0x4u : 0u;
    flags |= layer.isCollapsed() ? 0x40u : 0u;
    flags |= layer.isFolder() ? 0x80u : 0u;
    flags |= r.name.empty() ? 0u : 0x100u;
    flags |= layer.hasTexture() ? 0x20000u : 0u;
    putU32(p, static_cast<std::uint32_t>(layer.index()));
    putU32(p + 4, flags);
    putU16(p + 8, 1);
    p[10] = static_cast<std::uint8_t>(a.blendMode);
    p[11] = a.opacity;
    p[12] = 8;
    p[13] = 4;
    putU16(p + 14, static_cast<std::uint16_t>(a.depth));
    putU32(p + 16, neutralOf(a.blendMode));
    p[20] = a.colorProtect ? 0xFF : 0;
    p[22] = a.borderValue;
    p[23] = static_cast<std::uint8_t>(layer.type());
    const Box &rect = layer.rect();
    putI32(p + 24, rect.x);
    putI32(p + 28, rect.y);
    putI32(p + 32, rect.w);
    putI32(p + 36, rect.h);
    // A layer without an image keeps zeros in the grid fields and in p[21].
    if (const BlkPlanes *image = layer.image()) {
        const BlockBase &g = image->grid;
        putI32(p + 40, g.blockSize);
        putI32(p + 44, g.blockSize);
        putI32(p + 48, g.firstCol);
        putI32(p + 52, g.firstRow);
        putI32(p + 56, g.cols);
        putI32(p + 60, g.rows);
        // The extra planes are readable with the colour planes only on the same grid.
        if (const BlkPlanes *extra = layer.extraPlanes();
            extra != nullptr && extra->grid.rect == g.rect && extra->grid.blockSize == g.blockSize)
            p[21] = 2;
    }
    // For other layer types the colour field stays 0.
    if (layer.type() == kLayerTypeSingleColor)
        putU32(p + 64, layer.color());
    putU32(r.bytes, blockTag("LYR "));
    putU32(r.bytes + 4, r.bodySize());
    return r;
}

// The name goes out only when it is not empty, the same test that sets flag 0x100 and adds to
// bodySize. The three must change together, or the size in the head no longer matches the bytes
// written.
void writeLayerRecord(File &file, const LayerRecord &r) {
    file.write(r.bytes, sizeof r.bytes);
    if (!r.name.empty())
        BlockFileWriter::writeStringBody(file, r.name);
}

// Counts a written element, or warns about one that failed ("<kind>(<name>)...") and keeps
// the first failure's code.
void tally(std::int32_t code, std::int32_t &written, std::int32_t &failure, const char *kind,
           const std::string &name) {
    // Results of 0, 14 and 2 in a row leave written at 1 and failure at 14, with two warnings. The
    // caller must start failure at kOk, or no code is ever recorded.
    if (code == BlockCode::kOk) {
        ++written;
        return;
    }
    if (failure == BlockCode::kOk)
        failure = code;
    threadSink().warning(std::string(kind) + "(" + name + ")の保存に失敗しました！");
}

// Every plane of the layers, in the order writeLayer writes them.
std::vector<const BlkImgChannel *> planesOf(LayerList &layers) {
    std::vector<const BlkImgChannel *> planes;
    // A null set adds nothing and empty plane slots are skipped, so the list holds no null
    // pointers.
    const auto add = [&](const BlkPlanes *set) {
        if (set == nullptr)
            return;
        for (std::int32_t i = 0; i < set->planeCount; ++i)
            if (const BlkImgChannel *plane = set->plane(i))
                planes.push_back(plane);
    };
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        LayerBase &layer = *layers.at(i);
        add(layer.image());
        // The extra planes are taken under the same hasExtraPlanes test as in writeLayer, so none
        // are handed to the packer that writeLayer would leave out.
        add(layer.hasExtraPlanes() ? layer.extraPlanes() : nullptr);
    }
    return planes;
}

} // namespace

std::int32_t BlockFileWriter::writePaperHeader(File &file, Paper &paper, std::uint32_t flags,
                                               const DocViewCallback *view) {
    std::uint8_t bytes[PaperHeader::kSize];
    PaperHeader::fromPaper(paper, flags, view).pack(bytes);
    file.write(bytes, sizeof bytes);
    return BlockCode::kOk;
}

// Builds the block in one array: the 8-byte head, the 4-byte "GRID" tag and a 32-byte record. The
// size field says 36 because the head does not count itself. Record bytes without a field stay
// zero.
std::int32_t BlockFileWriter::writeGridOption(File &file, const DocViewCallback *view) {
    const GridSettings *grid = view != nullptr ? view->gridSettings() : nullptr;
    if (grid == nullptr)
        return BlockCode::kNothingToWrite;
    std::uint8_t b[kBlockHeadSize + 4 + 32] = {};
    putU32(b, blockTag("OPTN"));
    putU32(b + 4, 36);
    putU32(b + 8, blockTag("GRID"));
    std::uint8_t *r = b + 12;
    r[0] = static_cast<std::uint8_t>(grid->type);
    r[1] = static_cast<std::uint8_t>(grid->opaque);
    putU16(r + 2, view->isGridShown() ? 1 : 0);
    putU32(r + 8, grid->color);
    putU16(r + 12, static_cast<std::uint16_t>(grid->orgX));
    putU16(r + 14, static_cast<std::uint16_t>(grid->orgY));
    putU16(r + 16, static_cast<std::uint16_t>(grid->lenX));
    putU16(r + 18, static_cast<std::uint16_t>(grid->lenY));
    // The angles pass through a signed 16-bit value, so a negative one is stored in two's
    // complement: -30 becomes 0xFFE2.
    putU16(r + 20, static_cast<std::uint16_t>(static_cast<std::int16_t>(grid->degX)));
    putU16(r + 22, static_cast<std::uint16_t>(static_cast<std::int16_t>(grid->degY)));
    file.write(b, sizeof b);
    return BlockCode::kOk;
}

// The size is worked out from header.count before any line is written, so exactly that many lines
// must follow. If the view fails to give one, the head already promises too much. The writer
// therefore has to run through writeOptionBlock, which takes the partial block out again.
std::int32_t BlockFileWriter::writeGuideOption(File &file, const DocViewCallback *view) {
    GuideHeader header;
    if (view == nullptr || !view->getGuideHeader(header))
        return BlockCode::kNothingToWrite;
    // The view's own value is overwritten, since the lines below are packed in GuideLine::kSize
    // steps and the stored line size must agree with that.
    header.lineSize = GuideLine::kSize;
    std::uint8_t b[kBlockHeadSize + 4 + GuideHeader::kSize];
    putU32(b, blockTag("OPTN"));
    putU32(b + 4, 4 + GuideHeader::kSize + GuideLine::kSize * std::uint32_t{header.count});
    putU32(b + 8, blockTag("GLIN"));
    header.pack(b + 12);
    file.write(b, sizeof b);
    for (std::int32_t i = 0; i < header.count; ++i) {
        GuideLine line;
        if (!view->getGuide(i, line))
            return BlockCode::kBadObjectData;
        std::uint8_t l[GuideLine::kSize];
        putF32(l, line.x);
        putF32(l + 4, line.y);
        putF32(l + 8, line.dx);
        putF32(l + 12, line.dy);
        file.write(l, sizeof l);
    }
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeOptionBlock(File &file, const DocViewCallback *view,
                                               OptionWriter writer) {
    return guardedWrite(
        file, [&] { return writer(file, view); }, true);
}

std::int32_t BlockFileWriter::writeThumbnail(File &file, BMPIF &image) {
    return guardedWrite(file, [&] {
        // The head goes out first with a provisional size, because the compressed length is
        // unknown until writeLzImage returns. patchSize then needs this position to find the head
        // again.
        const std::uint64_t head = file.position();
        writeHead(file, blockTag("THUM"), kImageHeaderSize);
        if (const std::int32_t code = writeLzImage(file, image))
            return code;
        patchSize(file, head);
        return BlockCode::kOk;
    });
}

// The size in the record covers only record and name. A texture is appended inside the same block,
// so the size is patched afterwards to take it in; without a texture it is already right. On a
// texture error the record stays in the file, and the caller's guard must remove it.
std::int32_t BlockFileWriter::writeLayerHead(File &file, LayerBase &layer) {
    LayerRecord record = layerRecordOf(layer);
    const std::uint64_t head = file.position();
    writeLayerRecord(file, record);
    if (PatternParams *texture = layer.texture()) {
        // A layer whose texture cannot be stored is not the layer: the block fails.
        if (const std::int32_t code = MaterialStream::writeItem(file, *texture, 0))
            return code;
        patchSize(file, head);
    }
    return BlockCode::kOk;
}

// Fills the same record layout as layerRecordOf, but from a LayerInfo. The index, the grid fields
// and bytes 12, 13 and 21 stay 0. Two fields differ in handling: colorProtect is stored as it
// stands instead of as 0 or 0xFF, and the colour is written for any layer type.
std::int32_t BlockFileWriter::writeLayerInfoHead(File &file, const LayerInfo &info) {
    LayerRecord r;
    r.name = utf8ToCp932(info.name);
    std::uint8_t *p = r.bytes + kBlockHeadSize;
    std::uint32_t flags = 0x8000;
    // Bit 0x1000000 of the request travels as bit 0x10000 of the record flags.
    flags |= (info.request & 0x1000000) != 0 ? 0x10000u : 0u;
    flags |= info.attrs.visible ? 0x1u : 0u;
    flags |= info.attrs.alphaProtect ? 0x2u : 0u;
    flags |= info.attrs.clipping ? 0x4u : 0u;
    flags |= info.hasTexture ? 0x20000u : 0u;
    flags |= info.isFolder ? 0x80u : 0u;
    flags |= info.collapsed ? 0x40u : 0u;
    flags |= r.name.empty() ? 0u : 0x100u;
    putU32(p + 4, flags);
    putU16(p + 8, 1);
    p[10] = static_cast<std::uint8_t>(info.attrs.blendMode);
    p[11] = info.attrs.opacity;
    putU16(p + 14, static_cast<std::uint16_t>(info.attrs.depth));
    putU32(p + 16, neutralOf(info.attrs.blendMode));
    p[20] = info.attrs.colorProtect;
    p[22] = info.attrs.borderValue;
    p[23] = static_cast<std::uint8_t>(info.type);
    putI32(p + 24, info.rect.x);
    putI32(p + 28, info.rect.y);
    putI32(p + 32, info.rect.w);
    putI32(p + 36, info.rect.h);
    putU32(p + 64, info.color);
    putU32(r.bytes, blockTag("LYR "));
    putU32(r.bytes + 4, r.bodySize());
    return guardedWrite(file, [&] {
        writeLayerRecord(file, r);
        return BlockCode::kOk;
    });
}

// The head is written before the type and the image are checked, so a refused layer has already
// put bytes into the file. The guard cuts them back, and the file then ends where this layer
// began.
std::int32_t BlockFileWriter::writeLayer(File &file, LayerBase &layer, PlanePacker *packer) {
    return guardedWrite(file, [&] {
        if (const std::int32_t code = writeLayerHead(file, layer))
            return code;
        if (!isLayerType(layer.type()))
            return BlockCode::kNotSupported;
        if (layer.image() == nullptr)
            return BlockCode::kBadDataFormat;
        if (const std::int32_t code = writeBlkImgBGRA8(file, *layer.image(), packer))
            return code;
        // The extra planes come after the colour planes, and are written even when their grid
        // differs; in that case p[21] of the record is 0.
        if (layer.hasExtraPlanes())
            return writeBlkImgExt8(file, *layer.extraPlanes(), packer);
        return BlockCode::kOk;
    });
}

std::int32_t BlockFileWriter::writeLayers(File &file, Paper &paper, ProgressSink *progress,
                                          std::int32_t &failure) {
    std::int32_t written = 0;
    LayerList &layers = paper.layers();
    // One packer serves the whole loop and is given the planes in writing order. It must outlive
    // the writeLayer calls that draw on it.
    PlanePacker packer(planesOf(layers));
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        LayerBase &layer = *layers.at(i);
        announceProgress(progress, "%s の保存中...", layer.name());
        tally(writeLayer(file, layer, &packer), written, failure, "レイヤ", layer.name());
        if (progress != nullptr)
            progress->step();
    }
    return written;
}

// Flag 1 tells of an image and flag 2 of a name. Without an image the depth, channel and grid
// fields stay 0. The size counts record and name only, since the plane follows as data outside
// this block.
std::int32_t BlockFileWriter::writeMaskHead(File &file, Mask &mask) {
    const std::string name = utf8ToCp932(mask.name());
    std::uint8_t b[kBlockHeadSize + kMaskRecordSize] = {};
    std::uint8_t *p = b + kBlockHeadSize;
    const std::uint32_t flags = (mask.hasImage() ? 1u : 0u) | (name.empty() ? 0u : 2u);
    putU32(p, static_cast<std::uint32_t>(mask.index()));
    putU32(p + 4, flags);
    putU16(p + 8, 1);
    const Box &rect = mask.rect();
    putI32(p + 16, rect.x);
    putI32(p + 20, rect.y);
    putI32(p + 24, rect.w);
    putI32(p + 28, rect.h);
    if (mask.hasImage()) {
        const BlockBase &g = mask.image()->grid;
        p[10] = 8;
        p[11] = 1;
        putI32(p + 32, g.blockSize);
        putI32(p + 36, g.blockSize);
        putI32(p + 40, g.firstCol);
        putI32(p + 44, g.firstRow);
        putI32(p + 48, g.cols);
        putI32(p + 52, g.rows);
    }
    putU32(b, blockTag("MSK "));
    putU32(b + 4, kMaskRecordSize + (name.empty() ? 0 : 4 + stringStoredLength(name.size())));
    file.write(b, sizeof b);
    if (!name.empty())
        writeStringBody(file, name);
    return BlockCode::kOk;
}

std::int32_t BlockFileWriter::writeMask(File &file, Mask &mask) {
    return guardedWrite(file, [&] {
        if (const std::int32_t code = writeMaskHead(file, mask))
            return code;
        // A mask without an image is complete with its head alone.
        return mask.hasImage() ? writeBlkImgA8(file, mask) : BlockCode::kOk;
    });
}

std::int32_t BlockFileWriter::writeMasks(File &file, Paper &paper, ProgressSink *progress,
                                         std::int32_t &failure) {
    std::int32_t written = 0;
    MaskList &masks = paper.masks();
    for (std::int32_t i = 0; i < masks.count(); ++i) {
        Mask &mask = *masks.at(i);
        announceProgress(progress, "%s の保存中...", mask.name());
        tally(writeMask(file, mask), written, failure, "マスク", mask.name());
        if (progress != nullptr)
            progress->step();
    }
    return written;
}

std::int32_t BlockFileWriter::savePaper(File &file, PaperFileArgs &args) {
    if (args.paper == nullptr)
        return BlockCode::kBadParameter;
    Paper &paper = *args.paper;
    const std::uint32_t flags = args.flags;
    // The total must match the steps made below. With all four content bits set, 5 layers and 2
    // masks it is 1 + 5 + 2 + 1 = 9.
    if (ProgressSink *progress = args.progress) {
        std::int32_t total = 0;
        total += (flags & PaperContent::kThumbnail) ? 1 : 0;
        total += (flags & PaperContent::kLayers) ? paper.layers().count() : 0;
        total += (flags & PaperContent::kMasks) ? paper.masks().count() : 0;
        total += (flags & PaperContent::kRecording) ? 1 : 0;
        progress->setTotal(total);
    }
    logTrace("savePaper as \"" + file.path() + "\".\n");
    if (const std::int32_t code = writePaperHeader(file, paper, flags, args.viewSource))
        return code;
    // The results are not looked at, so a failing option does not stop the save.
    writeOptionBlock(file, args.viewSource, writeGridOption);
    writeOptionBlock(file, args.viewSource, writeGuideOption);

    if ((flags & PaperContent::kThumbnail) != 0 && args.thumbnail != nullptr) {
        announceProgress(args.progress, "サムネイルの保存中...", {});
        // A file without its preview is still whole; one short of memory is not written.
        const std::uint64_t shortages = memoryShortages();
        // The shortage count has to be taken before this call, because failedForMemory judges the
        // failure against it. A memory failure ends the save before any layer is tried; other
        // errors only warn.
        if (const std::int32_t code = writeThumbnail(file, *args.thumbnail)) {
            if (failedForMemory(code, shortages))
                return BlockCode::kNoMemory;
            warn(args, "サムネイルの保存に失敗しました！ (" + std::to_string(code) + ")");
        }
        if (args.progress != nullptr)
            args.progress->step();
    }
    // Shared by all that follows, so it ends up with the first error among layers, masks and
    // recording. A failure does not stop the walk: later elements are still tried, and each that
    // fails gets its own warning. An empty list is passed over without one.
    std::int32_t failure = BlockCode::kOk;
    if ((flags & PaperContent::kLayers) != 0 && paper.layers().count() > 0 &&
        writeLayers(file, paper, args.progress, failure) == 0)
        warn(args, "レイヤは保存されませんでした...\n");
    if ((flags & PaperContent::kMasks) != 0 && paper.masks().count() > 0 &&
        writeMasks(file, paper, args.progress, failure) == 0)
        warn(args, "マスクは保存されませんでした...\n");
    if ((flags & PaperContent::kRecording) != 0 && args.recording != nullptr) {
        announceProgress(args.progress, "スクリプトの保存中...", {});
        if (const std::int32_t code = writeCmdsBlock(file, args.recording)) {
            warn(args, "スクリプトは保存されませんでした...\n");
            if (failure == BlockCode::kOk)
                failure = code;
        }
        if (args.progress != nullptr)
            args.progress->step();
    }
    return failure;
}

std::int32_t BlockFileWriter::savePaperSafe(File &file, PaperFileArgs &args) noexcept {
    return guardedWrite(file, [&] { return savePaper(file, args); });
}

std::int32_t savePaperFile(const std::string &path, PaperFileArgs &args) noexcept {
    // Stands as the result when replaceFile gives up without calling the writer.
    std::int32_t code = BlockCode::kCannotCreate;
    try {
        noteOtherLinks(path);
        const bool replaced = replaceFile(path, [&](File &file) {
            code = BlockFileWriter::savePaperSafe(file, args);
            return code == BlockCode::kOk;
        });
        // The content was written but the file did not take its place, so the writer's kOk must
        // not be returned.
        if (!replaced && code == BlockCode::kOk)
            code = BlockCode::kWriteError;
    } catch (...) {
        // A code already holding an error is kept, as it says more than kUnexpected. Only an
        // exception after a successful write needs a code of its own.
        if (code == BlockCode::kOk)
            code = BlockCode::kUnexpected;
    }
    return code;
}

} // namespace morvane
