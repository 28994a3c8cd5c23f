#include "core/base/appException.h"
#include "core/base/planeTransfers.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerMemorySize.h"
#include "core/cmd/paperQueries.h"
#include "core/cmd/paperUtil.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskOutline.h"
#include "platform/memoryShortage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace morvane {

namespace {

std::int32_t &asInt(void *p) {
    return *static_cast<std::int32_t *>(p);
}
Box &asBox(void *p) {
    return *static_cast<Box *>(p);
}

} // namespace

bool CmdMngr::query(std::int32_t code, void *in, void *out) {
    LayerList &layers = paper_->layers();
    const auto layerAt = [&](void *p) -> LayerBase * { return p ? layers.at(asInt(p)) : nullptr; };
    const auto maskAt = [&](void *p) -> Mask * {
        return p ? paper_->masks().at(asInt(p)) : nullptr;
    };
    switch (code) {
    case 0:
        if (!in)
            return false;
        asInt(in) = static_cast<std::int32_t>(paper_->paperColor());
        return true;
    case 1:
        if (!in)
            return false;
        asInt(in) = strokes_->lastDabCount();
        return true;
    case 2: {
        if (!in || !out)
            return false;
        std::int32_t layer = -1;
        asInt(in) = strokes_->bleedPossible(layer) ? 1 : 0;
        asInt(out) = layer;
        return asInt(in) != 0;
    }
    case 4:
        if (!in)
            return false;
        asInt(in) = static_cast<std::int32_t>(penTexture_.randomSeed());
        return true;
    case 5:
        if (!in)
            return false;
        asInt(in) = static_cast<std::int32_t>(strokes_->engine().span().randomState());
        return true;
    case 3: {
        auto *q = static_cast<MaskedAreaQuery *>(in);
        return q && q->target &&
               paper_->extractMaskedImage(q->layer, q->mask, *q->target, q->limit);
    }
    case 8: {
        const LayerBase *layer = layerAt(in);
        if (!layer || !out)
            return false;
        asBox(out) = layer->rect();
        return true;
    }
    case 9:
    case 11: {
        const Mask *mask = maskAt(in);
        if (!mask || !out || (code == 11 && !mask->image()))
            return false;
        asBox(out) = mask->rect();
        return true;
    }
    case 10:
        return in && out && layerImageRectAt(*paper_, asInt(in), asBox(out));
    case 12: {
        Mask *mask = maskAt(in);
        if (!mask || !mask->image() || !out)
            return false;
        *static_cast<BlkPlaneA8 **>(out) = mask->image();
        return true;
    }
    case 13: {
        auto *q = static_cast<LayerAtPointQuery *>(in);
        if (!q)
            return false;
        q->result = layerAtPoint(*paper_, q->point);
        return true;
    }
    case 16: {
        auto *visible = static_cast<VisibleCount *>(in);
        if (!visible)
            return false;
        std::int32_t first = -1;
        std::int32_t n = countVisible(*paper_, 0, layers.count(), first);
        const LayerBase *head = layers.at(first);
        if (out && head && !head->isFolder() && head->attrs().blendMode != 0)
            n = 0;
        visible->count = static_cast<std::uint16_t>(n);
        visible->index = static_cast<std::uint16_t>(std::max(first, 0));
        return true;
    }
    case 17: {
        auto *copy = static_cast<LayerRectCopy *>(in);
        LayerBase *layer = copy ? layers.at(copy->layer) : nullptr;
        if (!layer)
            return false;
        copy->image = layer->copyFlattened(copy->at, copy->rect);
        return copy->image != nullptr;
    }
    case 24: {
        auto *visible = static_cast<VisibleCount *>(out);
        if (!in || !visible)
            return false;
        std::int32_t first = -1;
        const std::int32_t n = countVisibleInFolder(*paper_, asInt(in), first);
        visible->count = static_cast<std::uint16_t>(n);
        visible->index = static_cast<std::uint16_t>(std::max(first, 0));
        return true;
    }
    case 18: {
        if (!in || !out)
            return false;
        const std::int32_t n =
            layers.saveVisibility(*static_cast<std::vector<std::uint8_t> *>(out));
        asInt(in) = n;
        return n > 0;
    }
    case 19: {
        const LayerBase *layer = layerAt(in);
        if (!layer || !out)
            return false;
        auto *state = static_cast<ClipState *>(out);
        state->clipped = layer->clipped() ? 1 : 0;
        state->canClip = 0;
        const std::int32_t index = asInt(in);
        if (!layer->isFolder() && index > 0 && !layer->clipped()) {
            // Below it, past clipped layers of its depth, a plain layer of the same depth.
            for (std::int32_t i = index - 1; i >= 0; --i) {
                const LayerBase *below = layers.at(i);
                if (below->depth() == layer->depth() && below->clipped() && !below->isFolder())
                    continue;
                state->canClip =
                    below->depth() == layer->depth() && !below->isFolder() && !below->clipped();
                break;
            }
        }
        return true;
    }
    case 20: {
        if (!in || !out)
            return false;
        std::int32_t folder = -1;
        auto *h = static_cast<HiddenFolder *>(out);
        h->hidden = layers.findHiddenFolder(asInt(in), folder) ? 1 : 0;
        h->folder = static_cast<std::uint16_t>(h->hidden ? folder : 0);
        return true;
    }
    case 21: {
        if (!in || !out)
            return false;
        asInt(out) = folderAtDepth(*paper_, asInt(in), asInt(out));
        return true;
    }
    case 22: {
        if (!in || !out)
            return false;
        Rect r;
        std::int32_t skip = 0;
        const std::int32_t n = layers.at(asInt(in)) ? layers.visibleBounds(asInt(in), r, skip) : -1;
        asInt(in) = n;
        asBox(out) = n > 0 ? Box::fromRect(r) : Box{};
        return true;
    }
    case 23: {
        auto *range = static_cast<RowRange *>(in);
        if (!range || !out)
            return false;
        Rect r;
        const std::int32_t n = layers.visibleBoundsOfRun(range->a, range->b, r);
        range->b = static_cast<std::int16_t>(n);
        asBox(out) = n > 0 ? Box::fromRect(r) : Box{};
        return true;
    }
    case 25: {
        const auto *range = static_cast<RowRange *>(out);
        if (!in || !range)
            return false;
        static_cast<RowRange *>(out)->answer =
            layers.isVisibleThrough(asInt(in), range->a, range->b) ? 1 : 0;
        return true;
    }
    case 26: {
        auto *range = static_cast<RowRange *>(in);
        if (!range)
            return false;
        std::int16_t found = -1;
        for (std::int32_t j = range->b; j >= range->a; --j)
            if (layers.isVisibleThrough(j, range->a, range->b)) {
                found = static_cast<std::int16_t>(j);
                break;
            }
        range->a = found;
        return true;
    }
    case 27:
        if (!in || !out)
            return false;
        asInt(out) = layers.outermostCollapsedFolder(asInt(in));
        return true;
    case 28: {
        auto *count = static_cast<MemberCount *>(out);
        if (!in || !count || count->mustBeZero != 0)
            return false;
        count->count = static_cast<std::uint16_t>(layers.visibleLayerCount(asInt(in)));
        return true;
    }
    case 29: {
        auto *q = static_cast<LayerTextureQuery *>(in);
        if (!q)
            return false;
        const LayerBase *layer = layers.at(q->layer);
        q->texture = layer ? layer->texture() : nullptr;
        q->value = 0;
        return true;
    }
    case 30:
        if (!in)
            return false;
        asInt(in) = countLayersOutside(*paper_);
        return true;
    case 37:
        return true;
    case 40:
        return in && paper_->prepareEditTarget(*static_cast<EditTarget *>(in));
    case 41:
        return in && out && paper_->bindEditTarget(*static_cast<EditTarget *>(in), asInt(out) != 0);
    case 42: {
        // The stroke engine's cache of rendered pen shapes, listed to the debug output.
        if (!in)
            return false;
        PenTipEngine &engine = strokes_->engine().engine();
        const auto *keys = static_cast<const ShapeCacheKeys *>(out);
        asInt(in) = engine.cacheEnabled()
                        ? engine.cache().dump(keys ? keys->mask : 0, keys ? keys->value : 0)
                        : 0;
        return true;
    }
    default:
        return false;
    }
}

bool CmdMngr::layerOperation(std::int32_t code, std::intptr_t argument, void *out) {
    LayerList &layers = paper_->layers();
    switch (code) {
    case 0: {
        const auto index = static_cast<std::int32_t>(argument);
        const LayerBase *layer = layers.at(index);
        return layer && layerCache_.openSlot(0, index, layer, nullptr);
    }
    case 1: {
        const LayerCacheCtx::SlotRecord *slot = layerCache_.slotRecord(1);
        if (!slot || slot->owner < 0)
            return false;
        layerCache_.markSlotStale(1);
        return true;
    }
    case 2: {
        // The layer's pixels, as many as the image holds from the paper's origin.
        const auto index = static_cast<std::int32_t>(argument);
        LayerBase *layer = layers.at(index);
        auto *image = static_cast<Dib32 *>(out);
        if (!layer || !image || !image->isValid() || !layerCache_.cacheLayer(index, layer))
            return false;
        Point at{0, 0};
        Box box{0, 0, image->width, std::abs(image->height)};
        return putPlanes(*image, layerCache_.flatCache(), at, box);
    }
    case 3: {
        auto *transfer = reinterpret_cast<CacheImageTransfer *>(argument);
        return transfer && layerCache_.cachePlanes(transfer->image, transfer->out, transfer->rect,
                                                   transfer->clipToSource != 0);
    }
    case 4: {
        auto *transfer = reinterpret_cast<CachePlaneTransfer *>(argument);
        return transfer && layerCache_.fetchSlots(transfer->planes, transfer->first, transfer->out,
                                                  transfer->count, transfer->rect);
    }
    case 8: {
        // A folder's collapsed state: collapsed with an out argument, expanded without.
        LayerBase *layer = layers.at(static_cast<std::int32_t>(argument));
        if (!layer || !layer->isFolder())
            return false;
        layer->setCollapsed(out != nullptr);
        return true;
    }
    case 9:
        return displayRows(*paper_, argument != 0) > 0;
    case 10: {
        const auto index = static_cast<std::int32_t>(argument);
        if (index == 0 || !layers.at(index))
            return true;
        return layers.expandParents(index);
    }
    default:
        return false;
    }
}

Dib32 *CmdMngr::previewImage(Box &placement) {
    placement = paper_->previewPlacement();
    return &paper_->previewImage();
}

bool CmdMngr::layerInfo(std::int32_t index, LayerInfo &info) const {
    return paper_->layers().getLayerInfo(index, info);
}

bool CmdMngr::layerPixel(std::int32_t index, Point point, std::uint32_t &out) const {
    const LayerBase *layer = paper_->layers().at(index);
    return layer && layer->getPixel(point, out);
}

std::uint32_t CmdMngr::layerMemory(std::int32_t index) const {
    const LayerBase *layer = paper_->layers().at(index);
    return layer ? layerMemorySize(*layer) : 0;
}

std::uint32_t CmdMngr::maskMemory(std::int32_t index) const {
    return maskMemorySizeAt(*paper_, index);
}

namespace {

bool nonEmpty(const Box &rect, Box &out) {
    out = rect;
    return rect.w >= 1 && rect.h >= 1;
}

} // namespace

bool CmdMngr::stepRect(Box &out) const {
    return nonEmpty(strokes_->stepRect(), out);
}

bool CmdMngr::strokeRect(Box &out) const {
    return nonEmpty(strokes_->strokeRect(), out);
}

bool CmdMngr::penSizeRange(std::int32_t &low, std::int32_t &high) const {
    const StrokeWalkState &walk = strokes_->engine().pipeline().state();
    low = walk.minHalfExtent;
    high = walk.maxHalfExtent;
    return high >= low;
}

bool CmdMngr::changedRect(Box &out) const {
    out = changed_;
    return changed_.w >= 1 && changed_.h >= 1;
}

bool CmdMngr::maskRowMode() const {
    return paper_->maskRows().maskEnabled();
}

bool CmdMngr::maskInfo(std::int32_t index, MaskInfo &info) const {
    const Mask *mask = paper_->masks().at(index);
    return mask && mask->getInfo(info);
}

bool CmdMngr::hasSelection(Box *bounds) const {
    return maskHasPixels(paper_->currentMask(), bounds);
}

bool CmdMngr::maskHasPixels(std::int32_t index, Box *bounds) const {
    const Mask *mask = paper_->masks().at(index);
    Box found;
    if (!mask || !mask->contentBounds(found))
        return false;
    if (bounds)
        *bounds = found;
    return true;
}

std::uint32_t CmdMngr::selectionValueAt(Point point) const {
    const Mask *mask = paper_->masks().at(paper_->currentMask());
    std::uint32_t value = 0;
    return mask && mask->getPixel(point, value) ? value : 0;
}

bool CmdMngr::maskPreview(std::int32_t index, Channel &image, Size size) const {
    const Mask *mask = paper_->masks().at(index);
    return mask && mask->renderPreview(image, size);
}

void CmdMngr::setOutlineOffset(std::int32_t slot, Point offset) {
    MaskOutline &outline = paper_->masks().outline();
    if (outline.prepareSlot(slot, false))
        outline.setOffset(slot, offset);
}

bool CmdMngr::outlineOffset(std::int32_t slot, Point &out) const {
    const OutlineCache *cache = paper_->masks().outline().cache(slot);
    out = cache ? Point{cache->offsetX, cache->offsetY} : Point{};
    return cache != nullptr;
}

bool CmdMngr::advanceOutline(std::int32_t slot) {
    return paper_->masks().tickOutline(slot);
}

bool CmdMngr::drawOutline(std::int32_t slot, Dib32 &target, const Box &clip,
                          OutlineDrawParams &params) {
    MaskList &masks = paper_->masks();
    return masks.at(masks.outlineIndex()) && masks.outline().drawToView(slot, target, clip, params);
}

std::int32_t CmdMngr::resetOutline(std::int32_t slot) {
    return paper_->masks().outline().resetSlots(slot);
}

std::vector<std::uint8_t> CmdMngr::clipboardBlock(ClipBlockBuilder &builder, std::int32_t kind,
                                                  std::intptr_t argument, std::int32_t *error) {
    constexpr std::int32_t kBadParameter = 25;
    std::int32_t code = kBadParameter;
    std::vector<std::uint8_t> block;
    const LayerList &layers = paper_->layers();
    const std::int32_t firstMask = paper_->masks().count() > 0 ? 0 : -1;
    switch (kind) {
    case 0:
        block = builder.paperImage(*paper_, argument, code);
        break;
    case 1:
        block = builder.paperAttributes(*paper_, code);
        break;
    case 2:
        if (layers.at(static_cast<std::int32_t>(argument)))
            block = builder.layerAttributes(*paper_, static_cast<std::int32_t>(argument), nullptr,
                                            code);
        break;
    case 3: {
        // The argument is a record whose first i32 names the layer.
        const auto *record = reinterpret_cast<const std::int32_t *>(argument);
        if (record && layers.at(*record))
            block = builder.layerAttributes(*paper_, *record, record, code);
        break;
    }
    case 4:
        if (layers.at(static_cast<std::int32_t>(argument)))
            block =
                builder.layerImage(*paper_, static_cast<std::int32_t>(argument), firstMask, code);
        break;
    case 5:
    case 6: {
        const auto layer = static_cast<std::int32_t>(argument & 0xFFFF);
        const auto channel = static_cast<std::int32_t>((argument >> 16) & 0xFFFF);
        if (layers.at(layer) && channel <= 1)
            block = builder.layerChannel(*paper_, layer, firstMask, channel, code);
        break;
    }
    default:
        break;
    }
    if (error)
        *error = code;
    return block;
}

namespace {

// The code of the object and file error table for the exception being handled: no memory
// (2) or another exception (7).
std::int32_t saveFailureCode() noexcept {
    try {
        throw;
    } catch (const std::exception &e) {
        return isMemoryFailure(e) ? 2 : 7;
    } catch (...) {
        return 7;
    }
}

} // namespace

std::int32_t CmdMngr::runSave(std::uint32_t contents, bool withRecording, std::uint32_t options,
                              const std::function<std::int32_t(const SaveRequest &)> &write) {
    Dib32 thumbnail;
    SaveRequest request;
    request.paper = paper_.get();
    request.contents = contents;
    request.options = options;
    // A paper with nothing to preview saves without one; short of memory, nothing is saved.
    const std::uint64_t shortages = memoryShortages();
    try {
        if (paper_->renderPreviewTo(thumbnail))
            request.thumbnail = &thumbnail;
        else if (memoryShortages() != shortages)
            return 2;
    } catch (...) {
        return saveFailureCode();
    }
    if (!withRecording) {
        try {
            return write(request);
        } catch (...) {
            return saveFailureCode();
        }
    }
    // The file's recording ends with the end marker; the live one never keeps it.
    const std::uint32_t count = commandCount();
    const std::uint32_t last = lastPacketStart();
    const std::uint32_t end = writePosition();
    CmdParam marker;
    marker.group = kGroupPaper;
    marker.code = 255;
    if (!writePacket(marker, nullptr, 0, nullptr, 0))
        return 41;
    setLastPacketStart(writePosition());
    setCommandCount(count + 1);
    request.recorder = this;
    // The marker leaves the live recording whatever the writer does, a throw included.
    std::int32_t code = 0;
    try {
        code = write(request);
    } catch (...) {
        code = saveFailureCode();
    }
    setCommandCount(count);
    setLastPacketStart(last);
    setWritePosition(end);
    return code;
}

std::int32_t CmdMngr::savePaper(PaperSaveWriter &writer, std::uint32_t options) {
    const bool recording = isRecording();
    return runSave(recording ? SaveRequest::kPaperWithRecording : SaveRequest::kPaper, recording,
                   options, [&](const SaveRequest &r) { return writer.savePaper(r); });
}

std::int32_t CmdMngr::saveScript(PaperSaveWriter &writer, std::uint32_t options) {
    if (!isRecording())
        return 3;
    return runSave(SaveRequest::kScript, true, options,
                   [&](const SaveRequest &r) { return writer.saveScript(r); });
}

std::int32_t CmdMngr::savePsd(PaperSaveWriter &writer, std::uint32_t options, std::int32_t a,
                              std::int32_t b) {
    return runSave(SaveRequest::kPaper, false, options,
                   [&](const SaveRequest &r) { return writer.savePsd(r, a, b); });
}

} // namespace morvane
