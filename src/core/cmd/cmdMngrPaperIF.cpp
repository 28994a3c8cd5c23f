/*
 * Gives callers outside the command path access to the paper: pixels, layer and mask information,
 * outlines, clipboard blocks and saving. The queries mostly forward to the current paper, its
 * layer and mask lists or the stroke state, and turn a missing layer or mask into false, null or
 * 0. The save methods differ from one another in contents and writer call but share runSave, which
 * prepares the preview and progress dialog, and temporarily ends the live recording with a marker
 * when the recording is to be saved too.
 */
#include "core/base/appException.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/progressDialogs.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskOutline.h"
#include "platform/memoryShortage.h"

#include <vector>

namespace morvane {

// The returned pointer refers to the paper's own image, so it must not be kept beyond that paper's
// lifetime.
Dib32 *CmdMngr::previewImage(Box &placement) {
    placement = paper_->previewPlacement();
    return &paper_->previewImage();
}

bool CmdMngr::layerInfo(std::int32_t index, LayerInfo &info) const {
    return paper_->layers().getLayerInfo(index, info);
}

bool CmdMngr::layerThumbnail(std::int32_t index, Size maxSize, Dib32 &image) const {
    LayerBase *layer = paper_->layers().at(index);
    return layer != nullptr && layer->renderTo(image, maxSize);
}

// Reads one pixel of the composite, which is brought up to date on demand. Points outside the
// image are refused before anything is composed; for a 100-pixel width, x may be 0 to 99.
bool CmdMngr::compositePixel(Point point, std::uint32_t &out) {
    XDib32 &composite = paper_->lazyComposite();
    if (!composite.isValid() || point.x < 0 || point.y < 0 || point.x >= composite.width ||
        point.y >= composite.height)
        return false;
    // Composes just the 1 by 1 box around the point; reading without this could return an outdated
    // pixel.
    if (!paper_->ensureComposed({point.x, point.y, 1, 1}))
        return false;
    out = *composite.pixel32(point.x, point.y);
    return true;
}

bool CmdMngr::layerPixel(std::int32_t index, Point point, std::uint32_t &out) const {
    const LayerBase *layer = paper_->layers().at(index);
    return layer && layer->getPixel(point, out);
}

// Copies a layer's pixels onto a plane of exactly the paper's size. Null means an invalid index, a
// failed creation or a failed row copy; a layer without an image, or one lying outside the paper,
// still yields a plane.
std::unique_ptr<BlkPlaneBGRA8> CmdMngr::layerOverPaper(std::int32_t index) const {
    const LayerBase *source = index >= 0 ? paper_->layers().at(index) : nullptr;
    if (!source)
        return nullptr;
    const Box paperBox = Box::fromSize(paper_->size());
    auto copy = std::make_unique<BlkPlaneBGRA8>();
    if (!copy->create(paperBox, true))
        return nullptr;
    BlkPlanes *image = source->image();
    if (!image || !image->isValid())
        return copy;
    Box part = image->box();
    // Limits the copy to the overlap: a layer from x = -10 with width 50 contributes x = 0 to 39
    // on a paper 100 wide.
    if (!intersectBox(part, paperBox))
        return copy;
    // One row buffer is reused for all rows, at 4 bytes per pixel.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(part.w) * 4);
    const auto bytes = static_cast<std::int32_t>(row.size());
    for (std::int32_t y = part.y; y < part.y + part.h; ++y) {
        if (image->readRow({part.x, y}, part.w, row.data(), bytes) <= 0 ||
            copy->writeRow({part.x, y}, part.w, row.data(), bytes) <= 0)
            return nullptr;
    }
    return copy;
}

// The table belongs to the paper's layer list; null means that displayRows reported an error.
const std::vector<LayerRow> *CmdMngr::rowTable(bool rebuild) {
    return displayRows(*paper_, rebuild) < 0 ? nullptr : &paper_->layers().rows();
}

std::int32_t CmdMngr::setActiveLayer(std::int32_t index) {
    return paper_->setCurrentLayer(index, false);
}

namespace {

// Writes out even when the result is false, so callers of stepRect and strokeRect get the empty
// rectangle too.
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

// Both limits are set whatever the result; false tells the caller that they form no valid range.
bool CmdMngr::penSizeRange(std::int32_t &low, std::int32_t &high) const {
    const StrokeWalkState &walk = strokes_->engine().pipeline().state();
    low = walk.minHalfExtent;
    high = walk.maxHalfExtent;
    return high >= low;
}

std::int32_t CmdMngr::pointsDrawn() const {
    return strokes_->lastDabCount();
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

// Bounds may be null when just the answer matters, and it is left untouched when the mask is
// missing or empty.
bool CmdMngr::maskHasPixels(std::int32_t index, Box *bounds) const {
    const Mask *mask = paper_->masks().at(index);
    Box found;
    if (!mask || !mask->contentBounds(found))
        return false;
    if (bounds)
        *bounds = found;
    return true;
}

// A missing mask and a failed pixel read both give 0, which a caller cannot tell from a stored
// value of 0.
std::uint32_t CmdMngr::selectionValueAt(Point point) const {
    const Mask *mask = paper_->masks().at(paper_->currentMask());
    std::uint32_t value = 0;
    return mask && mask->getPixel(point, value) ? value : 0;
}

bool CmdMngr::maskPreview(std::int32_t index, Channel &image, Size size) const {
    const Mask *mask = paper_->masks().at(index);
    return mask && mask->renderPreview(image, size);
}

// The offset is dropped silently when the slot cannot be prepared.
void CmdMngr::setOutlineOffset(std::int32_t slot, Point offset) {
    MaskOutline &outline = paper_->masks().outline();
    if (outline.prepareSlot(slot, false))
        outline.setOffset(slot, offset);
}

bool CmdMngr::advanceOutline(std::int32_t slot) {
    return paper_->masks().tickOutline(slot);
}

bool CmdMngr::drawOutline(std::int32_t slot, Dib32 &target, const Box &clip,
                          OutlineDrawParams &params) {
    MaskList &masks = paper_->masks();
    // The mask that the outline refers to must still exist; otherwise nothing is drawn and the
    // result is false.
    return masks.at(masks.outlineIndex()) && masks.outline().drawToView(slot, target, clip, params);
}

std::int32_t CmdMngr::resetOutline(std::int32_t slot) {
    return paper_->masks().outline().resetSlots(slot);
}

// Chooses the builder call by kind; the meaning of argument depends on it: a value passed through,
// a layer index, a pointer to a record, or a layer and channel packed together.
std::vector<std::uint8_t> CmdMngr::clipboardBlock(ClipBlockBuilder &builder, std::int32_t kind,
                                                  std::intptr_t argument, std::int32_t *error) {
    constexpr std::int32_t kBadParameter = 25;
    // Starts as the bad-parameter code, so an unknown kind or a missing layer reports 25 with an
    // empty block without further handling.
    std::int32_t code = kBadParameter;
    std::vector<std::uint8_t> block;
    const LayerList &layers = paper_->layers();
    // The first mask is index 0 if there is one, and -1 stands for none.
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
        // The low 16 bits hold the layer and the next 16 the channel: 0x10003 means layer 3,
        // channel 1. Channels above 1 are refused.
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

// Builds the request, calls write and returns its code, turning exceptions from the preview or the
// writer into codes. The request points to locals such as the thumbnail and the progress sink, so
// a writer must not keep it after returning.
std::int32_t CmdMngr::runSave(std::uint32_t contents, bool withRecording, std::uint32_t options,
                              const char *progressTitle,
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
    // The dialog closes when the writer is done, whichever way it ends.
    const std::unique_ptr<ProgressSink> progress =
        progressTitle != nullptr ? openProgressDialog(progressTitle) : nullptr;
    request.progress = progress.get();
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
    marker.code = kPaperRecordingEnd;
    if (!writePacket(marker, nullptr, 0, nullptr, 0))
        return 41;
    // The writer must see the marker as part of the recording: with 10 commands it finds a count
    // of 11, and the count returns to 10 afterwards.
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
    // Moving the write position back lets the next command overwrite the marker.
    setWritePosition(end);
    return code;
}

// Whether the recording goes into the file depends on whether one is running now; the contents
// value and the marker handling follow the same flag.
std::int32_t CmdMngr::savePaper(PaperSaveWriter &writer, std::uint32_t options) {
    const bool recording = isRecording();
    return runSave(recording ? SaveRequest::kPaperWithRecording : SaveRequest::kPaper, recording,
                   options, "用紙の保存",
                   [&](const SaveRequest &r) { return writer.savePaper(r); });
}

// Without a running recording there is no script to save, and the result is 3. No title is passed,
// so no progress dialog opens.
std::int32_t CmdMngr::saveScript(PaperSaveWriter &writer, std::uint32_t options) {
    if (!isRecording())
        return 3;
    return runSave(SaveRequest::kScript, true, options, nullptr,
                   [&](const SaveRequest &r) { return writer.saveScript(r); });
}

// Saves the paper without its recording, so no end marker is written; a and b go to the writer
// unchanged.
std::int32_t CmdMngr::savePsd(PaperSaveWriter &writer, std::uint32_t options, std::int32_t a,
                              std::int32_t b) {
    // The writer's call, with its settings, may need memory of its own.
    try {
        return runSave(SaveRequest::kPaper, false, options, "PSD の保存",
                       [&](const SaveRequest &r) { return writer.savePsd(r, a, b); });
    } catch (...) {
        return saveFailureCode();
    }
}

} // namespace morvane
