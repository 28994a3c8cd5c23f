#include "core/fileio/psdImport.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockWalk.h"
#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "core/base/paperLimits.h"
#include "core/base/planeKinds.h"
#include "core/base/progressSink.h"
#include "core/base/streamFill.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/psdExport.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "platform/cp932.h"
#include "platform/fileException.h"
#include "platform/memoryStatus.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace morvane {

namespace {

// Said once after an open that met a folder which the file blends so that pass-through can
// look otherwise: in a mode of its own, faded as a whole, or normal over layers of other modes.
constexpr const char *kPassThroughNote =
    "通過以外のモードか100%未満の不透明度のフォルダは, 通過モードとして表示されます. "
    "ファイルの統合画像とは違って見えることがあります.\n";

std::string formatted(const char *format, std::int32_t value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::uint32_t neutralOf(std::int32_t mode) {
    std::uint32_t colour = 0;
    BlendModeTable::neutralColor(colour, mode);
    return colour;
}

// The union of a rectangle with the paper, so that a layer always covers the paper.
Box coverPaper(const PsdBounds &b, Size paper) {
    const std::int32_t x = std::min(b.left, 0), y = std::min(b.top, 0);
    return {x, y, std::max(b.right, paper.w) - x, std::max(b.bottom, paper.h) - y};
}

// A layer's rectangle: its bounds joined with the paper. Bounds reaching further than a layer
// may (a side beyond the paper limits) keep only the paper's part, so that no layer larger than
// the program holds is made for them; the rows of its channels outside the paper are dropped.
Box layerRect(const PsdBounds &b, Size paperSize, const Paper &paper) {
    const Box r = coverPaper(b, paperSize);
    const PaperLimits defaults;
    const PaperLimits &limits = paper.limits() != nullptr ? *paper.limits() : defaults;
    if (r.w > limits.maxWidth || r.h > limits.maxHeight)
        return Box::fromSize(paperSize);
    return r;
}

// Copies area's rows from src (row y of area at src + y * stride) into the plane, clipped to
// it. A block that area covers whole takes the rows without being set to its uniform value
// first: the rows of a channel cover most blocks of a layer whole. Such a block of one value
// stays uniform, as compacting would leave it, and never takes memory: the empty and flat
// stretches of a layer cost no pages.
void writeRect(BlkImgChannel &plane, const Box &area, const std::uint8_t *src,
               std::ptrdiff_t stride) {
    if (plane.getKind() == kBlkImgDummyChannelKind || area.w <= 0 || area.h <= 0)
        return;
    const std::int32_t size = plane.blockSize;
    const bool plain = plane.getKind() == kBlkImgChannelKind;
    forEachBlockInRect(plane, area, [&](ImgBlock &block, BlockPoint at, const Box &piece) {
        const bool whole = piece.w == size && piece.h == size;
        const std::uint8_t *from = src + (piece.y - area.y) * stride + (piece.x - area.x);
        if (whole && plain && !block.hasData &&
            BlockImgCore::uniformBytes(from, stride, size, size)) {
            block.value = from[0];
            block.stale = false;
            return true;
        }
        if (!(whole ? plane.allocBlockForOverwrite(block) : plane.allocBlockData(block)) ||
            !block.image)
            throw std::bad_alloc();
        const std::int32_t x = piece.x - at.col * size, y = piece.y - at.row * size;
        // The rows of a whole block of the layers' size go past the caches: a layer's blocks
        // are far more than the caches hold, and fresh ones are not in them.
        constexpr std::int32_t kLayerBlock = 64;
        if (piece.w == kLayerBlock &&
            (reinterpret_cast<std::uintptr_t>(block.image->getPixelPtr(x, y)) & 15) == 0)
            for (std::int32_t r = 0; r < piece.h; ++r, from += stride)
                streamCopy16(block.image->getPixelPtr(x, y + r), from, kLayerBlock);
        else
            for (std::int32_t r = 0; r < piece.h; ++r, from += stride)
                std::memcpy(block.image->getPixelPtr(x, y + r), from, static_cast<size_t>(piece.w));
        return true;
    });
    streamFence();
}

// Writes the delivered rows of a channel into a plane at the request's rectangle.
void writeRows(BlkImgChannel &plane, const PsdChannelData &request) {
    const std::int64_t w = request.width;
    std::int64_t left = request.delivered;
    if (left == w * request.height) {
        writeRect(plane, Box{request.x, request.y, request.width, request.height}, request.data, w);
        return;
    }
    for (std::int32_t y = 0; y < request.height && left > 0; ++y) {
        const auto n = static_cast<std::int32_t>(std::min(w, left));
        plane.writeRow(Point{request.x, request.y + y}, n, request.data + y * w,
                       static_cast<std::uint32_t>(n));
        left -= w;
    }
}

std::string psdLayerName(std::int32_t i, const PsdLayerAttr &attr) {
    if (attr.hasUnicodeName && !attr.unicodeName.empty())
        return attr.unicodeName;
    if (!attr.name.empty())
        return attr.name;
    if (i != 0)
        return attr.layerId != -1 ? formatted("(レイヤ %d)", attr.layerId)
                                  : formatted("(*レイヤ %d)", i);
    return attr.layerId != -1 ? "(背景)" : "(*背景)";
}

// One layer record on its way into the paper: the layer is made on the worker pool and added
// to the paper on the calling thread, in record order; its channels are then read from the
// file, expanded and written into the layer's planes on the worker pool, each channel an item
// of its own when no two of them write one plane (else the layer's channels make one item, in
// their order). Once its last item has ended, the layer is finished on that thread, taking the
// outcomes in channel order: the codes, the layer mask, the reduced images. What the layer has
// to tell is kept and told afterwards in record order, on the calling thread.
struct PsdLayerLoad {
    // A progress line (format with "%s" for the layer's name), or a log line when log is set.
    struct Note {
        const char *format;
        bool log = false;
    };
    std::int32_t index = 0;
    std::string name;
    bool announced = false;           // the record names a layer whose loading is announced
    std::int32_t code = PsdCode::kOk; // the first failed step
    LayerBase *layer = nullptr;       // the layer that takes the channels; null for none
    PsdLayerAttr attr;
    std::vector<PsdChannelData> channels;
    std::vector<std::int32_t> codes; // each channel's read and expansion
    std::vector<Note> notes;

    void failed(std::int32_t c) {
        if (code == PsdCode::kOk)
            code = c;
    }
};

// Merges a layer mask into the alpha plane: alpha x mask / 255 inside the mask, and alpha 0
// outside it when the mask's default colour is 0. A mask some of whose rows the file left
// short is not merged: its missing values are unknown, and zeros would erase the layer there.
bool mergeMask(const PsdChannelData &mask, LayerBase &layer, BlkImgChannel &alpha,
               const PsdLayerAttr &attr) {
    const std::int64_t area = std::int64_t{mask.width} * mask.height;
    if (mask.data == nullptr || mask.delivered < area || mask.paddedRows != 0)
        return false;
    const bool invert = (attr.maskFlags & 0x04) != 0;
    const Box &r = layer.rect();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        const auto n = static_cast<std::uint32_t>(r.w);
        if (alpha.readRow(Point{r.x, y}, r.w, row.data(), n) != n)
            return false;
        const bool inRows = y >= mask.y && y < mask.y + mask.height;
        for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
            std::uint8_t &a = row[static_cast<std::size_t>(x - r.x)];
            if (inRows && x >= mask.x && x < mask.x + mask.width) {
                std::uint8_t m = mask.data[std::int64_t{y - mask.y} * mask.width + (x - mask.x)];
                if (invert)
                    m = static_cast<std::uint8_t>(255 - m);
                a = static_cast<std::uint8_t>(a * m / 255);
            } else if (attr.maskDefaultColor == 0) {
                a = 0;
            }
        }
        alpha.writeRow(Point{r.x, y}, r.w, row.data(), n);
    }
    return true;
}

// Turns an open PSD file into the paper of a load request.
class PsdImporter {
public:
    PsdImporter(PsdFile &psd, PaperFileArgs &args) : psd_(psd), args_(args) {}

    // The code of the last error; loaded is set once the paper was made, after which errors
    // of single layers and masks no longer fail the load.
    std::int32_t loadIntoPaper(bool &loaded);

private:
    // Whether the layers of the file fit in the memory the machine has free.
    bool layersFit(Size paperSize) const;
    std::int32_t loadLayers();
    // Describes the record's layer or folder into desc (load.code: the first failed step;
    // load.name: the name the layer has on the paper); false when the record makes none.
    bool describeLayer(PsdLayerLoad &load, LayerDesc &desc);
    // Adds the described layer or folder on top of the paper, with the layer made for it on
    // the pool when there is one, and takes it for the channels when it is a layer.
    void placeLayer(PsdLayerLoad &load, LayerDesc &desc, std::unique_ptr<LayerBase> made);
    // The planes a pixel channel of the layer writes (bit i: plane i); 0 for other channels.
    std::uint32_t planesOf(const PsdLayerLoad &load, std::size_t c) const;
    // Reads channel c of the layer as stored, expands it and writes a pixel channel into its
    // planes; a layer mask's pixels are kept for finishLayer. Runs on the pool: buffers are
    // the thread's buffers for the stored and the expanded rows, kept from one channel to the
    // next so that their pages are touched once.
    struct Buffers {
        FillBuffer stored, expanded;
    };
    void writeChannel(PsdLayerLoad &load, std::size_t c, Buffers &buffers);
    // Takes the channels' outcomes in their order, merges the layer mask, and compacts the
    // layer and builds its reduced images. Runs on the pool, after the layer's last channel.
    void finishLayer(PsdLayerLoad &load);
    // Gives the layer the preview it was made without and draws the thumbnail from its
    // planes as they are when asked (else the thumbnail keeps the colour it was made with).
    void showLayer(LayerBase &layer, bool thumbnail) const;
    // The work of expanding channel c of the layer, for ordering the pool's items: its
    // stored bytes and the pixels of its rectangle.
    std::int64_t channelWork(const PsdLayerLoad &load, std::size_t c) const;
    // Tells what a finished layer has to tell: its progress lines and log lines, and its
    // failure, whose code goes to first when first is still 0. On the calling thread, in
    // record order.
    void tellLayer(const PsdLayerLoad &load, std::int32_t &first);
    // Expands a channel's stored rows into the planes a band of block rows at a time; false
    // when the channel is not one whose rows go whole into its planes (left as it was).
    static bool writeBands(const PsdFile &psd, PsdChannelData &request,
                           std::span<BlkImgChannel *const> planes, std::int32_t &code);
    // Whether showing the folder as pass-through can give another picture than the file's
    // own blending of it (see below).
    bool passThroughDiffers(const PsdLayerAttr &top, const PsdFolderRange &range);
    std::int32_t loadComposite();
    std::int32_t loadMasks();
    std::int32_t loadMask(std::int32_t k, const std::string &name, bool invert);
    std::int32_t loadGuides(DocViewLoadCallback &view);
    void step() {
        if (args_.progress)
            args_.progress->step();
    }

    PsdFile &psd_;
    PaperFileArgs &args_;
    // One line per layer or mask that did not load whole, naming it, for the warnings.
    std::string failedLayers_;
    std::string failedMasks_;
    bool selectionLoaded_ = false;
    // A folder that pass-through, as every folder here is shown, can show otherwise than the
    // file blends it.
    bool shownPassThrough_ = false;
    // How many records below each index blend other than normally (passThroughDiffers).
    std::vector<std::int32_t> otherBlendsBelow_;
};

std::int32_t PsdImporter::loadIntoPaper(bool &loaded) {
    loaded = false;
    constexpr std::uint32_t need = PsdFlag::kHeader | PsdFlag::kSections;
    if ((psd_.flags & need) != need)
        return PsdCode::kNotOpen;
    PsdInfo info;
    psd_.getInfo(info);
    const bool eightBit = (info.typeCode == 0 || info.typeCode == 1) && psd_.depth == 8;
    const bool bitmap = info.typeCode == 3 && psd_.depth == 1;
    if (!eightBit && !bitmap)
        return PsdCode::kBadMode;
    Paper &paper = *args_.paper;
    // A file larger than a paper may be cannot become one.
    if (const PaperLimits *limits = paper.limits();
        limits && (info.width > static_cast<std::uint32_t>(limits->maxWidth) ||
                   info.height > static_cast<std::uint32_t>(limits->maxHeight)))
        return PsdCode::kPaperSetup;
    const Size paperSize{static_cast<std::int32_t>(info.width),
                         static_cast<std::int32_t>(info.height)};
    if (!layersFit(paperSize))
        return PsdCode::kNoMemory;
    const std::int32_t extra = info.channelCount - info.colorChannels - info.mergedAlpha;
    if (args_.progress)
        args_.progress->setTotal(std::max(info.layerCount, 1) + std::max(extra, 0));
    paper.setPaperColor(0xFFFFFF);
    paper.layers().setPaperColor(0xFFFFFF);
    if (!paper.setupForLoad(paperSize, info.hDpi))
        return PsdCode::kPaperSetup;
    loaded = true;
    std::int32_t code = PsdCode::kOk;
    if (info.layerCount > 0 && (psd_.flags & PsdFlag::kLayers)) {
        code = loadLayers();
    } else {
        code = loadComposite();
        step();
    }
    std::string warning;
    if (code != PsdCode::kOk)
        warning =
            formatted("レイヤ読み込み中にエラーがありました. (err=%d)\n", code) + failedLayers_;
    if (shownPassThrough_)
        warning += kPassThroughNote;
    if (!warning.empty())
        threadSink().warning(warning);
    LayerList &layers = paper.layers();
    if (layers.count() >= 2)
        paper.removeLayer(0, nullptr);
    if (info.targetLayer >= 0) {
        const std::int32_t index = psdRowToLayerIndex(info.targetLayer, layers);
        if (index >= 0 && index < layers.count())
            paper.setCurrentLayer(index, false);
    }
    layers.setNameCounters(info.layerIdSeed >= 1 ? info.layerIdSeed - 1 : info.layerCount,
                           layers.folderCounter());
    paper.recomposeLazily();
    if (extra > 0) {
        if (const std::int32_t maskCode = loadMasks()) {
            code = maskCode;
            threadSink().warning(
                formatted("マスク読み込み中にエラーがありました. (err=%d)\n", maskCode) +
                failedMasks_);
        }
    }
    if (args_.viewState) {
        args_.viewState->setSelectionShown(true);
        if (loadGuides(*args_.viewState) > 0)
            args_.viewState->applyGuides();
    }
    paper.masks().setNameCounter(paper.masks().count());
    return code;
}

// Each layer holds the records of its blocks over its whole rectangle, which covers the paper,
// however few pixels it has: a file of many layers on a large paper can ask for more memory than
// the machine has before one pixel is read, and the system then ends the program (or another)
// rather than failing an allocation. Such a file is refused before anything is made for it. A
// quarter of the free memory is left for the layers' pixels and the rest of the machine.
bool PsdImporter::layersFit(Size paperSize) const {
    MemoryStatus status;
    if (!queryMemoryStatus(status) || status.availPhys == 0)
        return true;
    // The composite, and the previews that the thumbnails are drawn from side by side.
    std::uint64_t need = std::uint64_t(paperSize.w) * std::uint64_t(paperSize.h) * 4 +
                         WorkerPool::instance().threadCount() * LayerBase::previewBytes();
    for (const PsdLayerRec &record : psd_.layers)
        need += LayerBase::bytesBeforePixels(layerRect(record.bounds, paperSize, *args_.paper));
    return need <= status.availPhys / 4 * 3;
}

// Every record is loaded; the first failure's code is the result and each failed layer is
// named in the warning, so no missing or partial layer passes for the file's content. The
// layers are made first; then one call on the pool expands every layer's channels, the
// largest first so that no long item starts last, and the thread that ends a layer's last
// channel finishes that layer at once: no thread waits for a batch of layers to end. Whenever
// the calling thread ends an item, it tells what the layers finished so far, in record order,
// have to tell. A thread holds the stored rows of one channel at a time.
std::int32_t PsdImporter::loadLayers() {
    WorkerPool &pool = WorkerPool::instance();
    const auto count = static_cast<std::size_t>(std::max(psd_.layerCount, 0));
    std::vector<PsdLayerLoad> loads(count);
    std::vector<LayerDesc> descs(count);
    std::vector<std::size_t> layered; // the records that make a layer, not a folder
    std::vector<char> placed(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        PsdLayerLoad &load = loads[k];
        load.index = static_cast<std::int32_t>(k);
        load.name = formatted("(*レイヤ %d)", load.index);
        placed[k] = describeLayer(load, descs[k]);
        if (placed[k] && (descs[k].flags & LayerDesc::kFolder) == 0)
            layered.push_back(k);
    }
    // The layers' storage is made side by side (fresh memory for each, most of the time of
    // making one) and added to the paper in record order.
    LayerList &layers = args_.paper->layers();
    std::vector<std::unique_ptr<LayerBase>> made(count);
    pool.run(layered.size(), 1, [&](std::size_t i) {
        made[layered[i]] = layers.makeLayerFromDesc(descs[layered[i]]);
    });
    for (std::size_t k = 0; k < count; ++k)
        if (placed[k])
            placeLayer(loads[k], descs[k], std::move(made[k]));
    made.clear();
    // Items of (layer, first channel, end of its channels) with the work they stand for: the
    // stored bytes to read and expand and the pixels to write.
    struct Item {
        std::size_t load, first, end;
        std::int64_t work;
    };
    std::vector<Item> items;
    // Per layer: its items not yet ended, and whether it is finished.
    std::unique_ptr<std::atomic<std::size_t>[]> left(new std::atomic<std::size_t>[count]);
    std::unique_ptr<std::atomic<bool>[]> finished(new std::atomic<bool>[count]);
    for (std::size_t k = 0; k < count; ++k) {
        PsdLayerLoad &load = loads[k];
        const std::size_t before = items.size();
        if (load.layer != nullptr) {
            const auto n = static_cast<std::size_t>(std::max(load.attr.channelCount, 0));
            load.channels.resize(n);
            load.codes.assign(n, PsdCode::kOk);
            std::uint32_t seen = 0;
            bool apart = true;
            for (std::size_t c = 0; c < n && apart; ++c) {
                const std::uint32_t planes = planesOf(load, c);
                apart = (seen & planes) == 0;
                seen |= planes;
            }
            for (std::size_t c = 0; c < n; ++c) {
                if (!apart && c != 0) {
                    items.back().end = c + 1;
                    items.back().work += channelWork(load, c);
                } else {
                    items.push_back({k, c, c + 1, channelWork(load, c)});
                }
            }
        }
        // A layer without channels is finished now (it fails for having none written).
        if (items.size() == before)
            finishLayer(load);
        left[k].store(items.size() - before, std::memory_order_relaxed);
        finished[k].store(items.size() == before, std::memory_order_relaxed);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.work > b.work; });
    std::int32_t first = PsdCode::kOk;
    std::size_t told = 0;
    const auto tell = [&] {
        for (; told < count && finished[told].load(std::memory_order_acquire); ++told)
            tellLayer(loads[told], first);
    };
    std::vector<Buffers> buffers(pool.threadsFor(items.size(), 1));
    pool.run(items.size(), 1, [&](std::size_t i) {
        const Item &item = items[i];
        PsdLayerLoad &load = loads[item.load];
        for (std::size_t c = item.first; c < item.end; ++c)
            writeChannel(load, c, buffers[WorkerPool::threadSlot()]);
        if (left[item.load].fetch_sub(1, std::memory_order_acq_rel) == 1) {
            finishLayer(load);
            finished[item.load].store(true, std::memory_order_release);
        }
        if (WorkerPool::threadSlot() == 0)
            tell();
    });
    tell();
    return first;
}

std::int64_t PsdImporter::channelWork(const PsdLayerLoad &load, std::size_t c) const {
    const auto index = static_cast<std::size_t>(load.index);
    if (index >= psd_.layers.size() || c >= psd_.layers[index].channels.size())
        return 0;
    const PsdLayerRec &record = psd_.layers[index];
    const PsdChannelRec &channel = record.channels[c];
    const PsdBounds &area = channel.id == -2 ? record.maskBounds : record.bounds;
    return std::int64_t{std::max(channel.storedLength, 0)} +
           std::max<std::int64_t>(area.width(), 0) * std::max<std::int64_t>(area.height(), 0);
}

void PsdImporter::tellLayer(const PsdLayerLoad &load, std::int32_t &first) {
    if (load.announced)
        announceProgress(args_.progress, "%s を読み込んでいます...", load.name);
    for (const PsdLayerLoad::Note &note : load.notes) {
        if (note.log)
            logInfo(std::string(note.format) + load.name + ")\n");
        else
            announceProgress(args_.progress, note.format, load.name);
    }
    if (load.code != PsdCode::kOk) {
        if (first == PsdCode::kOk)
            first = load.code;
        failedLayers_ += "レイヤ(" + load.name + ")の読み込みに失敗しました. " +
                         formatted("(err=%d)\n", load.code);
    }
    step();
}

bool PsdImporter::describeLayer(PsdLayerLoad &load, LayerDesc &desc) {
    const std::int32_t i = load.index;
    PsdLayerAttr &attr = load.attr;
    if (const std::int32_t code = psd_.getLayerAttr(i, attr)) {
        load.code = code;
        return false;
    }
    Paper &paper = *args_.paper;
    const auto describe = [&](const PsdLayerAttr &a, std::int32_t index, LayerDesc &d) {
        // A key the program does not know reads as the normal mode.
        d.blendMode = static_cast<std::uint8_t>(a.blendMode < 0 ? 0 : a.blendMode);
        d.opacity = a.opacity;
        d.flags = 0;
        const bool hidden = (a.layerFlags & PsdLayerFlag::kHidden) ||
                            ((a.layerFlags & PsdLayerFlag::kBit4Valid) &&
                             (a.layerFlags & PsdLayerFlag::kPixelsIrrelevant)) ||
                            a.hasEffects || a.isAdjustment;
        d.flags |= hidden ? 0 : LayerDesc::kVisible;
        d.flags |= (a.layerFlags & PsdLayerFlag::kAlphaProtect) ? LayerDesc::kAlphaProtect : 0;
        d.flags |= a.clipping ? LayerDesc::kClipping : 0;
        d.color = neutralOf(d.blendMode);
        d.name = psdLayerName(index, a);
    };
    desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
    desc.rect = layerRect(attr.bounds, paper.size(), paper);
    // A layer's preview is made once its channels are in (finishLayer), not first reduced from
    // its empty image.
    desc.imageFollows = true;
    describe(attr, i, desc);
    if (attr.dividerKind == 1 || attr.dividerKind == 2)
        return false; // the folder was made at its divider
    PsdFolderRange range;
    if (attr.dividerKind == 0) {
        PsdLayerAttr top;
        if (psd_.findFolder(i, range) && range.dividerIndex == i &&
            psd_.getLayerAttr(range.folderIndex, top) == PsdCode::kOk) {
            describe(top, range.folderIndex, desc);
            desc.flags |= LayerDesc::kFolder | (top.dividerKind == 2 ? LayerDesc::kCollapsed : 0);
            shownPassThrough_ = shownPassThrough_ || passThroughDiffers(top, range);
            // A folder's visibility is only its hidden flag.
            desc.flags = (desc.flags & ~LayerDesc::kVisible) |
                         ((top.layerFlags & PsdLayerFlag::kHidden) ? 0 : LayerDesc::kVisible);
            desc.depth = static_cast<std::uint16_t>(range.depth);
            desc.rect = Box{0, 0, paper.size().w, paper.size().h};
        }
    } else if (psd_.findEnclosingFolder(i, range)) {
        desc.depth = static_cast<std::uint16_t>(range.depth + 1);
    }
    load.name = desc.name;
    load.announced = true;
    return true;
}

bool PsdImporter::passThroughDiffers(const PsdLayerAttr &top, const PsdFolderRange &range) {
    // The divider block's key, when it has one, says how the file blends the folder.
    const std::array<char, 4> &key =
        top.sectionBlendKey[0] != 0 ? top.sectionBlendKey : top.blendKey;
    if (std::memcmp(key.data(), "pass", 4) == 0)
        return top.opacity < 255;
    if (std::memcmp(key.data(), "norm", 4) != 0 || top.opacity < 255)
        return true;
    // A normal folder at full opacity lays its contents over what lies under it as their own
    // normal blending would: the same picture, unless a layer inside (at any depth) blends in
    // another mode or adjusts what lies under it, which then meets everything under the
    // folder. Counted once for all folders, so that deep nesting costs no more.
    if (otherBlendsBelow_.empty()) {
        otherBlendsBelow_.assign(static_cast<std::size_t>(psd_.layerCount) + 1, 0);
        for (std::int32_t j = 0; j < psd_.layerCount; ++j) {
            PsdLayerAttr inner;
            const bool other =
                psd_.getLayerAttr(j, inner) != PsdCode::kOk ||
                (inner.dividerKind < 0 &&
                 (inner.isAdjustment || std::memcmp(inner.blendKey.data(), "norm", 4) != 0));
            otherBlendsBelow_[static_cast<std::size_t>(j) + 1] =
                otherBlendsBelow_[static_cast<std::size_t>(j)] + (other ? 1 : 0);
        }
    }
    return otherBlendsBelow_[static_cast<std::size_t>(range.folderIndex)] !=
           otherBlendsBelow_[static_cast<std::size_t>(range.dividerIndex) + 1];
}

void PsdImporter::placeLayer(PsdLayerLoad &load, LayerDesc &desc, std::unique_ptr<LayerBase> made) {
    Paper &paper = *args_.paper;
    LayerList &layers = paper.layers();
    // On top of the layers placed before it.
    desc.index = static_cast<std::uint16_t>(layers.count() - 1);
    const std::int32_t position = layers.addLayerFromDesc(desc, std::move(made));
    if (position < 0) {
        load.code = PsdCode::kLayerCreate;
        return;
    }
    paper.setCurrentLayer(position, false);
    LayerBase &layer = *layers.at(position);
    if ((desc.flags & LayerDesc::kFolder) != 0) {
        // A folder is made with its opacity and visibility; the folder record's blend mode,
        // clipping and alpha protection are its own as well.
        LayerAttrs &a = layer.attrs();
        a.blendMode = desc.blendMode;
        a.clipping = (desc.flags & LayerDesc::kClipping) != 0 ? 1 : 0;
        a.alphaProtect = (desc.flags & LayerDesc::kAlphaProtect) != 0 ? 1 : 0;
        return;
    }
    BlkPlanes *planes = layer.image();
    if (planes == nullptr || planes->planeCount < 4) {
        load.code = PsdCode::kLayerCreate;
        return;
    }
    load.layer = &layer;
}

namespace {

// The blocks of planes under a rectangle as they were, when every one of them was uniform (a
// layer just made): putting them back undoes whatever was written there since.
class UniformBlocks {
public:
    // False, holding nothing, when a block under the rectangle holds pixels.
    bool take(std::span<BlkImgChannel *const> planes, const Box &rect) {
        bool uniform = true;
        for (BlkImgChannel *plane : planes)
            forEachBlockInRect(*plane, rect, [&](ImgBlock &block, BlockPoint, const Box &) {
                uniform = uniform && !block.hasData;
                blocks_.push_back({plane, &block, block.value, block.stale});
                return uniform;
            });
        if (!uniform)
            blocks_.clear();
        return uniform;
    }
    void restore() {
        for (const Kept &kept : blocks_) {
            kept.plane->freeBlockData(*kept.block);
            kept.block->value = kept.value;
            kept.block->stale = kept.stale;
        }
    }

private:
    struct Kept {
        BlkImgChannel *plane;
        ImgBlock *block;
        std::uint32_t value;
        bool stale;
    };
    std::vector<Kept> blocks_;
};

} // namespace

bool PsdImporter::writeBands(const PsdFile &psd, PsdChannelData &request,
                             std::span<BlkImgChannel *const> planes, std::int32_t &code) {
    if (!request.storedRows || psd.depth != 8 || planes.empty())
        return false;
    const BlkImgChannel &first = *planes.front();
    const std::int32_t size = first.blockSize;
    // Bands end on the planes' block rows, so that every block inside the channel's rectangle
    // is written whole by one band and is never first set to its uniform value.
    const std::int32_t firstRows = size - (request.y - first.blockOf(request.y) * size);
    // A damaged channel leaves its planes as they were. Over blocks that are all uniform (a
    // layer just made) the bands go in as they are expanded and are undone when a damaged row
    // turns up; over others every row is checked before the first band.
    UniformBlocks before;
    const bool undoable =
        before.take(planes, Box{request.x, request.y, request.width, request.height});
    code = psd.expandStoredRowBands(
        request, firstRows, size,
        [&](const std::uint8_t *rows, std::int32_t top, std::int32_t count) {
            const Box area{request.x, request.y + top, request.width, count};
            for (BlkImgChannel *plane : planes)
                writeRect(*plane, area, rows, request.width);
        },
        !undoable);
    if (code != PsdCode::kOk && undoable)
        before.restore();
    return true;
}

// Pixel channels by id + 1: the alpha, red, green and blue planes.
constexpr std::int32_t kPlaneOfChannel[4] = {3, 2, 1, 0};

std::uint32_t PsdImporter::planesOf(const PsdLayerLoad &load, std::size_t c) const {
    const auto index = static_cast<std::size_t>(load.index);
    if (index >= psd_.layers.size() || c >= psd_.layers[index].channels.size())
        return 0;
    const PsdLayerRec &record = psd_.layers[index];
    const std::int32_t id = record.channels[c].id;
    if (id < -1 || id > 2)
        return 0;
    // A grey file's one colour channel goes into the three colour planes.
    return psd_.colorMode == 1 && id == 0 ? 0x7u : 1u << kPlaneOfChannel[id + 1];
}

void PsdImporter::writeChannel(PsdLayerLoad &load, std::size_t c, Buffers &buffers) {
    BlkPlanes *planes = load.layer->image();
    const std::uint32_t chosen = planesOf(load, c);
    BlkImgChannel *targets[4];
    std::size_t count = 0;
    for (std::int32_t p = 0; p < 4; ++p)
        if (chosen & (1u << p))
            targets[count++] = planes->plane(p);
    const std::span<BlkImgChannel *const> into(targets, count);
    const bool pixels = count != 0;
    PsdChannelData &request = load.channels[c];
    request.layerIndex = load.index;
    request.channelIndex = static_cast<std::int32_t>(c);
    request.stored.swap(buffers.stored);
    request.expanded.swap(buffers.expanded);
    std::int32_t code = psd_.readLayerChannelStored(request);
    // The pixel channels of an 8-bit file go into their planes a band at a time; the
    // others (a layer mask, a bitmap's rows) are expanded whole first.
    bool banded = false;
    if (code == PsdCode::kOk && pixels)
        banded = writeBands(psd_, request, into, code);
    if (code == PsdCode::kOk && !banded)
        code = psd_.expandStoredRows(request);
    if (code == PsdCode::kOk && !banded)
        for (BlkImgChannel *plane : into)
            writeRows(*plane, request);
    // The expanded pixels are in the planes now; a mask's wait for finishLayer.
    if (pixels || code != PsdCode::kOk) {
        request.owned.reset();
        request.data = nullptr;
    }
    request.stored.swap(buffers.stored);
    request.expanded.swap(buffers.expanded);
    load.codes[c] = code;
}

void PsdImporter::finishLayer(PsdLayerLoad &load) {
    if (load.layer == nullptr)
        return;
    LayerBase &layer = *load.layer;
    BlkPlanes *planes = layer.image();
    const PsdLayerAttr &attr = load.attr;
    // The first channel that fails decides the code: a later one that loads does not hide it.
    bool written = false, alphaWritten = false;
    for (std::size_t c = 0; c < load.channels.size(); ++c) {
        PsdChannelData &request = load.channels[c];
        if (load.codes[c] != PsdCode::kOk) {
            load.failed(load.codes[c]);
            continue;
        }
        switch (request.channelId) {
        case 0:
        case 1:
        case 2:
        case -1:
            written = true;
            alphaWritten |= request.channelId == -1;
            break;
        case -2:
            if (std::int64_t{request.width} * request.height < 1)
                load.notes.push_back({"PSD: 空のレイヤマスクです (", true});
            else if (!alphaWritten)
                load.notes.push_back({"レイヤマスクは結合できませんでした (%s)\n"});
            else if (attr.maskFlags & 0x02)
                break;
            else if (mergeMask(request, layer, *planes->plane(3), attr))
                load.notes.push_back({"レイヤマスクを結合しました (%s)\n"});
            else
                load.notes.push_back({"レイヤマスクを無視しました (%s)\n"});
            break;
        default:
            load.failed(PsdCode::kChannelIndex);
            break;
        }
        request.owned.reset();
        request.data = nullptr;
    }
    if (!written) {
        load.failed(PsdCode::kNoChannelWritten);
        showLayer(layer, false);
        return;
    }
    // The record's bounds on the layer, which keeps only the paper's part of bounds too large.
    Box bounds{attr.bounds.left, attr.bounds.top, static_cast<std::int32_t>(attr.bounds.width()),
               static_cast<std::int32_t>(attr.bounds.height())};
    const bool inside = intersectBox(bounds, layer.rect());
    if (!alphaWritten && inside)
        planes->plane(3)->fillBox(bounds, 255, 1);
    layer.compact();
    showLayer(layer, inside);
}

void PsdImporter::showLayer(LayerBase &layer, bool thumbnail) const {
    if (thumbnail) {
        layer.thumbnailFromImage(args_.paper->size());
        return;
    }
    layer.updatePreview(args_.paper->size());
    layer.resetPreview(layer.color() & 0x00FFFFFF);
}

std::int32_t PsdImporter::loadComposite() {
    announceProgress(args_.progress, "画像を読み込んでいます...", {});
    Paper &paper = *args_.paper;
    LayerList &layers = paper.layers();
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(layers.count() - 1);
    desc.rect = {0, 0, static_cast<std::int32_t>(psd_.width),
                 static_cast<std::int32_t>(psd_.height)};
    desc.color = neutralOf(0);
    desc.name = "[背景]";
    const std::int32_t position = layers.addLayerFromDesc(desc);
    if (position < 0)
        return PsdCode::kLayerCreate;
    paper.setCurrentLayer(position, false);
    LayerBase &layer = *layers.at(position);
    BlkPlanes *planes = layer.image();
    if (planes == nullptr || planes->planeCount < 4)
        return PsdCode::kLayerCreate;
    std::int32_t code = PsdCode::kOk;
    bool read = false;
    const auto w = static_cast<std::int32_t>(psd_.width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    for (std::int32_t k = 0; k < 3 && k < psd_.colorChannels; ++k) {
        PsdChannelData request;
        request.channelIndex = k;
        code = psd_.readImageChannel(request);
        if (code != PsdCode::kOk)
            continue;
        read = true;
        if (psd_.colorMode == 3) {
            writeRows(*planes->plane(2 - k), request);
        } else if (psd_.colorMode == 1) {
            for (std::int32_t g = 0; g < 3; ++g)
                writeRows(*planes->plane(g), request);
        } else if (psd_.colorMode == 0) {
            const std::int32_t rowBytes = (w + 7) / 8;
            for (std::int32_t y = 0; y < request.height; ++y) {
                if (std::int64_t{y + 1} * rowBytes > request.delivered)
                    break;
                const std::uint8_t *bits = request.data + std::int64_t{y} * rowBytes;
                for (std::int32_t x = 0; x < w; ++x)
                    row[static_cast<std::size_t>(x)] = (bits[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
                for (std::int32_t g = 0; g < 3; ++g)
                    planes->plane(g)->writeRow(Point{0, y}, w, row.data(),
                                               static_cast<std::uint32_t>(w));
            }
        } else {
            code = PsdCode::kBadMode;
        }
    }
    if (!read)
        return PsdCode::kNoChannelWritten;
    planes->plane(3)->fillBox(layer.rect(), 255, 1);
    layer.compact();
    layer.updateThumbnail(layer.rect());
    return code;
}

std::int32_t PsdImporter::loadMasks() {
    std::vector<std::uint8_t> names, display;
    const auto resource = [&](std::uint32_t id, std::vector<std::uint8_t> &out) {
        const std::int64_t length = psd_.getResourceData(id, nullptr, 0);
        out.assign(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), 0);
        if (!out.empty() &&
            psd_.getResourceData(id, out.data(), static_cast<std::uint32_t>(out.size())) <= 0)
            out.clear();
    };
    resource(1006, names);
    resource(1007, display);
    std::size_t at = 0;
    std::int32_t n = 1;
    // The first failure is the result, as for layers; 19 when no mask was made at all.
    std::int32_t first = PsdCode::kOk;
    bool made = false;
    const bool merged = (psd_.flags & PsdFlag::kMergedAlpha) != 0;
    for (std::int32_t k = psd_.colorChannels; k < psd_.channelCount; ++k) {
        std::string name;
        if (at < names.size()) {
            const std::size_t length = std::min<std::size_t>(names[at], names.size() - at - 1);
            name = cp932ToUtf8(
                std::string_view(reinterpret_cast<const char *>(names.data()) + at + 1, length));
            at += 1 + length;
            if (name.empty())
                name = formatted("(マスク %d)", n);
        } else {
            name = formatted("[マスク %d]", n);
        }
        const std::size_t entry = static_cast<std::size_t>(k - psd_.colorChannels) * 14;
        if (merged && k == psd_.colorChannels)
            continue;
        const bool invert = entry + 14 <= display.size() && display[entry + 12] == 0;
        if (const std::int32_t code = loadMask(k, name, invert)) {
            if (first == PsdCode::kOk)
                first = code;
            failedMasks_ +=
                "マスク(" + name + ")の読み込みに失敗しました. " + formatted("(err=%d)\n", code);
        } else {
            made = true;
        }
        ++n;
        step();
    }
    return first != PsdCode::kOk ? first : made ? PsdCode::kOk : PsdCode::kNoChannelWritten;
}

std::int32_t PsdImporter::loadMask(std::int32_t k, const std::string &name, bool invert) {
    announceProgress(args_.progress, "%s を読み込んでいます...", name);
    PsdChannelData request;
    request.channelIndex = k;
    if (const std::int32_t code = psd_.readImageChannel(request))
        return code;
    Paper &paper = *args_.paper;
    MaskList &masks = paper.masks();
    const Box rect =
        coverPaper({request.x, request.y, request.x + request.width, request.y + request.height},
                   paper.size());
    // The channel a save wrote the selection into is the selection again (the first such
    // channel: any other of that name is a mask like the rest).
    const bool selection = name == kPsdSelectionChannelName && !selectionLoaded_;
    Mask *mask = nullptr;
    if (selection) {
        std::unique_ptr<Mask> made = masks.newMask(0, &rect);
        mask = made.get();
        if (mask == nullptr || !mask->hasImage() || !mask->fill(0) ||
            !masks.replaceAt(0, std::move(made), nullptr))
            return PsdCode::kMaskCreate;
        mask->setName(MaskList::kSelectionName);
        selectionLoaded_ = true;
    } else {
        const std::int32_t index = masks.addMask(masks.count() - 1, &rect);
        mask = index >= 0 ? masks.at(index) : nullptr;
        if (mask != nullptr)
            mask->setName(name);
    }
    if (mask == nullptr || !mask->hasImage() || mask->plane() == nullptr)
        return PsdCode::kMaskCreate;
    writeRows(*mask->plane(), request);
    if (invert)
        mask->xorRect(rect, 255);
    mask->compact();
    mask->updateThumbnail(rect);
    return PsdCode::kOk;
}

std::int32_t PsdImporter::loadGuides(DocViewLoadCallback &view) {
    const PsdResource *r = psd_.findResource(1032);
    if (r == nullptr || r->length <= 16)
        return 0;
    if ((r->length - 16) % 5 != 0)
        return -1;
    std::vector<std::uint8_t> data(r->length);
    if (psd_.getResourceData(1032, data.data(), r->length) <= 0)
        return -1;
    if (getBE32(data.data()) != 1 || getBE32(data.data() + 4) != 576 ||
        getBE32(data.data() + 8) != 576)
        return -1;
    // The count is bounded by the entries the resource holds.
    const std::uint32_t count =
        std::min<std::uint32_t>(getBE32(data.data() + 12), (r->length - 16) / 5);
    if (count == 0)
        return 0;
    GuideHeader header;
    header.count = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 0xFFFF));
    header.lineSize = GuideHeader::kLineSize;
    header.flags = 1;
    if (!view.setGuideHeader(header))
        return -1;
    std::int32_t stored = 0;
    for (std::uint32_t i = 0; i < header.count; ++i) {
        const std::uint8_t *entry = data.data() + 16 + 5 * i;
        const auto position = static_cast<float>(getBEI32(entry) / 32);
        const GuideLine line =
            entry[4] == 1 ? GuideLine{0, position, 100, 0} : GuideLine{position, 0, 0, 100};
        if (view.setGuide(static_cast<std::int32_t>(i), line))
            ++stored;
    }
    return stored;
}

} // namespace

bool loadPsd(const std::string &path, PaperFileArgs &args, std::int32_t &code) {
    code = 1;
    args.flags &= 0xF;
    if (!(args.flags & PaperContent::kLayers) || args.paper == nullptr) {
        code = PsdCode::kBadArgument;
        return false;
    }
    PsdFile psd;
    code = psd.openFile(path);
    if (code == PsdCode::kOk)
        code = psd.readSections();
    if (code == PsdCode::kOk)
        code = psd.readResources();
    if (code == PsdCode::kOk) {
        psd.readResourceValues();
        code = psd.readLayerInfo();
    }
    if (code == PsdCode::kOk) {
        psd.buildFolders();
        code = psd.readImageData();
    }
    if (code != PsdCode::kOk)
        return false;
    PsdImporter importer(psd, args);
    bool loaded = false;
    code = importer.loadIntoPaper(loaded);
    return loaded;
}

bool loadPsdSafe(const std::string &path, PaperFileArgs &args, std::int32_t &code) noexcept {
    return runPsdGuarded(code, [&] { return loadPsd(path, args, code); });
}

std::string psdLoadMessage(std::int32_t code, std::int32_t kind) {
    switch (kind) {
    case 0:
        return "メモリ不足により失敗しました！\n";
    case 1:
    case 6:
    case 7:
        return formatted("PSD の読み込みに失敗しました! (err=%d)\n", code);
    case 2:
        return "読み込み中に予期しない例外が発生しました！\n";
    case 8:
    case 9:
        return "未対応のデータ形式です！\n";
    default:
        return "読み込み中に例外が発生しました！\n";
    }
}

std::string psdLoadFailureText(std::int32_t code) {
    if (code >= 2 && code <= 11)
        return psdLoadMessage(code, code - 2);
    return formatted("PSD の読み込みに失敗しました! (err=%d)\n", code);
}

bool getPsdType(const std::string &path, PsdInfo &info) noexcept {
    std::int32_t code = 0;
    return runPsdGuarded(code, [&] {
        PsdFile psd;
        // The summary lies in the header, the resources and the layer count; the layer records
        // can be most of the file.
        if (const std::int32_t failed = psd.openSummary(path))
            logInfo(formatted("getPsdType: failed to open psd file. (err=%d)\n", failed));
        if (psd.getInfo(info))
            return true;
        logInfo(formatted("getPsdType: failed to get file info. (err=%d)\n", psd.lastError));
        return false;
    });
}

bool getPsdType(const std::string &path, ImageFileInfo &info) noexcept {
    PsdInfo summary;
    if (!getPsdType(path, summary))
        return false;
    info.bitsPerPixel = summary.bitsPerPixel;
    info.colorCount = 0;
    info.width = static_cast<std::int32_t>(summary.width);
    info.height = static_cast<std::int32_t>(summary.height);
    info.xDpi = summary.hDpi;
    info.yDpi = summary.vDpi;
    return true;
}

bool getPsdThumbnail(const std::string &path, BMP &image, ImageFileInfo &info,
                     std::int32_t &code) noexcept {
    if (!getPsdType(path, info))
        return false;
    return runPsdGuarded(code, [&] {
        PsdFile psd;
        code = psd.openSummary(path);
        if (code == PsdCode::kOk)
            code = psd.readThumbnail(image);
        if (code != PsdCode::kOk)
            logInfo(formatted("getPsdType: failed to get thumbnail. (err=%d)\n", code));
        return code == PsdCode::kOk;
    });
}

bool getPsdImage(const std::string &path, BMPIF &image, ImageFileInfo &info,
                 std::int32_t &code) noexcept {
    if (!getPsdType(path, info))
        return false;
    return runPsdGuarded(code, [&] {
        PsdFile psd;
        code = psd.open(path);
        if (code == PsdCode::kOk)
            code = psd.readComposite(image);
        if (code != PsdCode::kOk)
            logInfo(formatted("getPsdImage: failed to load image. (err=%d)\n", code));
        return code == PsdCode::kOk;
    });
}

} // namespace morvane
