/*
 * Reads a paper file: a fixed header, then a sequence of tagged blocks that fill a Paper with
 * layers and masks and hand grid and guide settings to the view. loadPaperSafe guards loadPaper,
 * which checks the header, prepares the paper and lets readBlocks walk the blocks by tag. Layer
 * and mask blocks are followed by their pixel planes as separate blocks, so their readers must
 * leave the file just after those planes. A damaged block is reported and passed over, its
 * half-made layer or mask removed, while a memory shortage fails the whole load. readPaperPreview
 * is a shorter path that needs only the header and the thumbnail block.
 */
#include "core/fileio/paperFileReader.h"

#include "core/base/blkPlanes.h"
#include "core/base/bmpif.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/base/planeKinds.h"
#include "core/base/progressSink.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/fileio/readAhead_p.h"
#include "core/fileio/recordingBlocks_p.h"
#include "core/materials/materialStream.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace morvane {

namespace {

constexpr std::uint32_t kLayerRecordSize = LayerHead::kRecordSize;
// The fixed part of a mask block's body. A body may be longer, since a name can follow, but
// readMaskHeadOf refuses a shorter one.
constexpr std::uint32_t kMaskRecordSize = 72;

// Pads to at least eight digits and widens for larger offsets: 0x1A2 gives 0x000001a2. The longest
// 64-bit result takes 18 characters and the terminator, which fits the 24 bytes.
std::string hex8(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(v));
    return text;
}

std::string failedLine(const char *what, std::int32_t code, std::uint64_t at) {
    return std::string("readBlocks: failed to ") + what + " block. (err=" + std::to_string(code) +
           ", ofs=" + hex8(at) + ")\n";
}

// Checks the tag and the body length before unpacking, so that the fields are taken only from a
// header of the expected layout. An older version is accepted, a newer one refused. The header is
// already filled when kBadVersion is returned.
std::int32_t readHeader(File &file, PaperHeader &header) {
    std::uint8_t b[PaperHeader::kSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != blockTag("PAPR"))
        return BlockCode::kBadTag;
    if (getU32(b + 4) != PaperHeader::kBodySize)
        return BlockCode::kBadBlockLength;
    header = PaperHeader::unpack(b);
    if (header.version > PaperHeader::kVersion)
        return BlockCode::kBadVersion;
    return BlockCode::kOk;
}

} // namespace

// Reads the block head, the fixed record and the optional name, and leaves the file right after
// them. h.rest is then the number of bytes in the block still unread, which readLayer passes to
// readLayerOptions. Without flag 0x100 the name is left as the caller gave it.
std::int32_t readLayerHead(File &file, LayerHead &h, std::string &name) {
    h.start = file.position();
    std::uint8_t b[kBlockHeadSize + kLayerRecordSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != blockTag("LYR "))
        return BlockCode::kBadTag;
    h.size = getU32(b + 4);
    // The subtractions from h.size below are unsigned and rely on this: taken starts at the record
    // size, so h.size - taken cannot wrap.
    if (h.size < kLayerRecordSize)
        return BlockCode::kBadBlockLength;
    std::copy(b + kBlockHeadSize, b + sizeof b, h.record);
    if (getU16(h.record + 8) > 1)
        return BlockCode::kBadVersion;
    h.flags = getU32(h.record + 4);
    std::uint64_t taken = kLayerRecordSize;
    if ((h.flags & 0x100) != 0) {
        std::uint8_t length[4];
        std::uint64_t consumed = 0;
        // The four length bytes must fit in the block before they are read, and the text is then
        // limited to what remains after them, so a false length cannot draw on the next block.
        if (h.size - taken < 4 || !BlockFileReader::readExact(file, length, sizeof length) ||
            !BlockFileReader::readStringBody(file, name, consumed, getU32(length),
                                             h.size - taken - 4))
            return BlockCode::kStringRead;
        taken += consumed;
    }
    // Keeps h.rest from wrapping to a huge count when the name took more than the block holds.
    if (taken > h.size)
        return BlockCode::kBadBlockLength;
    h.rest = h.size - taken;
    return BlockCode::kOk;
}

// Turns the raw record into the description the layer list builds a layer from. count is the
// number of layers already in the list. Out-of-range values are limited rather than refused, so an
// odd index or blend mode does not cost the layer.
LayerDesc layerDescOf(const LayerHead &h, const std::string &name, std::int32_t count) {
    const std::uint8_t *r = h.record;
    LayerDesc desc;
    // The index is widened to 64 bits before clamping, so a large unsigned value does not turn
    // negative. With 3 layers an index of 7 becomes 2; with none it becomes 0.
    desc.index =
        static_cast<std::uint16_t>(std::clamp<std::int64_t>(getU32(r), 0, std::max(0, count - 1)));
    desc.rect = Box{getI32(r + 24), getI32(r + 28), getI32(r + 32), getI32(r + 36)};
    desc.blendMode =
        static_cast<std::uint8_t>(std::min<std::int32_t>(r[10], std::int32_t{kLastLayerBlendMode}));
    desc.opacity = r[11];
    desc.depth = getU16(r + 14);
    // The low three bits keep their places; the folder, collapsed and alpha-from-image bits sit
    // elsewhere in the file and are mapped one by one.
    desc.flags = (h.flags & 0x7u) | ((h.flags & 0x80) ? LayerDesc::kFolder : 0u) |
                 ((h.flags & 0x40) ? LayerDesc::kCollapsed : 0u) |
                 ((h.flags & 0x10000) ? LayerDesc::kAlphaFromImage : 0u);
    desc.color = getU32(r + 16);
    // A single-colour layer takes its colour from offset 64 of the record, which replaces the one
    // read from offset 16 above.
    if (r[23] == kLayerTypeSingleColor) {
        desc.colorBits = 8;
        desc.alphaBits = 8;
        desc.flags |= LayerDesc::kSingleColor;
        desc.color = getU32(r + 64);
    }
    desc.name = name;
    return desc;
}

namespace {

void announceElement(ProgressSink *progress, const std::string &name, const char *unnamed,
                     std::uint32_t index) {
    if (progress == nullptr)
        return;
    // An unnamed element is shown by its kind and the number in its record, such as (レイヤ3).
    if (!name.empty())
        announceProgress(progress, "%s を読み込んでいます...", name);
    else
        progress->setText(std::string("(") + unnamed + std::to_string(index) +
                          ") を読み込んでいます...");
}

// A folder's planes carry no pixels: they are stepped over whatever canvas they were written
// over (a folder covers the paper, one saved over another canvas is read over the paper all
// the same). Blocks that are not its planes stay for the walk to meet after the layer block.
void skipFolderPlanes(File &file, std::int32_t count) {
    const auto planes = static_cast<std::int64_t>(file.position());
    for (std::int32_t i = 0; i < count; ++i)
        if (BlockFileReader::skipImageBlock(file) != BlockCode::kOk) {
            // It is all or nothing: if the third plane cannot be skipped, the file goes back to
            // before the first one, and readBlocks then meets them as image blocks.
            file.seek(planes, File::SeekFrom::Begin);
            return;
        }
}

// A layer read whole gets the preview it was made without, and its thumbnail from it.
void finishLayer(LayerBase &layer, Size paperSize) {
    layer.thumbnailFromImage(paperSize);
}

// Reads one layer block and the planes after it, and inserts the layer into the paper. A failure
// after the insertion leaves the layer in the list; inserted tells readLayerSafe which one to take
// out. With thumbnailsLater the finished layer is queued, otherwise its thumbnail is made at once.
std::int32_t readLayer(File &file, Paper &paper, std::string &name, ProgressSink *progress,
                       std::int32_t &inserted, std::vector<LayerBase *> *thumbnailsLater) {
    LayerHead h;
    // The codes are tested as numbers throughout: kOk is zero, and a non-zero value is a failure
    // to pass on.
    if (const std::int32_t code = readLayerHead(file, h, name))
        return code;
    // A block that claims to reach past the end of the file is refused here, before its options
    // are read and before the seek to its end.
    if (h.end() > file.length())
        return BlockCode::kBadBlockLength;
    std::unique_ptr<PatternParams> texture;
    // The result is dropped on purpose of the flow here: a damaged texture costs only the texture.
    // The seek that follows puts the file at the end of the block wherever the options reader
    // stopped.
    BlockFileReader::readLayerOptions(file, &texture, h.rest);
    file.seek(static_cast<std::int64_t>(h.end()), File::SeekFrom::Begin);
    const std::uint8_t *r = h.record;
    // The format and the type are tested before anything is inserted, so these failures leave the
    // paper unchanged.
    if (r[12] != 8 || r[13] != 4)
        return BlockCode::kBadDataFormat;
    if (!isLayerType(r[23]))
        return BlockCode::kWrongType;
    announceElement(progress, name, "レイヤ", getU32(r));

    LayerList &layers = paper.layers();
    LayerDesc desc = layerDescOf(h, name, layers.count());
    // Whatever canvas the paper's size changes gave a layer, the file gives it back.
    desc.storedCanvas = true;
    // Its planes come next, and its thumbnail once the layers are read.
    desc.imageFollows = true;
    const std::int32_t index = layers.addLayerFromDesc(desc);
    if (index < 0) {
        logError("readLayer: failed to insert layer.\n");
        return BlockCode::kObjectCreate;
    }
    // Set as soon as the layer is in the list, because each failure from here on needs it removed
    // again.
    inserted = index;
    paper.setCurrentLayer(index, false);
    LayerBase *layer = layers.at(index);
    if (layer == nullptr) {
        logError("readLayer: failed to find layer object.\n");
        return BlockCode::kObjectCreate;
    }
    // The layer's own values are fetched first and only the fields known from the file are
    // replaced, so setInfo leaves the others as they were.
    LayerInfo info;
    resetLayerInfo(info, 0);
    layer->getInfo(info);
    info.attrs.visible = (h.flags & 0x1) ? 1 : 0;
    info.attrs.alphaProtect = (h.flags & 0x2) ? 1 : 0;
    info.attrs.colorProtect = r[20];
    info.attrs.blendMode = std::min<std::int32_t>(r[10], std::int32_t{kLastLayerBlendMode});
    info.attrs.opacity = r[11];
    // Byte 22 counts only with flag 0x200; without it the value is 128, whatever the byte holds.
    info.attrs.borderValue = (h.flags & 0x200) ? r[22] : 128;
    info.attrs.clipping = (h.flags & 0x4) ? 1 : 0;
    info.attrs.depth = getU16(r + 14);
    // Refused attributes are logged, but the layer is kept and its planes are still read.
    if (!layer->setInfo(info))
        logError("readLayer: failed to set layer attributes.\n");
    if (texture)
        layer->setTexture(std::move(texture), nullptr);
    // The type of the layer actually created must match the record, since the planes that follow
    // are read into that object.
    if (layer->type() != r[23]) {
        logError("readLayer: irregular data type.\n");
        return BlockCode::kWrongType;
    }
    // A folder ends here: it gets no pixel data and is not queued for a thumbnail.
    if (layer->isFolder()) {
        skipFolderPlanes(file, r[13]);
        return BlockCode::kOk;
    }
    BlkPlanes *image = layer->image();
    if (image == nullptr || !isBlkPlaneBGRA8Kind(image->kind()))
        return BlockCode::kWrongType;
    if (const std::int32_t code = BlockFileReader::readPlanes(file, *image, r[13]))
        return code;
    // A non-zero byte 21 means that the layer has extra planes, but only the value 2 means that
    // their data follows in the file. For other values they are created and nothing is read.
    if (r[21] != 0) {
        if (!layer->createExtraPlanes() || layer->extraPlanes() == nullptr)
            return BlockCode::kImageCreate;
        if (r[21] == 2) {
            if (const std::int32_t code =
                    BlockFileReader::readExtraPlanes(file, *layer->extraPlanes()))
                return code;
            logTrace("readLayer: read extra channels. (name=" + name + ")\n");
        }
    }
    // Queued as the very last step, so the list holds only layers that were read whole. An earlier
    // failure makes readLayerSafe remove the layer, and a pointer to it must not stay in the list.
    if (thumbnailsLater != nullptr)
        thumbnailsLater->push_back(layer);
    else
        finishLayer(*layer, paper.size());
    return BlockCode::kOk;
}

// The thumbnails of layers read whole, side by side on the worker threads: each makes only
// its own layer's preview from its own planes and draws its own thumbnail, so the calling
// thread does not make them one by one between the planes of the file.
void updateThumbnails(const std::vector<LayerBase *> &layers, Size paperSize) {
    parallelFor(layers.size(), 1, [&](std::size_t i) { finishLayer(*layers[i], paperSize); });
}

struct MaskHead {
    std::uint8_t record[kMaskRecordSize] = {};
    std::uint32_t flags = 0;
};

// Works as readLayerHead does, with its own name flag (2), but ends by seeking to the end of the
// block. The mask's plane, if it has one, is next in the file.
std::int32_t readMaskHeadOf(File &file, MaskHead &h, std::string &name) {
    const std::uint64_t start = file.position();
    std::uint8_t b[kBlockHeadSize + kMaskRecordSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != blockTag("MSK "))
        return BlockCode::kBadTag;
    const std::uint32_t size = getU32(b + 4);
    if (size < kMaskRecordSize)
        return BlockCode::kBadBlockLength;
    std::copy(b + kBlockHeadSize, b + sizeof b, h.record);
    if (getU16(h.record + 8) > 1)
        return BlockCode::kBadVersion;
    h.flags = getU32(h.record + 4);
    std::uint64_t taken = kMaskRecordSize;
    if ((h.flags & 2) != 0) {
        std::uint8_t length[4];
        std::uint64_t consumed = 0;
        // size is at least the record size here, so size - taken cannot wrap. The text may use
        // only what the block has left after its length field.
        if (size - taken < 4 || !BlockFileReader::readExact(file, length, sizeof length) ||
            !BlockFileReader::readStringBody(file, name, consumed, getU32(length),
                                             size - taken - 4))
            return BlockCode::kStringRead;
        taken += consumed;
    }
    if (taken > size)
        return BlockCode::kBadBlockLength;
    file.seek(static_cast<std::int64_t>(start + kBlockHeadSize + size), File::SeekFrom::Begin);
    return BlockCode::kOk;
}

// Reads one mask block and, with flag 1, the single 8-bit plane after it. As in readLayer,
// inserted is set once the mask is in the list, so that readMaskSafe can take it out after a later
// failure.
std::int32_t readMask(File &file, Paper &paper, std::string &name, ProgressSink *progress,
                      std::int32_t &inserted) {
    MaskHead h;
    if (const std::int32_t code = readMaskHeadOf(file, h, name))
        return code;
    const std::uint8_t *r = h.record;
    announceElement(progress, name, "マスク", getU32(r));
    const bool hasImage = (h.flags & 1) != 0;
    // The format bytes matter only when a plane follows; a mask without an image is accepted
    // whatever they hold.
    if (hasImage && (r[10] != 8 || r[11] != 1))
        return BlockCode::kBadDataFormat;
    const Box rect{getI32(r + 16), getI32(r + 20), getI32(r + 24), getI32(r + 28)};
    MaskList &masks = paper.masks();
    // Passing no rectangle is how a mask without an image is asked for; hasImage below then
    // decides whether a plane is read.
    const std::int32_t index = masks.addMask(masks.count() - 1, hasImage ? &rect : nullptr);
    if (index < 0) {
        logError("readMask: failed to insert mask.\n");
        return BlockCode::kObjectCreate;
    }
    inserted = index;
    Mask &mask = *masks.at(index);
    if (mask.kind() != kMaskKind) {
        logError("readMask: irregular data type.\n");
        return BlockCode::kWrongType;
    }
    // A mask saved without a name stays unnamed rather than taking the list's next default.
    mask.setName((h.flags & 2) != 0 ? name : std::string());
    if (!mask.hasImage())
        return BlockCode::kOk;
    if (mask.image()->kind() != kBlkPlaneA8Kind || mask.image()->planeCount != 1)
        return BlockCode::kWrongType;
    if (const std::int32_t code = BlockFileReader::readPlanes(file, *mask.image(), 1))
        return code;
    // Compacting and the thumbnail wait until the plane is complete, since both work from its
    // pixels.
    mask.compact();
    mask.updateThumbnail(mask.rect());
    return BlockCode::kOk;
}

// size is the body without the option tag and must be exactly 32. The record is checked and read
// even when there is no view to receive it. Values out of range are pulled in rather than refused:
// a spacing of 2 becomes 5, and 5000 becomes 1000.
std::int32_t readGridOption(File &file, DocViewLoadCallback *viewState, std::uint32_t size) {
    if (size != 32)
        return BlockCode::kBadDataLength;
    std::uint8_t r[32];
    if (!BlockFileReader::readExact(file, r, sizeof r))
        return BlockCode::kShortRead;
    if (viewState == nullptr)
        return BlockCode::kOk;
    // The angle is stored as a signed 16-bit number, so 0xFFF6 is read as -10 before folding.
    auto angle = [](const std::uint8_t *p) {
        return GridSettings::foldAngle(static_cast<std::int16_t>(getU16(p)));
    };
    GridSettings grid;
    grid.type = std::min<std::int32_t>(r[0], 3);
    grid.opaque = std::clamp<std::int32_t>(r[1], 1, 100);
    grid.color = getU32(r + 8);
    grid.orgX = std::min<std::int32_t>(getU16(r + 12), 999);
    grid.orgY = std::min<std::int32_t>(getU16(r + 14), 999);
    grid.lenX = std::clamp<std::int32_t>(getU16(r + 16), 5, 1000);
    grid.lenY = std::clamp<std::int32_t>(getU16(r + 18), 5, 1000);
    grid.degX = angle(r + 20);
    grid.degY = angle(r + 22);
    viewState->setGrid(grid, (getU16(r + 2) & 1) != 0);
    return BlockCode::kOk;
}

// Reads a guide header and its lines and hands them to the view one by one. Guides passed on
// before a bad line are not taken back when the function fails.
std::int32_t readGuideOption(File &file, DocViewLoadCallback *viewState, std::uint32_t size) {
    if (size < GuideHeader::kSize)
        return BlockCode::kBadDataLength;
    std::uint8_t b[GuideHeader::kSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    const GuideHeader header = GuideHeader::unpack(b);
    // The line size and the total must match exactly, so the loop below cannot read beyond this
    // block. A count of 0 is valid when nothing follows the header.
    if (header.lineSize != GuideLine::kSize ||
        size - GuideHeader::kSize != std::uint32_t{header.count} * GuideLine::kSize)
        return BlockCode::kBadDataLength;
    if (viewState == nullptr)
        return BlockCode::kOk;
    // The header goes first and may be refused; the lines are then set by index from 0 to count -
    // 1.
    if (!viewState->setGuideHeader(header))
        return BlockCode::kObjectCreate;
    for (std::int32_t i = 0; i < header.count; ++i) {
        std::uint8_t l[GuideLine::kSize];
        if (!BlockFileReader::readExact(file, l, sizeof l))
            return BlockCode::kShortRead;
        const GuideLine line{getF32(l), getF32(l + 4), getF32(l + 8), getF32(l + 12)};
        // A line without a direction or with a non-finite value cannot be drawn or snapped to.
        if (!line.isUsable())
            return BlockCode::kBadDataFormat;
        if (!viewState->setGuide(i, line))
            return BlockCode::kObjectCreate;
    }
    return BlockCode::kOk;
}

// Walks the blocks from the current position to the end of the file. A block that fails is left
// behind by seeking to the end its head gives, and the walk goes on; only a memory shortage, an
// unreadable head or a block reaching past the end of the file stops it early. The flags choose
// whether layers, masks and the recording are read or skipped.
std::int32_t readBlocks(File &file, RecordingPages *recording, Paper *paper, std::uint32_t flags,
                        DocViewLoadCallback *viewState, ProgressSink *progress) {
    const std::uint64_t length = file.length();
    // The first failure is the walk's result: a file that lost a block reports it even when
    // the blocks after it read cleanly.
    std::int32_t first = BlockCode::kOk;
    std::int32_t ignored = 0;
    std::vector<LayerBase *> thumbnailsLater;
    // The planes' bytes are read while the planes before them expand.
    ReadAhead ahead(file);
    // Every walk that keeps what it read ends here.
    const auto finish = [&](std::int32_t code) {
        updateThumbnails(thumbnailsLater, paper != nullptr ? paper->size() : Size{});
        return code;
    };
    while (file.position() < length) {
        std::int32_t code = BlockCode::kOk;
        const std::uint64_t start = file.position();
        // Taken anew for each block, so that failedForMemory can tell a shortage during this block
        // from an earlier one.
        const std::uint64_t shortages = memoryShortages();
        BlockHead head;
        // Without a head there is no size to step by, so the walk must end. Layers already read
        // still get their thumbnails through finish.
        if (!BlockFileReader::readHead(file, head))
            return finish(first != BlockCode::kOk ? first : BlockCode::kShortRead);
        // The end of this block alone, not of the planes that follow a layer or mask. The sum is
        // 64 bits wide, so even a size of 0xFFFFFFFF does not wrap.
        const std::uint64_t next = start + kBlockHeadSize + head.size;
        auto stepOver = [&] {
            file.seek(static_cast<std::int64_t>(next), File::SeekFrom::Begin);
            return next > length ? BlockCode::kSeekError : BlockCode::kOk;
        };
        std::string name;
        switch (head.tag) {
        case blockTag("LYR "):
            // The head is already consumed, but the layer functions read it themselves, so the
            // file returns to the start of the block. Masks and recordings are handled the same
            // way.
            file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            if (paper != nullptr && (flags & PaperContent::kLayers) != 0) {
                code =
                    BlockFileReader::readLayerSafe(file, *paper, name, progress, &thumbnailsLater);
                if (code == BlockCode::kOk) {
                    logTrace("readBlocks: read layer. (name=" + name + ")\n");
                } else {
                    logError(failedLine("read layer", code, start));
                    threadSink().warning("レイヤ(" + name + ")の読み込みに失敗しました.\n");
                }
            } else {
                // Unlike readLayerSafe, skipLayer may throw, so it is guarded here to keep one bad
                // block from ending the walk.
                code = runGuarded([&] { return BlockFileReader::skipLayer(file, name); });
                logTrace(code == BlockCode::kOk ? "readBlocks: skip a layer. (name=" + name + ")\n"
                                                : failedLine("skip layer", code, start));
            }
            // Skipped and failed layers count too, because loadPaper sets the total from the
            // header's layer count.
            if (progress != nullptr)
                progress->step();
            break;
        case blockTag("MSK "):
            file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            if (paper != nullptr && (flags & PaperContent::kMasks) != 0) {
                code = BlockFileReader::readMaskSafe(file, *paper, name, progress);
                if (code == BlockCode::kOk) {
                    logTrace("readBlocks: read mask. (name=" + name + ")\n");
                } else {
                    logError(failedLine("read mask", code, start));
                    threadSink().warning("マスク(" + name + ")の読み込みに失敗しました.\n");
                }
            } else {
                code = runGuarded([&] { return BlockFileReader::skipMask(file, name); });
                logTrace(code == BlockCode::kOk ? "readBlocks: skip mask. (name=" + name + ")\n"
                                                : failedLine("skip mask", code, start));
            }
            if (progress != nullptr)
                progress->step();
            break;
        case blockTag("BCMD"):
            logError("readBlocks: skip irreguler script block. (ofs=" + hex8(start) + ")\n");
            code = stepOver();
            break;
        // Planes are normally consumed with their layer or mask. They turn up here after that
        // reader failed: the walk resumes at the end of the layer or mask block, where its planes
        // begin, and steps over them one at a time.
        case blockTag("BIMG"):
            logError("readBlocks: skip irreguler image block. (ofs=" + hex8(start) + ")\n");
            code = stepOver();
            break;
        case blockTag("THUM"):
            logTrace("readBlocks: skip a thumbnail block.\n");
            code = stepOver();
            break;
        case blockTag("OPTN"):
            code = BlockFileReader::readOption(file, viewState, head.size);
            // An option can succeed with bytes unread, for example guide lines when there is no
            // view, so the file is moved to the end of the block explicitly.
            if (code == BlockCode::kOk)
                code = stepOver();
            break;
        case blockTag("CMDS"):
            file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            if (recording != nullptr && (flags & PaperContent::kRecording) != 0) {
                code = readCmdsBlock(file, *recording);
                logTrace(code == BlockCode::kOk ? std::string("readBlocks: read script.\n")
                                                : failedLine("read script", code, start));
            } else {
                code = skipCmdsBlock(file, recording);
                logTrace(code == BlockCode::kOk ? std::string("readBlocks: skip script.\n")
                                                : failedLine("skip script", code, start));
            }
            break;
        // The block is passed over by the failure path below, yet its kBadTag still becomes the
        // result of the walk if nothing failed before it.
        default:
            ++ignored;
            threadSink().warning("readBlocks: unknown block. (id=" + tagText(head.tag) +
                                 ", ofs=" + hex8(start) + ")\n");
            code = BlockCode::kBadTag;
            break;
        }
        // A block lost for want of memory is no fault of the file: the load stops and fails
        // whole rather than give a paper without it.
        if (failedForMemory(code, shortages))
            return BlockCode::kNoMemory;
        if (code != BlockCode::kOk) {
            if (first == BlockCode::kOk)
                first = code;
            // The block runs past the end, so there is nowhere to resume. A layer cut short fails
            // with kBadBlockLength, which becomes first and is then replaced by kSeekError; an
            // earlier failure with a different code is kept.
            if (next > length) {
                if (first == code)
                    first = BlockCode::kSeekError;
                break;
            }
            // The reader may have stopped before or beyond this point, so the position is set from
            // the head and not from where it left off.
            file.seek(static_cast<std::int64_t>(next), File::SeekFrom::Begin);
        }
    }
    if (ignored > 0)
        threadSink().warning("readBlocks: ignored " + std::to_string(ignored) + " blocks.\n");
    return finish(first);
}

} // namespace

// Goes through the option blocks in the last bytes of a layer block and puts a texture or tone
// into slot. A later valid one replaces an earlier one. An unknown option sets the result to
// kBadTag without stopping the loop, while a texture that cannot be used is only logged.
std::int32_t BlockFileReader::readLayerOptions(File &file, std::unique_ptr<PatternParams> *slot,
                                               std::uint64_t bytes) {
    if (slot == nullptr)
        return BlockCode::kIgnored;
    slot->reset();
    if (bytes > file.bytesLeft())
        return BlockCode::kBadBlockLength;
    std::int32_t code = BlockCode::kOk;
    while (bytes > 0) {
        if (bytes < kBlockHeadSize)
            return BlockCode::kBadBlockLength;
        const std::uint64_t start = file.position();
        BlockHead head;
        if (!readHead(file, head))
            return BlockCode::kShortRead;
        // Each option must fit in what is left of the layer block; this also keeps the subtraction
        // at the end of the loop from wrapping.
        if (head.size > bytes - kBlockHeadSize)
            return BlockCode::kSeekError;
        if (head.tag == blockTag("TXTR")) {
            // readItem starts from the block head, which was already read to learn the tag.
            file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            std::int32_t itemCode = 0;
            std::unique_ptr<PatternParams> item = MaterialStream::readItem(file, itemCode);
            if (!item) {
                logError("layer texture: failed to load texture. (ofs=" + hex8(start) + ")\n");
            } else if (item->kind() != PatternParams::kTexture &&
                       item->kind() != PatternParams::kTone) {
                logError("layer texture: invalid texture format. (ofs=" + hex8(start) + ")\n");
            } else {
                *slot = std::move(item);
            }
        } else {
            logError("layer options: unknown block. (id=" + tagText(head.tag) +
                     ", ofs=" + hex8(start) + ")\n");
            code = BlockCode::kBadTag;
        }
        bytes -= kBlockHeadSize + std::uint64_t{head.size};
        // The next option is found from the size in the head, however much of this one readItem
        // consumed.
        file.seek(static_cast<std::int64_t>(start + kBlockHeadSize + head.size),
                  File::SeekFrom::Begin);
    }
    return code;
}

// Runs readLayer so that the paper ends up with a whole layer or none. inserted stays -1 until the
// layer is in the list, so an early failure removes nothing.
std::int32_t BlockFileReader::readLayerSafe(File &file, Paper &paper, std::string &name,
                                            ProgressSink *progress,
                                            std::vector<LayerBase *> *thumbnailsLater) noexcept {
    std::int32_t inserted = -1;
    const std::int32_t code = guardedRead(
        file, [&] { return readLayer(file, paper, name, progress, inserted, thumbnailsLater); });
    if (code != BlockCode::kOk && inserted >= 0)
        paper.removeLayer(inserted, nullptr);
    return code;
}

// The counterpart of readLayerSafe for masks. After the mask is detached the mask indices are
// clamped, since they may point past the shortened list.
std::int32_t BlockFileReader::readMaskSafe(File &file, Paper &paper, std::string &name,
                                           ProgressSink *progress) noexcept {
    std::int32_t inserted = -1;
    const std::int32_t code =
        guardedRead(file, [&] { return readMask(file, paper, name, progress, inserted); });
    if (code != BlockCode::kOk && inserted >= 0) {
        paper.masks().detachAt(inserted, nullptr);
        paper.clampMaskIndices();
    }
    return code;
}

// Steps over a layer without building it, but still reads its name for the caller's log. Byte 13
// of the record gives the number of image blocks to skip after the layer block.
std::int32_t BlockFileReader::skipLayer(File &file, std::string &name) {
    LayerHead h;
    if (const std::int32_t code = readLayerHead(file, h, name))
        return code;
    file.seek(static_cast<std::int64_t>(h.end()), File::SeekFrom::Begin);
    for (std::int32_t i = 0; i < h.record[13]; ++i)
        if (const std::int32_t code = skipImageBlock(file))
            return code;
    return BlockCode::kOk;
}

std::int32_t BlockFileReader::skipMask(File &file, std::string &name) {
    MaskHead h;
    if (const std::int32_t code = readMaskHeadOf(file, h, name))
        return code;
    // Only a mask with flag 1 has a plane after its block; skipping one for a mask without an
    // image would swallow the next block.
    return (h.flags & 1) != 0 ? skipImageBlock(file) : BlockCode::kOk;
}

// The first four bytes of the body name the kind of option, and the readers get the size without
// them: a grid body of 36 bytes leaves the 32 that readGridOption demands. On failure the file may
// stop anywhere in the block, and readBlocks seeks to its end.
std::int32_t BlockFileReader::readOption(File &file, DocViewLoadCallback *viewState,
                                         std::uint32_t bodySize) {
    return runGuarded([&] {
        std::uint8_t tag[4];
        if (bodySize < sizeof tag)
            return BlockCode::kBadBlockLength;
        if (!readExact(file, tag, sizeof tag))
            return BlockCode::kShortRead;
        switch (getU32(tag)) {
        case blockTag("GRID"):
            return readGridOption(file, viewState, bodySize - 4);
        case blockTag("GLIN"):
            return readGuideOption(file, viewState, bodySize - 4);
        default:
            return BlockCode::kBadTag;
        }
    });
}

std::int32_t BlockFileReader::readBlocksSafe(File &file, RecordingPages *recording, Paper *paper,
                                             std::uint32_t flags, DocViewLoadCallback *viewState,
                                             ProgressSink *progress) noexcept {
    return runGuarded(
        [&] { return readBlocks(file, recording, paper, flags, viewState, progress); });
}

// Fills an empty paper from the file. True means that the paper can be used, not that the file was
// whole: code may then still hold the first block failure. False comes from a bad header, a file
// without layers, unfit arguments, a failed setup or a memory shortage.
bool BlockFileReader::loadPaper(File &file, PaperFileArgs &args, std::int32_t &code) {
    PaperHeader header;
    code = readHeader(file, header);
    if (code != BlockCode::kOk)
        return false;
    if ((header.flags & PaperContent::kLayers) == 0) {
        code = BlockCode::kNoData;
        return false;
    }
    // The paper must come without layers; one that already has some is refused before anything in
    // it is changed.
    if (args.paper == nullptr || args.paper->layers().count() != 0) {
        code = BlockCode::kBadParameter;
        return false;
    }
    Paper &paper = *args.paper;
    // Masks are counted only when the header says the file has them, so that the total matches the
    // steps readBlocks makes.
    if (args.progress != nullptr)
        args.progress->setTotal(header.layerCount +
                                ((header.flags & PaperContent::kMasks) ? header.maskCount : 0));
    // Limited before the cast, so a width of 0xFFFFFFFF becomes 0x7FFFFFFF and not -1.
    const Size size{static_cast<std::int32_t>(std::min<std::uint32_t>(header.width, 0x7FFFFFFF)),
                    static_cast<std::int32_t>(std::min<std::uint32_t>(header.height, 0x7FFFFFFF))};
    paper.setPaperColor(header.paperColor & 0xFFFFFF);
    if (!paper.setupForLoad(size, header.dpi)) {
        code = BlockCode::kObjectCreate;
        return false;
    }
    // Remembered across the whole rest of the load and compared at the end, which also catches
    // shortages in calls that return nothing.
    const std::uint64_t shortages = memoryShortages();
    code = readBlocksSafe(file, args.recording, &paper, args.flags, args.viewState, args.progress);
    if (code == BlockCode::kNoMemory)
        return false;

    LayerList &layers = paper.layers();
    // Entry 0 goes only when another layer remains, so the paper is never left without one by this
    // step. It must go before the current layer is set, because its removal shifts the indices of
    // the others.
    if (layers.count() >= 2)
        paper.removeLayer(0, nullptr);
    paper.setCurrentLayer(header.currentLayer, false);
    // Set after the layers have been inserted, so the counters from the file are the ones that
    // remain. The mask counter below follows the same order.
    layers.setNameCounters(header.layerNameCounter, header.folderNameCounter);
    paper.recomposeLazily();
    if (paper.masks().count() > 1)
        paper.deleteMask(0, nullptr);

    // Adds the file's upper bits to the caller's flags without clearing what the caller asked for.
    args.flags |= header.flags & PaperContent::kFileBits;
    // The grid and guides were only handed over during the walk; they are applied here, once the
    // paper is complete.
    if (args.viewState != nullptr) {
        args.viewState->setSelectionShown((header.flags & PaperContent::kSelectionShown) != 0);
        args.viewState->applyGrid();
        args.viewState->applyGuides();
    }
    // The mask-source bit is heeded only if the file has masks; otherwise the setting stays as it
    // was.
    if ((header.flags & PaperContent::kMasks) != 0)
        paper.maskRows().setMaskEnabled((header.flags & PaperContent::kMaskSource) != 0);
    paper.masks().setNameCounter(header.maskNameCounter);
    // The composite and the first layer's removal give no result of their own.
    if (memoryShortages() != shortages) {
        code = BlockCode::kNoMemory;
        return false;
    }
    return true;
}

// The guarded call itself yields kOk, so a different value in thrown means that loadPaper was left
// by an exception, and that value replaces code. Otherwise code and the result are those loadPaper
// set.
bool BlockFileReader::loadPaperSafe(File &file, PaperFileArgs &args, std::int32_t &code) noexcept {
    bool loaded = false;
    const std::int32_t thrown = runGuarded([&] {
        loaded = loadPaper(file, args, code);
        return BlockCode::kOk;
    });
    if (thrown != BlockCode::kOk) {
        code = thrown;
        return false;
    }
    return loaded;
}

// Walks block heads from the current position and decodes the first thumbnail block into image.
// Planes are blocks with heads of their own, so stepping by size passes layers and masks without
// parsing them. Without a thumbnail the result is kNoData.
std::int32_t BlockFileReader::readThumbnail(File &file, BMPIF &image) {
    if (!image.hasDirectRows())
        return BlockCode::kUnsupportedFormat;
    const std::uint64_t length = file.length();
    while (file.position() < length) {
        BlockHead head;
        if (!readHead(file, head))
            return BlockCode::kShortRead;
        if (head.tag == blockTag("THUM"))
            return readImage(file, image, head.size);
        file.seek(head.size, File::SeekFrom::Current);
    }
    return BlockCode::kNoData;
}

// Fetches the thumbnail without building a paper. The header is filled even when the result is
// kNoData, so a caller can still use its fields for a file saved without a thumbnail.
std::int32_t BlockFileReader::readPaperPreview(File &file, BMPIF &image,
                                               PaperHeader &header) noexcept {
    return runGuarded([&] {
        if (const std::int32_t code = readHeader(file, header))
            return code;
        if ((header.flags & PaperContent::kThumbnail) == 0)
            return BlockCode::kNoData;
        return readThumbnail(file, image);
    });
}

} // namespace morvane
