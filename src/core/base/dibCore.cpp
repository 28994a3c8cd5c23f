/*
 * Manages the storage shared by the flat images: a pixel block and a table with each row's byte
 * offset from the start of the block. Creating an image releases the old one, builds the table and
 * then attaches the pixels; it counts as valid only once both exist. Box operations go through
 * getPixelPtr and so work for either row order, but expect clipped boxes. Operations that depend
 * on the pixel layout are empty here and left to subclasses.
 */
#include "core/base/dibCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

void DibCore::freeRowTable() {
    rowTable.release();
    rowOffsets = nullptr;
}

bool DibCore::allocRowTable(std::int32_t count) {
    freeRowTable();
    if (!rowTable.alloc(count))
        return false;
    rowOffsets = rowTable.as<std::uint32_t>();
    return true;
}

bool DibCore::buildRowTable(bool topDown) {
    if (!allocRowTable(height))
        return false;
    const std::uint64_t rowBytes =
        std::uint64_t(std::uint32_t(width)) * std::uint32_t(bytesPerPixel);
    // A 10 by 3 image of 4-byte pixels has 40-byte rows: the offsets are 0, 40, 80 top-down and
    // 80, 40, 0 bottom-up, with stride -40.
    for (std::int32_t y = 0; y < height; ++y)
        rowOffsets[y] =
            static_cast<std::uint32_t>(rowBytes * std::uint64_t(topDown ? y : height - 1 - y));
    stride = static_cast<std::int32_t>(topDown ? rowBytes : 0 - rowBytes);
    return true;
}

void DibCore::release() {
    bitsStore.release();
    bits = nullptr;
    freeRowTable();
    // bytesPerPixel is a public field, so it is set back to the size given at construction before
    // a new table is computed from it.
    bytesPerPixel = kind_;
    stride = 0;
    width = height = 0;
}

bool DibCore::create(std::int32_t w, std::int32_t h, bool topDown) {
    release();
    width = w;
    height = h;
    return buildRowTable(topDown);
}

// A refused size leaves the image empty. A failed pixel allocation leaves size and table set, but
// bits stays null, so isValid is false.
bool DibCore::createOwned(std::int32_t w, std::int32_t h, bool topDown) {
    release();
    // Sizes beyond the image limit are refused: row offsets are 32-bit.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    width = w;
    height = h;
    if (!buildRowTable(topDown))
        return false;
    // AlignedArray aligns to 16; 16 more bytes let the data start on a 32-byte boundary.
    if (!bitsStore.resizeForWrite(imageBytes() + 16))
        return false;
    std::uint8_t *data = bitsStore.data();
    // With 16-byte alignment the address modulo 32 is 0 or 16. For 16 the pad is 16; for 0 the
    // outer mask turns 32 into 0, so the pad fits in the 16 extra bytes.
    const std::size_t pad = (32 - (reinterpret_cast<std::uintptr_t>(data) & 31)) & 31;
    std::memset(data, 0xFF, pad);
    bits = data + pad;
    return true;
}

bool DibCore::equals(const DibCore &other) const {
    if (width != other.width || height != other.height || bytesPerPixel != other.bytesPerPixel)
        return false;
    // Two images that are both invalid are equal once their sizes match.
    if (!isValid() || !other.isValid())
        return isValid() == other.isValid();
    // Only the pixels count: the padding at the end of a row is never written.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    for (std::int32_t y = 0; y < height; ++y)
        if (std::memcmp(getPixelPtr(0, y), other.getPixelPtr(0, y), rowBytes) != 0)
            return false;
    return true;
}

void DibCore::fillAll(std::uint32_t) {}

void DibCore::fillChannels(const Box &, std::uint32_t, std::uint32_t) {}

// Repeats the low byte of value in every byte of the box, so wider pixels need an override to
// store a full value.
void DibCore::fillBox(const Box &box, std::uint32_t value) {
    const auto bytes = static_cast<std::size_t>(std::int64_t{box.w} * bytesPerPixel);
    for (std::int32_t i = 0; i < box.h; ++i)
        std::memset(getPixelPtr(box.x, box.y + i), static_cast<std::uint8_t>(value), bytes);
}

void DibCore::copyRect(Point dstPoint, const DibCore &src, const Box &srcBox) {
    const auto bytes = static_cast<std::size_t>(std::int64_t{srcBox.w} * bytesPerPixel);
    for (std::int32_t i = 0; i < srcBox.h; ++i)
        std::memmove(getPixelPtr(dstPoint.x, dstPoint.y + i),
                     src.getPixelPtr(srcBox.x, srcBox.y + i), bytes);
}

void DibCore::andBox(const Box &, std::uint32_t) {}

void DibCore::orBox(const Box &, std::uint32_t) {}

void DibCore::xorBox(const Box &, std::uint32_t) {}

void DibCore::forEachRow(const Box &box, void *arg, RowVisitFn fn) {
    for (std::int32_t i = 0; i < box.h; ++i)
        fn(getPixelPtr(box.x, box.y + i), box.w, arg);
}

void DibCore::mapPixels(const Box &, void *, PixelMapFn) {}

bool DibCore::saveAsBmp(const std::string &, std::int32_t) {
    return false;
}

bool DibCore::fillBoxClipped(Box &box, std::uint32_t value) {
    if (!clipBox(box))
        return false;
    fillBox(box, value);
    return true;
}

bool DibCore::copyFrom(const DibCore &other) {
    if (bytesPerPixel != other.bytesPerPixel || !other.isValid())
        return false;
    // Matching storage is reused; otherwise the virtual create lets the subclass allocate its own
    // pixels.
    if (!isValid() || isTopDown() != other.isTopDown() || width != other.width ||
        height != other.height) {
        if (!create(other.width, other.height, other.isTopDown()))
            return false;
    }
    const Box common{0, 0, std::min(width, other.width), std::min(height, other.height)};
    if (common.isEmpty())
        return false;
    copyRect({0, 0}, other, common);
    return true;
}

// A kept image also keeps its old pixels, so the caller must not expect cleared contents.
bool ensureImageSize(DibCore &image, Size size, bool topDown) {
    if (image.isValid() && image.isTopDown() == topDown && image.size() == size)
        return true;
    return image.create(size.w, size.h, topDown);
}

} // namespace morvane
