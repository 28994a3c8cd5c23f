/*
 * Turns the non-zero area of an 8-bit image into lists of edge points and draws them as marching
 * ants in up to six views. A trace fills the shared point lists; a view's cache copies and maps
 * them on its first draw, then reuses that copy until it is marked invalid. A new trace therefore
 * has to follow clear or beginTrace, which empty the lists and invalidate the caches together.
 * Ticks only rotate a cache's pattern byte, so the ants move without new tracing or mapping.
 * Running out of memory while lists or caches are filled comes back as false; other exceptions
 * pass through.
 */
#include "core/paper/masks/maskOutline.h"

#include "core/base/appException.h"
#include "core/base/bmpif.h"
#include "core/base/dib32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

bool resetList(std::vector<Point> &list) {
    // clear keeps the capacity, so a list reused from trace to trace does not allocate again here
    // once it has room for one step.
    list.clear();
    try {
        list.reserve(OutlinePoints::kGrowStep);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return true;
}

// Appends with the lists' growth step; false when memory runs out (the list stays usable).
bool append(std::vector<Point> &list, std::int32_t x, std::int32_t y) {
    try {
        // Room grows by a fixed 1024 points, not by a factor: with 1024 points stored, 1024 / 1024
        // + 1 = 2 steps reserve 2048. A full list is enlarged here, so the push_back below does
        // not reallocate.
        if (list.size() == list.capacity())
            list.reserve((list.size() / OutlinePoints::kGrowStep + 1) * OutlinePoints::kGrowStep);
        list.push_back(Point{x, y});
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return true;
}

// The traced area: rect or the whole image, with the address of its top-left pixel.
bool traceArea(BMPIF &image, const Rect *rect, Rect &area, const std::uint8_t *&origin,
               std::int32_t &stride) {
    // The tracers work out row addresses as origin plus a multiple of stride and read one byte per
    // pixel, so other layouts are refused.
    if (!image.hasDirectRows() || !image.hasFixedStride() || image.getBytesPerPixel() != 1)
        return false;
    if (rect) {
        // The caller's rectangle is taken as it is, without clipping, so it must lie within the
        // image.
        area = *rect;
    } else {
        const Box b = image.getRect();
        area = Rect{b.x, b.y, b.x + b.w, b.y + b.h};
    }
    // An empty area is a success with origin and stride left unset; the tracers test for it again
    // before they use either.
    if (area.isEmpty())
        return true;
    origin = image.rowAt(area.left, area.top);
    stride = image.getStride();
    return origin != nullptr;
}

// Bytes from p up to end that are all zero (or all non-zero) in one go, eight at a time.
std::int32_t skipSame(const std::uint8_t *p, std::int32_t n, bool nonZero) {
    // Stops at the first block of eight that holds a change, so the result is a multiple of eight
    // and the caller steps through that block, or a tail shorter than eight, byte by byte. For 20
    // zero bytes it returns 16.
    std::int32_t i = 0;
    if (!nonZero) {
        for (; i + 8 <= n; i += 8) {
            // memcpy lets the eight bytes be read as one word although p + i need not be aligned.
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w != 0)
                break;
        }
    } else {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            // A zero byte anywhere in w.
            if ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL)
                break;
        }
    }
    return i;
}

} // namespace

bool OutlinePoints::reset() {
    return resetList(rowStarts) && resetList(rowEnds) && resetList(columnStarts) &&
           resetList(columnEnds);
}

// Each run gives one start and one exclusive end: the bytes 0 5 9 0 from x = 10 give a start at 11
// and an end at 13. Points are added to what the lists hold, so they must be emptied beforehand;
// after false they may hold part of a trace.
bool OutlinePoints::traceRowEdges(BMPIF &image, const Rect *rect) {
    Rect area;
    const std::uint8_t *origin = nullptr;
    std::int32_t stride = 0;
    if (!traceArea(image, rect, area, origin, stride))
        return false;
    if (area.isEmpty())
        return true;
    const std::int32_t width = area.right - area.left;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::uint8_t *row = origin + std::int64_t{y - area.top} * stride;
        if (y + 1 < area.bottom)
            __builtin_prefetch(row + stride);
        // Everything beyond the area counts as zero, so a run touching its left or right side is
        // closed there and the border has no gap.
        bool inside = row[0] != 0;
        if (inside && !append(rowStarts, area.left, y))
            return false;
        for (std::int32_t i = 1; i < width;) {
            // The skip may end before the real change, so the byte at i is tested on its own; if
            // it is no change, i moves on by one and the skip is tried again.
            i += skipSame(row + i, width - i, inside);
            if (i >= width)
                break;
            const bool cur = row[i] != 0;
            if (cur != inside) {
                if (!append(cur ? rowStarts : rowEnds, area.left + i, y))
                    return false;
                inside = cur;
            }
            ++i;
        }
        if (inside && !append(rowEnds, area.right, y))
            return false;
    }
    return true;
}

// Goes through the image row by row, with above holding the previous row; a column whose state
// differs from it starts or ends a run. A column set in rows 3 and 4 only gives a start at y = 3
// and an exclusive end at y = 5.
bool OutlinePoints::traceColumnEdges(BMPIF &image, const Rect *rect) {
    Rect area;
    const std::uint8_t *origin = nullptr;
    std::int32_t stride = 0;
    if (!traceArea(image, rect, area, origin, stride))
        return false;
    if (area.isEmpty())
        return true;
    const std::int32_t width = area.right - area.left;
    std::vector<std::uint8_t> above;
    try {
        above.assign(origin, origin + width);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    // The first row has no row above it to compare with, so its set columns start their runs here.
    for (std::int32_t i = 0; i < width; ++i)
        if (above[i] && !append(columnStarts, area.left + i, area.top))
            return false;
    for (std::int32_t y = area.top + 1; y < area.bottom; ++y) {
        const std::uint8_t *row = origin + std::int64_t{y - area.top} * stride;
        if (y + 1 < area.bottom)
            __builtin_prefetch(row + stride);
        for (std::int32_t i = 0; i < width;) {
            // Skip eight columns at once when they read exactly as the row above.
            if (i + 8 <= width && std::memcmp(row + i, above.data() + i, 8) == 0) {
                i += 8;
                continue;
            }
            // Two different non-zero values, such as 200 below 255, fail the block comparison but
            // are no edge. The byte is stored all the same, so that the next row is compared with
            // the real values of this one.
            const bool was = above[i] != 0, cur = row[i] != 0;
            if (was != cur && !append(cur ? columnStarts : columnEnds, area.left + i, y))
                return false;
            above[i] = row[i];
            ++i;
        }
    }
    // Columns still set in the last row get their end at area.bottom, one past that row.
    for (std::int32_t i = 0; i < width; ++i)
        if (above[i] && !append(columnEnds, area.left + i, area.bottom))
            return false;
    return true;
}

std::size_t OutlinePoints::bounds(Rect &out) const {
    if (rowStarts.empty())
        return 0;
    // Starting from a real point keeps the origin out of the result. End points widen the box by
    // one like the others: a single pixel at (4, 4) has ends at 5, so right and bottom become 6.
    const Point first = rowStarts.front();
    Rect r{first.x, first.y, first.x + 1, first.y + 1};
    for (const auto *list : {&rowStarts, &rowEnds, &columnStarts, &columnEnds})
        for (const Point p : *list) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x + 1);
            r.bottom = std::max(r.bottom, p.y + 1);
        }
    out = r;
    return total();
}

void OutlineCache::invalidate() {
    valid = false;
    bounds = Rect{};
    points.reset();
}

bool OutlineCache::draw(const OutlinePoints &source, Dib32 &target, const Box &clip,
                        OutlineDrawParams &params) {
    // Without a rebuild a valid cache keeps its mapped points, whatever mapPoint is now, so a view
    // must ask for one when its mapping changes.
    if (params.rebuild)
        valid = false;
    if (source.total() == 0)
        return false;
    if (!valid) {
        try {
            // valid is still false here, so after a failed copy the next draw copies all four
            // lists again.
            points.rowStarts = source.rowStarts;
            points.rowEnds = source.rowEnds;
            points.columnStarts = source.columnStarts;
            points.columnEnds = source.columnEnds;
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            return false;
        }
        if (params.mapPoint) {
            auto map = [&](std::vector<Point> &list, bool isStart) {
                for (Point &p : list)
                    p = params.mapPoint(params.mapContext, p, isStart);
            };
            map(points.rowStarts, true);
            map(points.columnStarts, true);
            map(points.rowEnds, false);
            map(points.columnEnds, false);
        }
        bounds = Rect{};
        points.bounds(bounds);
        valid = true;
    }
    // across is along turned by a quarter. With the default step (0, 0x10000), row edges are drawn
    // downwards and column edges, with (0x10000, 0), to the right.
    const Point along{params.stepX, params.stepY};
    const Point across{params.stepY, -params.stepX};
    drawList(points.rowStarts, target, clip, params, Point{0, 0}, along);
    drawList(points.columnStarts, target, clip, params, Point{0, 0}, across);
    // Ends are exclusive, so they are pulled back by one pixel; starts are drawn where they lie.
    drawList(points.rowEnds, target, clip, params, Point{-1, 0}, along);
    drawList(points.columnEnds, target, clip, params, Point{0, -1}, across);
    ++drawCount;
    // The offset is added at draw time and is not part of the mapped points, so setOffset moves
    // the outline without mapping it again.
    params.outBounds = Rect{bounds.left + offsetX, bounds.top + offsetY, bounds.right + offsetX,
                            bounds.bottom + offsetY};
    return true;
}

void OutlineCache::drawList(const std::vector<Point> &list, Dib32 &target, const Box &clip,
                            const OutlineDrawParams &params, Point back, Point step) {
    // Only the pixels inside both the clip and the image are ever written.
    Box area = clip;
    if (!intersectBox(area, Box{0, 0, target.width, target.height}))
        return;
    // Rounds the 16.16 length to whole pixels, upwards from a fraction of 0.375: 1.25 (0x14000)
    // gives 1 and 1.5 (0x18000) gives 2. Shorter lengths than one pixel still draw one.
    const std::int32_t n =
        params.segmentLength < 0x10000
            ? 1
            : static_cast<std::int32_t>((std::int64_t{params.segmentLength} + 0xA000) >> 16);
    for (const Point q : list) {
        const std::int64_t x = std::int64_t{q.x} + offsetX, y = std::int64_t{q.y} + offsetY;
        // The point is tested before back is applied; the pixels of its segment are then tested
        // one by one against area.
        if (x < clip.x || x >= std::int64_t{clip.x} + clip.w || y < clip.y ||
            y >= std::int64_t{clip.y} + clip.h)
            continue;
        std::int64_t px = x + back.x, py = y + back.y;
        std::int64_t fx = px * 65536, fy = py * 65536;
        for (std::int32_t k = 0; k < n; ++k) {
            if (px >= area.x && px < area.x + area.w && py >= area.y && py < area.y + area.h) {
                // The phase comes from the pixel's place in the view, not along the edge, so
                // neighbouring segments join into one pattern. With 0xF0, sums of 0 to 3 modulo 8
                // are black and 4 to 7 white.
                const bool black = (pattern & (0x80u >> ((px + py) & 7))) != 0;
                std::uint8_t *pixel = target.getPixelPtr(static_cast<std::int32_t>(px),
                                                         static_cast<std::int32_t>(py));
                const std::uint8_t v = black ? 0 : 0xFF;
                pixel[0] = pixel[1] = pixel[2] = v;
                ++pixelCount;
            }
            fx += step.x;
            fy += step.y;
            // Adding 0.375 before the fraction is dropped moves on to the next pixel once the
            // fraction reaches 0.625.
            px = (fx + 0x6000) >> 16;
            py = (fy + 0x6000) >> 16;
        }
    }
}

MaskOutline::MaskOutline() : caches_(kSlots) {
    // The slots start out null and get their caches on demand; only slot 0 is filled here.
    points_.reset();
    prepareSlot(0, false);
}

OutlineCache *MaskOutline::cache(std::int32_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int32_t>(caches_.size()))
        return nullptr;
    return caches_[static_cast<std::size_t>(slot)].get();
}

void MaskOutline::clear() {
    for (auto &c : caches_)
        if (c) {
            c->pattern = pattern_;
            c->drawCount = c->pixelCount = 0;
            c->invalidate();
        }
    points_.reset();
}

// Unlike clear, this leaves the patterns alone, so the ants keep their phase, and the stale mapped
// points stay in memory until the next draw overwrites them.
void MaskOutline::beginTrace() {
    for (auto &c : caches_)
        if (c) {
            c->valid = false;
            c->drawCount = c->pixelCount = 0;
        }
    points_.reset();
}

bool MaskOutline::prepareSlot(std::int32_t slot, bool reset) {
    if (slot < 0 || slot >= static_cast<std::int32_t>(caches_.size()))
        return false;
    auto &c = caches_[static_cast<std::size_t>(slot)];
    if (!c) {
        try {
            // tick does not change pattern_, so a cache made late starts at the initial phase and
            // not at that of the slots already ticking.
            c = std::make_unique<OutlineCache>(pattern_);
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            return false;
        }
        return true;
    }
    if (reset)
        c->invalidate();
    return true;
}

std::int32_t MaskOutline::releaseAll() {
    std::int32_t visited = 0;
    for (auto &c : caches_) {
        // c is the owning pointer, so this deletes the cache and leaves a null slot that
        // prepareSlot can fill again.
        c.reset();
        ++visited;
    }
    return visited;
}

bool MaskOutline::drawToView(std::int32_t slot, Dib32 &target, const Box &clip,
                             OutlineDrawParams &params) {
    // prepareSlot comes last so that no cache is made while there is nothing to draw; its success
    // means cache(slot) below is not null.
    if (points_.total() == 0 || !target.isValid() || !prepareSlot(slot, false))
        return false;
    return cache(slot)->draw(points_, target, clip, params);
}

bool MaskOutline::tick(std::int32_t slot) {
    auto rotate = [](OutlineCache &c) {
        // The bit dropped on the right returns on the left. 0xF0 becomes 0x78, which shifts black
        // from position sums 0 to 3 to sums 1 to 4, so the ants move right and down.
        c.pattern = static_cast<std::uint8_t>((c.pattern >> 1) | (c.pattern << 7));
    };
    if (slot >= 0) {
        if (!prepareSlot(slot, false))
            return false;
        rotate(*cache(slot));
        return true;
    }
    bool any = false;
    for (auto &c : caches_)
        if (c) {
            rotate(*c);
            any = true;
        }
    return any;
}

void MaskOutline::setOffset(std::int32_t slot, Point offset) {
    // An offset for a slot without a cache is dropped, so the cache has to exist first.
    if (OutlineCache *c = cache(slot)) {
        c->offsetX = offset.x;
        c->offsetY = offset.y;
    }
}

std::int32_t MaskOutline::resetSlots(std::int32_t slot) {
    auto resetOne = [](OutlineCache &c) {
        c.invalidate();
        c.offsetX = c.offsetY = 0;
    };
    if (slot >= 0) {
        // Looked up without prepareSlot, so a reset does not create a cache.
        OutlineCache *c = cache(slot);
        if (!c)
            return 0;
        resetOne(*c);
        return 1;
    }
    std::int32_t count = 0;
    for (auto &c : caches_)
        if (c) {
            resetOne(*c);
            ++count;
        }
    return count;
}

} // namespace morvane
