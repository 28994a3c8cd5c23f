#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerMemorySize.h"
#include "core/cmd/paperUtil.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerInfo.h"
#include "core/paper/mask.h"

namespace morvane {

bool CmdMngr::query(std::int32_t code, void *in, void *out) {
    const LayerList &layers = paper_.layers();
    switch (code) {
    case 0:
        if (!in)
            return false;
        *static_cast<std::int32_t *>(in) = static_cast<std::int32_t>(paper_.paperColor());
        return true;
    case 8: {
        const LayerBase *layer = in ? layers.at(*static_cast<std::int32_t *>(in)) : nullptr;
        if (!layer || !out)
            return false;
        *static_cast<Box *>(out) = layer->rect();
        return true;
    }
    case 9: {
        const Mask *mask = in ? paper_.masks().at(*static_cast<std::int32_t *>(in)) : nullptr;
        if (!mask || !out)
            return false;
        *static_cast<Box *>(out) = mask->rect();
        return true;
    }
    case 10: {
        if (!in || !out)
            return false;
        return layerImageRectAt(paper_, *static_cast<std::int32_t *>(in), *static_cast<Box *>(out));
    }
    case 21: {
        if (!in || !out)
            return false;
        auto *depth = static_cast<std::int32_t *>(out);
        *depth = folderAtDepth(paper_, *static_cast<std::int32_t *>(in), *depth);
        return true;
    }
    case 30:
        if (!in)
            return false;
        *static_cast<std::int32_t *>(in) = countLayersOutside(paper_);
        return true;
    case 37:
        return true;
    default:
        return false;
    }
}

bool CmdMngr::layerOperation(std::int32_t code, std::intptr_t argument, void *out) {
    (void)argument;
    (void)out;
    switch (code) {
    case 9: {
        // The paper's row table, rebuilt when asked or when the layer count changed.
        const bool rebuild = argument != 0;
        return displayRows(paper_, rebuild) > 0;
    }
    default:
        return false;
    }
}

Dib32 *CmdMngr::previewImage(Box &placement) {
    placement = paper_.previewPlacement();
    return &paper_.previewImage();
}

bool CmdMngr::layerInfo(std::int32_t index, LayerInfo &info) const {
    return paper_.layers().getLayerInfo(index, info);
}

std::uint32_t CmdMngr::layerMemory(std::int32_t index) const {
    const LayerBase *layer = paper_.layers().at(index);
    return layer ? layerMemorySize(*layer) : 0;
}

std::uint32_t CmdMngr::maskMemory(std::int32_t index) const {
    return maskMemorySizeAt(paper_, index);
}

bool CmdMngr::changedRect(Box &out) const {
    out = changed_;
    return changed_.w >= 1 && changed_.h >= 1;
}

bool CmdMngr::maskRowMode() const {
    return const_cast<Paper &>(paper_).maskRows().maskEnabled();
}

void CmdMngr::renderThumbnail(Dib32 &image, const Dib32 *&thumbnail) {
    thumbnail = paper_.renderPreviewTo(image) ? &image : nullptr;
}

bool CmdMngr::appendEndMarker(std::uint32_t &count, std::uint32_t &last, std::uint32_t &write) {
    count = commandCount();
    last = lastPacketStart();
    write = writePosition();
    CmdParam marker;
    marker.group = kGroupPaper;
    marker.code = 255;
    if (!writePacket(marker, nullptr, 0, nullptr, 0))
        return false;
    setLastPacketStart(writePosition());
    setCommandCount(count + 1);
    return true;
}

std::int32_t CmdMngr::savePaper(PaperSaveWriter &writer, std::uint32_t options) {
    Dib32 image;
    SaveRequest request;
    request.paper = &paper_;
    request.contents = SaveRequest::kPaper;
    request.options = options;
    renderThumbnail(image, request.thumbnail);
    std::uint32_t count = 0, last = 0, write = 0;
    const bool recording = isRecording();
    if (recording) {
        if (!appendEndMarker(count, last, write))
            return 41;
        request.recorder = this;
        request.contents = SaveRequest::kPaperWithRecording;
    }
    const std::int32_t code = writer.savePaper(request);
    if (recording) {
        // The marker belongs to the file only.
        setCommandCount(count);
        setLastPacketStart(last);
        setWritePosition(write);
    }
    return code;
}

std::int32_t CmdMngr::saveScript(PaperSaveWriter &writer, std::uint32_t options) {
    if (!isRecording())
        return 3;
    Dib32 image;
    SaveRequest request;
    request.recorder = this;
    request.paper = &paper_;
    request.contents = SaveRequest::kScript;
    request.options = options;
    renderThumbnail(image, request.thumbnail);
    std::uint32_t count = 0, last = 0, write = 0;
    if (!appendEndMarker(count, last, write))
        return 41;
    const std::int32_t code = writer.saveScript(request);
    setCommandCount(count);
    setLastPacketStart(last);
    setWritePosition(write);
    return code;
}

std::int32_t CmdMngr::savePsd(PaperSaveWriter &writer, std::uint32_t options, std::int32_t a,
                              std::int32_t b) {
    Dib32 image;
    SaveRequest request;
    request.paper = &paper_;
    request.contents = SaveRequest::kPaper;
    request.options = options;
    renderThumbnail(image, request.thumbnail);
    return writer.savePsd(request, a, b);
}

} // namespace morvane
