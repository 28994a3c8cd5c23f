/*
 * Converts between a paper's state and the fixed-size "PAPR" header. fromPaper gathers the values
 * from paper, limits and view, pack lays them out as bytes, and unpack reads them back from the
 * same offsets, so the two must change together. probePaperHeaderMem checks a memory block before
 * and after unpacking it.
 */
#include "core/fileio/paperHeader.h"

#include "core/base/byteFields.h"
#include "core/base/paperLimits.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/paperFileArgs.h"
#include "core/paper/paper.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// Clamps instead of letting the cast wrap: 70000 is stored as 65535, not 4464, and -1 as 0.
std::uint16_t u16Of(std::int32_t v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
}

} // namespace

PaperHeader PaperHeader::fromPaper(Paper &paper, std::uint32_t flags, const DocViewCallback *view) {
    PaperHeader h;
    h.width = static_cast<std::uint32_t>(paper.size().w);
    h.height = static_cast<std::uint32_t>(paper.size().h);
    // Only the low four bits are taken from the caller, so 0x35 becomes 0x05. The mask source and
    // selection bits are added below from the paper and the view.
    h.flags = flags & 0x0F;
    h.paperColor = paper.paperColor();
    h.currentLayer = u16Of(paper.currentLayer());
    h.currentMask = u16Of(paper.currentMask());
    h.dpi = u16Of(paper.resolution());
    const PaperLimits defaults;
    const PaperLimits &limits = paper.limits() != nullptr ? *paper.limits() : defaults;
    h.maxWidth = u16Of(limits.maxWidth);
    h.maxHeight = u16Of(limits.maxHeight);
    h.rowCacheSize = u16Of(limits.maxBrushSize);
    // Counts and name counters are filled in only for content the file is to hold; otherwise they
    // keep their defaults.
    if ((h.flags & PaperContent::kLayers) != 0) {
        h.layerCount = u16Of(paper.layers().count());
        h.layerNameCounter = u16Of(paper.layers().nameCounter());
        h.folderNameCounter = u16Of(paper.layers().folderCounter());
    }
    if ((h.flags & PaperContent::kMasks) != 0) {
        const MaskList &masks = paper.masks();
        h.maskCount = u16Of(masks.count());
        h.maskNameCounter = u16Of(masks.nameCounter());
        if (paper.maskRows().maskEnabled())
            h.flags |= PaperContent::kMaskSource;
        if (view != nullptr && view->isSelectionShown())
            h.flags |= PaperContent::kSelectionShown;
    }
    return h;
}

void PaperHeader::pack(std::uint8_t out[kSize]) const {
    // Callers may pass an uninitialised array. The fields below cover bytes 0 to 55, and any
    // beyond them stay zero.
    std::memset(out, 0, kSize);
    putU32(out, blockTag("PAPR"));
    putU32(out + 4, kBodySize);
    putU32(out + 8, width);
    putU32(out + 12, height);
    putU16(out + 16, static_cast<std::uint16_t>(version));
    putU16(out + 18, 1);
    putU16(out + 20, 6);
    putU16(out + 22, 1);
    putU32(out + 24, flags);
    putU32(out + 28, paperColor);
    putU16(out + 32, currentLayer);
    putU16(out + 34, currentMask);
    putU16(out + 36, dpi);
    out[38] = 32;
    out[39] = 4;
    putU16(out + 40, layerCount);
    putU16(out + 42, layerNameCounter);
    putU16(out + 44, maskCount);
    putU16(out + 46, maskNameCounter);
    putU16(out + 48, maxWidth);
    putU16(out + 50, maxHeight);
    putU16(out + 52, rowCacheSize);
    putU16(out + 54, folderNameCounter);
}

// Checks nothing: tag, size and version are the caller's to test. The constants pack puts at bytes
// 18 to 23, 38 and 39 are not read back.
PaperHeader PaperHeader::unpack(const std::uint8_t in[kSize]) {
    PaperHeader h;
    h.width = getU32(in + 8);
    h.height = getU32(in + 12);
    h.version = static_cast<std::int16_t>(getU16(in + 16));
    h.flags = getU32(in + 24);
    h.paperColor = getU32(in + 28);
    h.currentLayer = getU16(in + 32);
    h.currentMask = getU16(in + 34);
    h.dpi = getU16(in + 36);
    h.layerCount = getU16(in + 40);
    h.layerNameCounter = getU16(in + 42);
    h.maskCount = getU16(in + 44);
    h.maskNameCounter = getU16(in + 46);
    h.maxWidth = getU16(in + 48);
    h.maxHeight = getU16(in + 50);
    h.rowCacheSize = getU16(in + 52);
    h.folderNameCounter = getU16(in + 54);
    return h;
}

// The length is tested before the tag is read, so short data is never read past its end. Bytes
// after the header are ignored, older versions pass, and out changes only on success.
bool probePaperHeaderMem(const std::uint8_t *data, std::size_t size, PaperHeader &out) {
    if (data == nullptr || size < PaperHeader::kSize || getU32(data) != blockTag("PAPR") ||
        getU32(data + 4) != PaperHeader::kBodySize)
        return false;
    const PaperHeader h = PaperHeader::unpack(data);
    if (h.version > PaperHeader::kVersion)
        return false;
    out = h;
    return true;
}

} // namespace morvane
