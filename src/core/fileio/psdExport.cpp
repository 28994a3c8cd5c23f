/*
 * Saves a paper as a PSD file by answering the callbacks of PsdFile. savePSD checks the arguments
 * and sets the progress total; PsdSaver then describes the file in a PsdInfo, lists the masks to
 * write, builds the record table and hands PsdFile the callbacks. PsdSaveContext answers them from
 * the paper and reuses one pixel buffer, so delivered data holds until the next channel request. A
 * folder can take two records, which is why record numbers and layer indices are kept apart.
 */
#include "core/fileio/psdExport.h"

#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmpif.h"
#include "core/base/messageSink.h"
#include "core/base/progressSink.h"
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdWriteCallbacks_p.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "platform/fileException.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace morvane {

namespace {

constexpr std::int32_t kMaxExtraChannels = 21;

// What the writer's callbacks answer from: the paper, the record order and the buffers that
// serve every channel request.
class PsdSaveContext {
public:
    // A null table means that record i is layer i, as for a paper without folders or a level below
    // 7. The arguments and the table are not copied and must outlive the context.
    PsdSaveContext(PaperFileArgs &args, const PsdRowTable *table) : args_(args), table_(table) {}

    bool layerAttr(PsdLayerAttr &attr);
    bool layerChannel(PsdChannelData &request) const;
    bool alphaChannel(PsdChannelData &request) const;
    bool layerChannelData(PsdChannelData &request);
    bool imageChannelData(PsdChannelData &request);
    BMPIF *thumbnail() const;
    std::int32_t guideEntries(const std::uint8_t *&entries) const;

    void prepareChannelMap(const std::vector<std::int32_t> &masks, std::int32_t colorChannels);
    void prepareGuides();

private:
    // The layer and kind of record i.
    bool rowOf(std::int32_t i, std::int32_t &layer, std::int32_t &kind) const;
    // Returns a buffer of at least the given size, shared by layer and image channels. The next
    // call may move it or have its contents overwritten.
    std::uint8_t *reserveBuffer(std::size_t bytes);
    // The planes to read record i's pixels from: the layer's own, or a copy with its
    // watercolour border and tone merged in, made once per record.
    const BlkPlanes *planesFor(std::int32_t row, LayerBase &layer);

    PaperFileArgs &args_;
    const PsdRowTable *table_;
    std::vector<std::uint8_t> buffer_;
    // Indexed by file channel number; the value is a mask index, or -1 where no mask stands.
    std::vector<std::int32_t> channelMap_;
    std::unique_ptr<BlkPlanes> merged_;
    // The record merged_ was made for; it tells a copy of another record from one that can be
    // reused.
    std::int32_t mergedRow_ = -1;
    std::vector<std::uint8_t> guides_;
};

bool PsdSaveContext::rowOf(std::int32_t i, std::int32_t &layer, std::int32_t &kind) const {
    if (table_ != nullptr) {
        if (i < 0 || i >= static_cast<std::int32_t>(table_->rows().size()))
            return false;
        layer = table_->rows()[static_cast<std::size_t>(i)].layerIndex;
        kind = table_->rows()[static_cast<std::size_t>(i)].kind;
    } else {
        layer = i;
        kind = PsdRowTable::kLayer;
    }
    return layer >= 0 && layer < args_.paper->layers().count();
}

std::uint8_t *PsdSaveContext::reserveBuffer(std::size_t bytes) {
    if (buffer_.size() < bytes)
        buffer_.resize(bytes);
    return buffer_.data();
}

// Describes one record. A folder in the table has two: kFolderStart comes before the members and
// is written as the group's divider, kFolderEnd comes after them and carries the folder's own name
// and opacity. Both have empty bounds.
bool PsdSaveContext::layerAttr(PsdLayerAttr &attr) {
    std::int32_t index = 0, kind = 0;
    if (!rowOf(attr.index, index, kind))
        return false;
    const LayerBase &layer = *args_.paper->layers().at(index);
    const LayerAttrs &a = layer.attrs();
    attr.layerId = attr.index + 1;
    attr.channelCount = 4;
    const Box &r = layer.rect();
    // Right and bottom are exclusive: x 10 with width 30 gives right 40.
    attr.bounds = layer.isFolder() ? PsdBounds{} : PsdBounds{r.x, r.y, r.x + r.w, r.y + r.h};
    attr.blendMode = a.blendMode;
    attr.opacity = a.opacity;
    attr.clipping = a.clipping;
    attr.name = layer.name();
    attr.hasUnicodeName = true;
    attr.unicodeName = layer.name();
    attr.sectionKind = 0;
    attr.dividerKind = -1;
    if (kind != PsdRowTable::kLayer) {
        attr.sectionKind = 2;
        attr.bounds = {};
    }
    // The folder record carries the folder's attributes, its clipping too; the divider none.
    if (kind == PsdRowTable::kFolderStart) {
        attr.clipping = 0;
        attr.opacity = 255;
        attr.name = attr.unicodeName = "</Layer group>";
        attr.dividerKind = 0;
        attr.layerFlags = 0x18;
    } else if (kind == PsdRowTable::kFolderEnd) {
        attr.dividerKind = layer.isCollapsed() ? 2 : 1;
        attr.layerFlags =
            (layer.visible() ? 0x18 : 0x1A) | (a.alphaProtect ? PsdLayerFlag::kAlphaProtect : 0);
    } else {
        attr.layerFlags = PsdLayerFlag::kBit4Valid | (layer.visible() ? 0 : PsdLayerFlag::kHidden) |
                          (a.alphaProtect ? PsdLayerFlag::kAlphaProtect : 0);
    }
    return true;
}

// Transparency comes first with id -1, then red, green and blue as 0, 1 and 2; the four indices
// match channelCount in layerAttr.
bool PsdSaveContext::layerChannel(PsdChannelData &request) const {
    static constexpr std::int32_t ids[4] = {-1, 0, 1, 2};
    if (request.channelIndex < 0 || request.channelIndex > 3)
        return false;
    request.channelId = ids[request.channelIndex];
    return true;
}

// The result is borrowed from the layer or from merged_, and in the second case lasts until
// merged_ is reset or replaced. If merging fails, a warning is logged and the layer's own planes
// are used, so the save goes on without the effect.
const BlkPlanes *PsdSaveContext::planesFor(std::int32_t row, LayerBase &layer) {
    const bool border = layer.hasExtraPlanes() && layer.borderValue() > 0;
    if (!border && !layer.hasTexture())
        return layer.image();
    if (mergedRow_ == row && merged_)
        return merged_.get();
    merged_.reset();
    mergedRow_ = row;
    const Box &r = layer.rect();
    merged_ = layer.copyFlattened(Point{r.x, r.y}, r);
    if (merged_)
        return merged_.get();
    threadSink().warning(
        border ? "水彩境界の結合画像作成に失敗しました！\n水彩境界は無視されました...\n"
               : "レイヤトーンの結合画像作成に失敗しました！\nレイヤトーンは無視されました...\n");
    return layer.image();
}

// Reads one channel of one layer into the shared buffer as tightly packed rows. An empty size
// succeeds with nothing delivered, while a size that differs from the layer's rectangle fails,
// because the bytes would not match the request.
bool PsdSaveContext::layerChannelData(PsdChannelData &request) {
    std::int32_t index = 0, kind = 0;
    if (!rowOf(request.layerIndex, index, kind))
        return false;
    LayerBase &layer = *args_.paper->layers().at(index);
    if (!isLayerType(layer.type()))
        return false;
    if (request.channelIndex == 0)
        announceProgress(args_.progress, "%s を保存しています...", layer.name());
    request.delivered = 0;
    if (request.width == 0 || request.height == 0)
        return true;
    const Box &r = layer.rect();
    if (request.width != r.w || request.height != r.h)
        return false;
    // Planes are stored blue, green, red, alpha. Id 0, red, looks up entry 1 and so reads plane 2;
    // id -1 reads plane 3.
    static constexpr std::int32_t planeOfId[4] = {3, 2, 1, 0}; // ids -1, 0, 1, 2
    if (request.channelId < -1 || request.channelId > 2)
        return false;
    const BlkPlanes *planes = planesFor(request.layerIndex, layer);
    const BlkImgChannel *plane = planes && planes->planeCount >= 4
                                     ? planes->plane(planeOfId[request.channelId + 1])
                                     : nullptr;
    if (plane == nullptr)
        return false;
    const auto w = static_cast<std::size_t>(r.w);
    std::uint8_t *out = reserveBuffer(w * static_cast<std::size_t>(r.h));
    for (std::int32_t y = 0; y < r.h; ++y)
        if (plane->readRow(Point{r.x, r.y + y}, r.w, out + w * static_cast<std::size_t>(y),
                           static_cast<std::uint32_t>(w)) != w)
            return false;
    request.data = out;
    request.delivered = static_cast<std::int32_t>(w * static_cast<std::size_t>(r.h));
    // Steps at red, so that a layer moves the progress once and not four times.
    if (request.channelId == 0 && args_.progress)
        args_.progress->step();
    // Index 3 is the last of the four channels, so the layer's pixels have been read by now. A
    // merged copy of an earlier record is still held if this one needed no merging, and is freed
    // here.
    if (request.channelIndex == 3) {
        layer.compact();
        if (merged_ && mergedRow_ != request.layerIndex)
            merged_.reset();
    }
    return true;
}

// Colour channels and two trailing slots hold -1. With three colours and masks 0 and 2 the map is
// -1, -1, -1, 0, 2, -1, -1, so file channel 4 is mask 2.
void PsdSaveContext::prepareChannelMap(const std::vector<std::int32_t> &masks,
                                       std::int32_t colorChannels) {
    channelMap_.assign(static_cast<std::size_t>(colorChannels), -1);
    channelMap_.insert(channelMap_.end(), masks.begin(), masks.end());
    channelMap_.push_back(-1);
    channelMap_.push_back(-1);
}

bool PsdSaveContext::alphaChannel(PsdChannelData &request) const {
    // A negative index turns into a huge value and fails the size check.
    const std::size_t k = static_cast<std::size_t>(request.channelIndex);
    const Mask *mask = k < channelMap_.size() ? args_.paper->masks().at(channelMap_[k]) : nullptr;
    if (mask == nullptr)
        return false;
    request.channelId = -1;
    request.name = request.unicodeName =
        channelMap_[k] == 0 ? kPsdSelectionChannelName : mask->name();
    return true;
}

bool PsdSaveContext::imageChannelData(PsdChannelData &request) {
    Paper &paper = *args_.paper;
    const Size size = paper.size();
    const auto w = static_cast<std::size_t>(size.w);
    std::uint8_t *out = reserveBuffer(w * static_cast<std::size_t>(size.h));
    if (request.channelIndex < 3) {
        XDib32 *composite = paper.composite();
        if (composite == nullptr)
            return false;
        // Composite pixels are four bytes with blue first, so channel 0, red, is byte 2 and
        // channel 2, blue, is byte 0.
        const std::int32_t byte = 2 - request.channelIndex;
        for (std::int32_t y = 0; y < size.h; ++y) {
            const std::uint8_t *src = composite->getPixelPtr(0, y);
            if (src == nullptr)
                return false;
            std::uint8_t *dst = out + w * static_cast<std::size_t>(y);
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = src[4 * x + static_cast<std::size_t>(byte)];
        }
    } else {
        const std::size_t k = static_cast<std::size_t>(request.channelIndex);
        Mask *mask = k < channelMap_.size() ? paper.masks().at(channelMap_[k]) : nullptr;
        if (mask == nullptr || (mask->hasImage() && mask->plane() == nullptr))
            return false;
        announceProgress(args_.progress, "%s を保存しています...", mask->name());
        std::fill_n(out, w * static_cast<std::size_t>(size.h), 0);
        // Only the mask's part on the paper is written: a mask wholly off the paper (the
        // selection of a layer past its edge) and one without an image write an empty
        // channel.
        Box area = mask->hasImage() ? mask->rect() : Box{};
        // A mask at x -10 with width 50 on a paper 30 wide is read from 0 to 30.
        const std::int32_t x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
        const std::int32_t x1 = std::min(area.x + area.w, size.w);
        const std::int32_t y1 = std::min(area.y + area.h, size.h);
        // The test of x0 against x1 keeps n from wrapping when the mask lies beside the paper. An
        // empty area ends the loop at once, so plane() is not used for a mask without an image.
        for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
            const auto n = static_cast<std::uint32_t>(x1 - x0);
            if (mask->plane()->readRow(Point{x0, y}, x1 - x0,
                                       out + w * static_cast<std::size_t>(y) + x0, n) != n)
                return false;
        }
        if (args_.progress)
            args_.progress->step();
    }
    request.data = out;
    request.delivered = static_cast<std::int32_t>(w * static_cast<std::size_t>(size.h));
    return true;
}

BMPIF *PsdSaveContext::thumbnail() const {
    return args_.thumbnail;
}

// Collects the guides before the save starts; guides that are slanted, not finite or too far away
// are left out. No view, no guides or another line size leaves the list empty, and PsdSaver then
// sets no guide callback.
void PsdSaveContext::prepareGuides() {
    guides_.clear();
    GuideHeader header;
    const DocViewCallback *view = args_.viewSource;
    if (view == nullptr || !view->getGuideHeader(header) || header.count == 0 ||
        header.lineSize != GuideHeader::kLineSize)
        return;
    for (std::int32_t i = 0; i < header.count; ++i) {
        GuideLine line;
        if (!view->getGuide(i, line) || !std::isfinite(line.x) || !std::isfinite(line.y))
            continue;
        float at = 0;
        std::uint8_t direction = 0;
        if (line.dx == 0 && line.dy != 0) {
            at = line.x;
        } else if (line.dy == 0 && line.dx != 0) {
            at = line.y;
            direction = 1;
        } else {
            continue;
        }
        // Positions beyond what 32nds of a pixel can hold are not on any paper.
        if (std::fabs(at) > 0x3FFFFFF)
            continue;
        std::uint8_t entry[5];
        // Positions are stored in 32nds of a pixel, high byte first: x 100 becomes 3200, bytes 00
        // 00 0C 80, followed by 00 for a vertical guide.
        putBE32(entry, static_cast<std::uint32_t>(static_cast<std::int32_t>(at) * 32));
        entry[4] = direction;
        guides_.insert(guides_.end(), entry, entry + 5);
    }
}

std::int32_t PsdSaveContext::guideEntries(const std::uint8_t *&entries) const {
    entries = guides_.data();
    return static_cast<std::int32_t>(guides_.size() / 5);
}

} // namespace

// A folder is followed in the list by its members, which have a greater depth. Folder F, folder G
// inside it and layer A inside G, at depths 0, 1 and 2, become F start, G start, A, G end, F end.
void PsdRowTable::build(const LayerList &layers) {
    rows_.clear();
    hasFolders_ = false;
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        const LayerBase &layer = *layers.at(i);
        rows_.push_back({i, layer.depth(), layer.isFolder() ? kFolderStart : kLayer});
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].kind != kFolderStart)
            continue;
        const Row folder = rows_[i];
        std::size_t j = i + 1;
        while (j < rows_.size() && rows_[j].depth > folder.depth)
            ++j;
        // The end row of F gets depth 1, which is not above G's depth, so the scan for G stops
        // there and G's end row lands before F's.
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(j),
                     Row{folder.layerIndex, folder.depth + 1, kFolderEnd});
        hasFolders_ = true;
    }
}

// Without folders, records and layers have the same numbers. A row outside the table is returned
// unchanged, so the result is not proof of a valid layer index.
std::int32_t psdRowToLayerIndex(std::int32_t row, const LayerList &layers) {
    PsdRowTable table;
    table.build(layers);
    if (table.hasFolders() && row >= 0 && row < static_cast<std::int32_t>(table.rows().size()))
        return table.rows()[static_cast<std::size_t>(row)].layerIndex;
    return row;
}

std::int32_t PsdSaver(const std::string &path, PaperFileArgs &args, std::int32_t level,
                      std::uint32_t options) {
    Paper &paper = *args.paper;
    LayerList &layers = paper.layers();
    PsdInfo info;
    info.bitsPerPixel = 24;
    info.width = static_cast<std::uint32_t>(paper.size().w);
    info.height = static_cast<std::uint32_t>(paper.size().h);
    info.hDpi = info.vDpi = paper.resolution();
    info.typeCode = 1;
    info.colorChannels = 3;
    info.layerCount = layers.count();
    info.targetLayer = paper.currentLayer();
    info.layerIdSeed = layers.nameCounter() + 1;

    // Every mask is a channel; one without an image of its own selects nothing and is written
    // as an empty channel, so that the file keeps it. The selection is written only when it
    // holds an image (nothing selected needs no channel), and not at all with the option.
    std::vector<std::int32_t> masks;
    const bool skipSelection = (options & kPsdSaveNoSelection) != 0;
    if (args.flags & PaperContent::kMasks) {
        const MaskList &list = paper.masks();
        // A PSD without masks the paper has is not the paper: the save fails instead.
        try {
            // Reserving here keeps the push_back calls below from allocating, so this is the one
            // place where filling the list can run out of memory.
            masks.reserve(static_cast<std::size_t>(std::max(list.count(), 0)));
        } catch (const std::bad_alloc &) {
            return PsdCode::kNoMemory;
        }
        for (std::int32_t i = skipSelection ? 1 : 0; i < list.count(); ++i)
            if (const Mask *mask = list.at(i); mask != nullptr && (i != 0 || mask->hasImage()))
                masks.push_back(i);
    }
    // Drops the masks past the limit: of 25, the first 21 are written, which makes 24 channels
    // with the three colours.
    if (static_cast<std::int32_t>(masks.size()) > kMaxExtraChannels)
        masks.resize(kMaxExtraChannels);
    info.channelCount = 3 + static_cast<std::int32_t>(masks.size());
    info.hasAlphaNames = info.hasUnicodeAlphaNames = info.channelCount > 3;

    PsdRowTable table;
    table.build(layers);
    const PsdRowTable *rows = nullptr;
    if (table.hasFolders()) {
        // Below level 7 rows stays null: records follow the layers one to one, and a folder
        // becomes a plain record with empty bounds.
        if (level < 7) {
            logError("PsdSaver: LayerSet disabled.\n");
        } else {
            rows = &table;
            info.layerCount = static_cast<std::int32_t>(table.rows().size());
            const auto &r = table.rows();
            const auto find = [&](std::int32_t kind) {
                for (std::size_t i = 0; i < r.size(); ++i)
                    if (r[i].layerIndex == paper.currentLayer() && r[i].kind == kind)
                        return static_cast<std::int32_t>(i);
                return -1;
            };
            const std::int32_t own = find(PsdRowTable::kLayer);
            const std::int32_t end = find(PsdRowTable::kFolderEnd);
            // The target is a record number here. A current folder maps to its end row, which
            // carries its attributes: with the rows F start, A, F end, B, current layer F gives 2.
            info.targetLayer = own >= 0 ? own : end >= 0 ? end : paper.currentLayer();
        }
    }
    PsdFile psd;
    if (const std::int32_t code = psd.prepareWrite(info))
        return code;
    psd.writerLevel = level;
    psd.writerOption = static_cast<std::int32_t>(options);

    // The callbacks capture context by reference, so it must live until psd.save returns.
    PsdSaveContext context(args, rows);
    context.prepareChannelMap(masks, 3);
    PsdWriteCallbacks cb;
    cb.layerAttr = [&](PsdLayerAttr &a) { return context.layerAttr(a); };
    cb.layerChannel = [&](PsdChannelData &d) { return context.layerChannel(d); };
    cb.alphaChannel = [&](PsdChannelData &d) { return context.alphaChannel(d); };
    cb.layerChannelData = [&](PsdChannelData &d) { return context.layerChannelData(d); };
    cb.imageChannelData = [&](PsdChannelData &d) { return context.imageChannelData(d); };
    if ((args.flags & PaperContent::kThumbnail) && args.thumbnail && args.thumbnail->isValid())
        cb.thumbnail = [&] { return context.thumbnail(); };
    else
        logInfo("PSD: save no thumbnail.\n");
    context.prepareGuides();
    const std::uint8_t *entries = nullptr;
    if (context.guideEntries(entries) > 0)
        cb.guideEntries = [&](const std::uint8_t *&e) { return context.guideEntries(e); };
    return psd.save(path, &cb);
}

// Fails with kBadArgument when layers are not asked for or there is no paper, which PsdSaver would
// use unchecked; otherwise code is what PsdSaver returned.
bool savePSD(const std::string &path, PaperFileArgs &args, std::int32_t level,
             std::uint32_t options, std::int32_t &code) {
    // Flags above the low four bits are dropped in args itself, so PsdSaver and the caller see the
    // reduced value.
    args.flags &= 0xF;
    const std::uint32_t flags = args.flags;
    if (args.progress && args.paper) {
        std::int32_t total = (flags & PaperContent::kThumbnail) ? 1 : 0;
        total += (flags & PaperContent::kLayers) ? args.paper->layers().count() : 0;
        total += (flags & PaperContent::kMasks) ? args.paper->masks().count() : 0;
        total += (flags & PaperContent::kRecording) ? 1 : 0;
        args.progress->setTotal(total);
    }
    logTrace("savePSD as \"" + path + "\".\n");
    code = 1;
    if (!(flags & PaperContent::kLayers) || args.paper == nullptr) {
        code = PsdCode::kBadArgument;
        return false;
    }
    code = PsdSaver(path, args, level, options);
    return code == PsdCode::kOk;
}

bool savePSDSafe(const std::string &path, PaperFileArgs &args, std::int32_t level,
                 std::uint32_t options, std::int32_t &code) noexcept {
    // An exception that left a noexcept function would end the program, so savePSD runs inside
    // runPsdGuarded, which also receives code.
    return runPsdGuarded(code, [&] { return savePSD(path, args, level, options, code); });
}

} // namespace morvane
