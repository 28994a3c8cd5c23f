/*
 * Holds an image as separate planes of one byte per pixel, placed by a common box, and moves
 * pixels between them and rows in memory. PlaneArray::create runs the fixed order of release,
 * setBox and createPlanes, while PlaneArrayN supplies the steps for single planes. Pixel access
 * goes through planes_; owned_ only keeps alive the channels allocated here, so BorrowedPlaneArray
 * can use the same table for channels of others. Row and pixel access takes points in the box's
 * coordinates and subtracts rect's origin.
 */
#include "core/base/planeArray.h"

#include "core/base/appException.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpWriter.h"
#include "core/base/bmpif.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/messageSink.h"
#include "core/base/planarRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace morvane {

// ---- PlaneArray ------------------------------------------------------------------------

bool PlaneArray::create(const Box &b, bool rowsTopDown) {
    // The box is set before the planes are made because createPlane takes its size from width and
    // height. valid drops first and rises only when every plane was made, so a failure at any
    // point leaves the array invalid.
    try {
        valid = false;
        for (std::int32_t i = 0; i < planeCount; ++i)
            releasePlane(i);
        if (!setBox(b))
            return false;
        topDown = rowsTopDown;
        valid = createPlanes();
        return valid;
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        logError(AppException::messageOf(5));
        return false;
    }
}

bool PlaneArray::createPlanes() {
    bool all = true;
    // createPlane stands left of && so that it still runs for the later planes after one has
    // failed.
    for (std::int32_t i = 0; i < planeCount; ++i)
        all = createPlane(i) && all;
    return all;
}

bool PlaneArray::releaseAll() {
    valid = false;
    bool any = false;
    for (std::int32_t i = 0; i < planeCount; ++i)
        any = releasePlane(i) || any;
    return any;
}

// ---- PlaneArrayN -----------------------------------------------------------------------

PlaneArrayN::PlaneArrayN(std::int32_t n) : PlaneArrayN(n, true) {}

// A borrowing array gets an empty owned_, so owned_ may be indexed only when owning_ is true;
// planes_ has planeCount entries either way. A negative n counts as 0.
PlaneArrayN::PlaneArrayN(std::int32_t n, bool owning)
    : PlaneArray(std::max(n, 0)), owning_(owning),
      owned_(owning ? static_cast<std::size_t>(planeCount) : 0),
      planes_(static_cast<std::size_t>(planeCount), nullptr) {}

PlaneArrayN::~PlaneArrayN() = default;

bool PlaneArrayN::create(const Box &b, bool rowsTopDown) {
    if (isValid() && topDown == rowsTopDown && width == b.w && height == b.h)
        return setBox(b);
    // Cleared first so that a failed allocation leaves no size for fitWithin to rely on.
    allocated_ = Size{};
    if (!PlaneArray::create(b, rowsTopDown))
        return false;
    allocated_ = b.size();
    return true;
}

// Reuses the memory of the last allocating create for a box no larger in either direction.
// allocated_ is not lowered here: planes made at 100x80 can go to 60x40 and back to 100x80 without
// allocating. Pixels are not moved when the size changes, so the former picture is not kept in
// place.
bool PlaneArrayN::fitWithin(const Box &b) {
    if (!owning_ || !isValid() || b.w <= 0 || b.h <= 0 || b.w > allocated_.w || b.h > allocated_.h)
        return false;
    if (b.w != width || b.h != height) {
        for (std::int32_t i = 0; i < planeCount; ++i) {
            Channel *plane = entryAt(i);
            if (!plane)
                continue;
            // Rows now follow each other at the new width inside the same memory.
            plane->width = b.w;
            plane->height = b.h;
            // Planes before this one already have the new size, so the whole array is marked
            // invalid and the next create allocates afresh.
            if (!plane->buildRowTable(topDown)) {
                valid = false;
                allocated_ = Size{};
                return false;
            }
        }
    }
    return setBox(b);
}

bool PlaneArrayN::savePlaneAsBmp(const std::string &path, std::int32_t index) {
    Channel *plane = entryAt(index);
    return plane && plane->saveAsBmp(path, 0);
}

bool PlaneArrayN::planeNonZeroBounds(std::int32_t index, Box &out) {
    Channel *plane = entryAt(index);
    if (!plane)
        return false;
    DibBMPIF adapter(plane, plane->isTopDown());
    Rect r;
    if (!BMPIF::findNonZeroBounds(adapter, r))
        return false;
    // The bounds are counted from the plane's own corner; rect's origin is not added.
    out = Box::fromRect(r);
    return true;
}

bool PlaneArrayN::setBox(const Box &b) {
    rect = b;
    width = b.w;
    height = b.h;
    return true;
}

bool PlaneArrayN::createPlane(std::int32_t index) {
    if (index < 0 || index >= planeCount)
        throw std::out_of_range("PlaneArrayN::createPlane");
    auto plane = std::make_unique<Channel>();
    if (!plane->create(width, height, topDown))
        return false;
    planes_[static_cast<std::size_t>(index)] = plane.get();
    owned_[static_cast<std::size_t>(index)] = std::move(plane);
    return true;
}

bool PlaneArrayN::releasePlane(std::int32_t index) {
    if (index < 0 || index >= planeCount || !planes_[static_cast<std::size_t>(index)])
        return false;
    planes_[static_cast<std::size_t>(index)] = nullptr;
    if (owning_)
        owned_[static_cast<std::size_t>(index)].reset();
    return true;
}

bool PlaneArrayN::getPlaneSize(Size &size) const {
    const Channel *plane = entryAt(0);
    if (!isValid() || !plane)
        return false;
    size = Size{plane->width, plane->height};
    return true;
}

// Plane 0 speaks for the size, so with borrowed planes larger than the box the result is larger
// than rect; without a usable plane 0 it is an empty box at the same origin.
Box PlaneArrayN::getRect() const {
    Size s;
    if (!getPlaneSize(s))
        return Box{rect.x, rect.y, 0, 0};
    return Box{rect.x, rect.y, s.w, s.h};
}

bool PlaneArrayN::fill(std::uint32_t value) {
    if (!isValid())
        return false;
    // Plane i takes byte i of value, lowest first: 0x80402010 gives plane 0 the value 0x10 and
    // plane 3 the value 0x80. Planes from the fifth on get 0, and missing ones are skipped.
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (Channel *plane = entryAt(i))
            plane->fillAll(i < 4 ? (value >> (8 * i)) & 0xFF : 0);
    return true;
}

bool PlaneArrayN::fillBox(const Box &b, std::uint32_t value, std::uint32_t planeMask) {
    if (!isValid())
        return false;
    bool all = true;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        if (i >= 32 || !(planeMask & (1u << i)))
            continue;
        Channel *plane = entryAt(i);
        Box local{b.x - rect.x, b.y - rect.y, b.w, b.h};
        if (!plane || !clipBoxToSize(local, Size{plane->width, plane->height})) {
            // One missing plane or failed clip makes the result false, but the other selected
            // planes are still filled.
            all = false;
            continue;
        }
        plane->fillChannels(local, i < 4 ? (value >> (8 * i)) & 0xFF : 0, 1);
    }
    return all;
}

Channel *PlaneArrayN::entryAt(std::int32_t index) const {
    if (index < 0 || index >= planeCount)
        return nullptr;
    return planes_[static_cast<std::size_t>(index)];
}

// Does no checks: callers first make sure that plane i exists and that the point lies in it.
std::uint8_t *PlaneArrayN::planeRow(std::int32_t i, std::int32_t x, std::int32_t y) const {
    return planes_[static_cast<std::size_t>(i)]->getPixelPtr(x - rect.x, y - rect.y);
}

bool PlaneArrayN::getPixelPtrs(Point p, std::uint8_t **addresses, std::int32_t n,
                               std::int32_t *steps) const {
    if (p.x < rect.x || p.y < rect.y || p.x >= std::int64_t{rect.x} + rect.w ||
        p.y >= std::int64_t{rect.y} + rect.h || n > planeCount)
        return false;
    // All requested planes are checked before the first address is written, so addresses and steps
    // are untouched on false.
    for (std::int32_t i = 0; i < n; ++i) {
        const Channel *plane = entryAt(i);
        if (!plane || p.x - rect.x >= plane->width || p.y - rect.y >= plane->height)
            return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        addresses[i] = planeRow(i, p.x, p.y);
        if (steps)
            steps[i] = planes_[static_cast<std::size_t>(i)]->stride;
    }
    return true;
}

// ---- PlaneArray1 and PlaneArray4 rows --------------------------------------------------

std::int32_t PlaneArray1::readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) {
    const Channel *plane = entryAt(0);
    const std::int32_t x = pt.x - rect.x, y = pt.y - rect.y;
    if (!plane || x < 0 || y < 0 || x >= plane->width || y >= plane->height)
        return 0;
    // At x 90 of a plane 100 pixels wide, n 20 and max 64 give 10; a negative n or max gives 0.
    const std::int32_t count = std::max(0, std::min({max, n, plane->width - x}));
    std::memcpy(dst, plane->getPixelPtr(x, y), static_cast<std::size_t>(count));
    return count;
}

std::int32_t PlaneArray1::writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                   std::int32_t max) {
    Channel *plane = entryAt(0);
    const std::int32_t x = pt.x - rect.x, y = pt.y - rect.y;
    if (!plane || x < 0 || y < 0 || x >= plane->width || y >= plane->height)
        return 0;
    const std::int32_t count = std::max(0, std::min({max, n, plane->width - x}));
    std::memcpy(plane->getPixelPtr(x, y), src, static_cast<std::size_t>(count));
    return count;
}

namespace {

// The pixel count of a four-plane row at pt, or 0 when pt or a plane is missing.
std::int32_t rowCount4(const PlaneArrayN &a, Point pt, std::int32_t n, std::int32_t max) {
    const Box &r = a.rect;
    if (pt.x < r.x || pt.y < r.y || pt.x >= std::int64_t{r.x} + r.w ||
        pt.y >= std::int64_t{r.y} + r.h)
        return 0;
    for (std::int32_t i = 0; i < 4; ++i) {
        const Channel *p = a.entryAt(i);
        if (!p || pt.x - r.x >= p->width || pt.y - r.y >= p->height)
            return 0;
    }
    // max counts bytes and n pixels: n 100 with max 64 gives 16 pixels, and the next line cuts
    // that at the box's right edge.
    std::int64_t count = std::min<std::int64_t>(std::max(n, 0), std::max(max, 0) / 4);
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(r.x) + r.w - pt.x);
    return static_cast<std::int32_t>(count);
}

} // namespace

std::int32_t PlaneArray4::readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) {
    const std::int32_t count = rowCount4(*this, pt, n, max);
    if (count <= 0)
        return 0;
    const std::uint8_t *p[4];
    for (std::int32_t i = 0; i < 4; ++i)
        p[i] = planeRow(i, pt.x, pt.y);
    interleave4(p, dst, count);
    // The result counts bytes, not pixels; it cannot overflow because count is at most max / 4.
    return count * 4;
}

std::int32_t PlaneArray4::writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                   std::int32_t max) {
    const std::int32_t count = rowCount4(*this, pt, n, max);
    if (count <= 0)
        return 0;
    std::uint8_t *p[4];
    for (std::int32_t i = 0; i < 4; ++i)
        p[i] = planeRow(i, pt.x, pt.y);
    deinterleave4(src, p, count);
    return count * 4;
}

bool PlaneArray4::saveAsBmp(const std::string &path) {
    PlaneArrayBMPIF adapter(this);
    return saveBmpFile(path, adapter);
}

// ---- BorrowedPlaneArray ----------------------------------------------------------------

bool BorrowedPlaneArray::replacePlanes(const Box &b, Channel *const *planes, std::int32_t n) {
    if (b.w < 1 || b.h < 1 || n != planeCount)
        return false;
    // Every plane is tested before the table changes, so a refusal keeps the former planes and
    // box. Larger planes are accepted; only pointers are stored, so the channels must outlive
    // their use here.
    for (std::int32_t i = 0; i < n; ++i)
        if (!planes[i] || planes[i]->width < b.w || planes[i]->height < b.h)
            return false;
    for (std::int32_t i = 0; i < n; ++i)
        planes_[static_cast<std::size_t>(i)] = planes[i];
    topDown = true;
    valid = true;
    return setBox(b);
}

// Allocates nothing: the current planes must already be large enough, and the box is then laid
// over them. A refusal changes nothing.
bool BorrowedPlaneArray::create(const Box &b, bool rowsTopDown) {
    if (b.w < 1 || b.h < 1 || !isValid())
        return false;
    for (std::int32_t i = 0; i < planeCount; ++i) {
        const Channel *plane = entryAt(i);
        if (!plane || plane->width < b.w || plane->height < b.h)
            return false;
    }
    topDown = rowsTopDown;
    return setBox(b);
}

bool BorrowedPlaneArray::releasePlane(std::int32_t index) {
    if (index < 0 || index >= planeCount || !planes_[static_cast<std::size_t>(index)])
        return false;
    // Only the pointer is dropped; the channel itself stays with its owner. create then returns
    // false until replacePlanes fills the gap.
    planes_[static_cast<std::size_t>(index)] = nullptr;
    return true;
}

} // namespace morvane
