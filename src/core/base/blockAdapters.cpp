/*
 * Presents block images and plane arrays as ordinary row images. The plain adapters hand row reads
 * and writes on to the wrapped image. The cached ones give out row pointers into a row cache:
 * beginRows sets the cache up over the image's rows, rowAt answers from it, and commitRow sends an
 * edited row back through the adapter's own writeRow. The grey proxy needs no cache, since its
 * pointers lead straight into the first plane.
 */
#include "core/base/blockAdapters.h"

#include <algorithm>

namespace morvane {

namespace {

std::array<RgbQuad, 256> greyRamp() {
    std::array<RgbQuad, 256> p{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        p[static_cast<std::size_t>(i)] = RgbQuad{v, v, v, 0};
    }
    return p;
}

// Writes pixels from x of cached row y back through the adapter; false when the row is not
// held or x lies outside it.
bool commitCachedRow(BMPIF &adapter, RowCache &cache, std::int32_t x, std::int32_t y,
                     std::int32_t count) {
    CachedRow *row = cache.findRow(y);
    if (!row || x < row->x || x >= row->x + row->length)
        return false;
    // The byte limit is what the cached row still holds from x on. A row starting at 10 with
    // length 100, committed from 30, offers 80 pixels however large count is.
    adapter.writeRow(x, y, count, row->pixel(x),
                     (row->length - (x - row->x)) * adapter.getBytesPerPixel());
    // True means the row was held, not that writeRow took all of count.
    return true;
}

} // namespace

// image is read here, so it must not be null. A grey palette asked for pixels wider than one byte
// is dropped without an error.
BlkImgBMPIF::BlkImgBMPIF(BlockImgCore *image, bool greyPalette)
    : image_(image), grey_(greyPalette && image->bytesPerPixel == 1) {
    if (grey_)
        palette_ = greyRamp();
}

bool BlkImgBMPIF::create(std::int32_t width, std::int32_t height, std::int32_t) {
    if (width < 1 || height < 1)
        return false;
    return image_->create(Box{0, 0, width, height}, image_->topDown);
}

std::int32_t BlkImgBMPIF::readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                                  std::int32_t maxBytes) {
    // A negative maxBytes becomes 0 before the cast; -1 would otherwise turn into 4294967295 and
    // lift the limit.
    return static_cast<std::int32_t>(
        image_->readRow(Point{x, y}, count, static_cast<std::uint8_t *>(dst),
                        static_cast<std::uint32_t>(std::max(maxBytes, 0))));
}

std::int32_t BlkImgBMPIF::writeRow(std::int32_t x, std::int32_t y, std::int32_t count,
                                   const void *src, std::int32_t maxBytes) {
    return static_cast<std::int32_t>(
        image_->writeRow(Point{x, y}, count, static_cast<const std::uint8_t *>(src),
                         static_cast<std::uint32_t>(std::max(maxBytes, 0))));
}

BlkImgCachedBMPIF::BlkImgCachedBMPIF(BlockImgCore *image)
    : BlkImgBMPIF(image), cache_(image->bytesPerPixel) {
    cache_.setSource(this);
}

bool BlkImgCachedBMPIF::beginRows(std::int32_t capacity) {
    const Box r = getRect();
    if (r.w <= 0 || r.h <= 0)
        return false;
    // The last row is inclusive: y -5 with height 10 covers rows -5 to 4.
    return cache_.configure(std::max(capacity, minRows), r.y, r.y + r.h - 1);
}

bool BlkImgCachedBMPIF::commitRow(std::int32_t x, std::int32_t y, std::int32_t count) {
    return commitCachedRow(*this, cache_, x, y, count);
}

bool PlaneArrayBMPIF::create(std::int32_t width, std::int32_t height, std::int32_t) {
    return planes_->create(Box{0, 0, width, height}, planes_->topDown);
}

std::uint32_t PlaneArrayBMPIF::getImageBytes() const {
    const Box &b = planes_->box();
    // Negative sides count as 0, so they cannot become huge when made unsigned.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max(b.w, 0)) *
                                      static_cast<std::uint64_t>(std::max(b.h, 0)) *
                                      static_cast<std::uint64_t>(getBytesPerPixel()));
}

PlaneArrayCachedBMPIF::PlaneArrayCachedBMPIF(PlaneArray *planes) : PlaneArrayBMPIF(planes) {
    cache_.setOwner(this);
}

bool PlaneArrayCachedBMPIF::beginRows(std::int32_t capacity) {
    const Box r = getRect();
    if (r.w <= 0 || r.h <= 0)
        return false;
    return cache_.prepare(std::max(capacity, minRows), r.y, r.y + r.h - 1);
}

bool PlaneArrayCachedBMPIF::commitRow(std::int32_t x, std::int32_t y, std::int32_t count) {
    return commitCachedRow(*this, cache_, x, y, count);
}

BMPIFProxy::BMPIFProxy(PlaneArrayN *planes) : PlaneArrayBMPIF(planes), flat_(planes) {
    palette_ = greyRamp();
}

std::uint8_t *BMPIFProxy::rowAt(std::int32_t x, std::int32_t y) {
    const Channel *plane = flat_->entryAt(0);
    if (!plane)
        return nullptr;
    // Callers use the array's coordinates, the plane counts from 0: with rect.x 10, x 12 is plane
    // column 2.
    const std::int32_t px = x - flat_->rect.x, py = y - flat_->rect.y;
    if (px < 0 || py < 0 || px >= plane->width || py >= plane->height)
        return nullptr;
    return plane->getPixelPtr(px, py);
}

std::int32_t BMPIFProxy::getStride() const {
    const Channel *plane = flat_->entryAt(0);
    return plane ? plane->stride : 0;
}

} // namespace morvane
