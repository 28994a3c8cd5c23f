/*
 * Presents mask coverage through the BMPIF image interface and writes packed pixels out as a .bmp.
 * Area and rows come from a MaskRowSource, while pixel size and row direction are read from the
 * mask bound to it on each call, with fallbacks when there is none. A guard takes the texture off
 * that same source and rebinds it after each switch.
 */
#include "core/paper/paperImageAdapters.h"

#include "core/base/bmpWriter.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <cstring>

namespace morvane {

bool MaskRowSourceBMPIF::isTopDown() const {
    const Mask *mask = source_->boundMask();
    if (source_->ready() && mask && mask->hasImage())
        return mask->image()->topDown;
    return true;
}

std::int32_t MaskRowSourceBMPIF::getBytesPerPixel() const {
    const Mask *mask = source_->boundMask();
    return mask && mask->hasImage() ? mask->pixelSize() : 1;
}

// Multiplied in 64 bits, since 50000 x 50000 one-byte pixels make 2,500,000,000, past the signed
// 32-bit limit.
std::uint32_t MaskRowSourceBMPIF::getImageBytes() const {
    const Size s = getSize();
    return static_cast<std::uint32_t>(std::int64_t{s.w} * s.h * getBytesPerPixel());
}

std::uint8_t *MaskRowSourceBMPIF::rowAt(std::int32_t x, std::int32_t y) {
    // The rows are read-only coverage; callers that write through them only change the cache.
    return const_cast<std::uint8_t *>(source_->row(Point{x, y}));
}

std::int32_t MaskRowSourceBMPIF::readRow(std::int32_t x, std::int32_t y, std::int32_t count,
                                         void *dst, std::int32_t maxBytes) {
    const std::uint8_t *row = source_->row(Point{x, y});
    if (!row)
        return 0;
    const Box area = source_->area();
    // With area.x 10, width 100 and x 90, a count of 50 and maxBytes 64 give 20.
    const std::int64_t n =
        std::min<std::int64_t>({count, maxBytes, std::int64_t{area.x} + area.w - x});
    if (n <= 0)
        return 0;
    std::memcpy(dst, row, static_cast<std::size_t>(n));
    return static_cast<std::int32_t>(n);
}

bool PaperRowAccessor::saveAsBmp(const std::string &path, std::int32_t dpi) {
    dpi_ = dpi;
    return saveBmpFile(path, *this, dpi);
}

MaskTextureSuspend::MaskTextureSuspend(MaskRowSource &source)
    : source_(source), saved_(source.texture()) {
    if (saved_) {
        source_.setTexture(nullptr);
        source_.rebind();
    }
}

MaskTextureSuspend::~MaskTextureSuspend() {
    restore();
}

void MaskTextureSuspend::restore() {
    if (!saved_)
        return;
    source_.setTexture(saved_);
    // Cleared so that the destructor does nothing after an explicit restore.
    saved_ = nullptr;
    source_.rebind();
}

} // namespace morvane
