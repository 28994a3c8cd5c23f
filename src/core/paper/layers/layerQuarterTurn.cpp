/*
 * Turns a layer by multiples of 90 degrees by copying pixels. quarterTurnLayer has
 * makeQuarterTurnedLayer build a complete turned copy and only then puts it into the list. The
 * maker finds the turned bounds from the content's corner pixels, maps three destination pixels
 * back to the source to get a start point and two unit steps, and passes these to blitStepped,
 * which walks the cache's flat planes. Colour planes and extra planes go through the same cache
 * one after the other, so the first copy must be finished before the second load.
 */
#include "core/paper/layers/layerQuarterTurn.h"

#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"
#include "core/base/channel.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane {

namespace {

// One coordinate is 0 and the other 1 or -1; (0, 0) and diagonals fail. The stride choice in
// blitStepped relies on this, as it looks at y only when x is 0.
bool isUnitAxisStep(Point s) {
    return (s.x == 0 && (s.y == 1 || s.y == -1)) || (s.y == 0 && (s.x == 1 || s.x == -1));
}

// Edges are half-open, so right may equal the box's end. An empty rectangle passes, a reversed one
// does not.
bool rectInside(const Rect &r, const Box &b) {
    return r.left >= b.x && r.top >= b.y && r.right <= b.x + b.w && r.bottom <= b.y + b.h &&
           r.left <= r.right && r.top <= r.bottom;
}

bool pointIn(const Rect &r, std::int64_t x, std::int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The content of a layer as edges: its non-transparent pixels, or its canvas when none.
Rect contentEdges(const LayerBase &layer) {
    Rect r;
    if (layer.contentBounds(r) && !r.isEmpty())
        return r;
    const Box &c = layer.rect();
    return {c.x, c.y, c.x + c.w, c.y + c.h};
}

} // namespace

bool blitStepped(BlkPlanes &dst, const PlaneArrayN &src, const Rect &targetRect,
                 const Rect &sourceRect, Point start, Point columnStep, Point rowStep) {
    const std::int32_t n = dst.planeCount;
    // The source may have more planes than the destination; the surplus ones are not read.
    if (n <= 0 || src.planeCount < n || !isUnitAxisStep(columnStep) || !isUnitAxisStep(rowStep))
        return false;
    if (!rectInside(targetRect, dst.box()) || !rectInside(sourceRect, src.box()))
        return false;
    const std::int32_t w = targetRect.right - targetRect.left;
    if (w <= 0)
        return true;
    // The source point of a row's last pixel, w - 1 steps on: from (10, 99) with step (0, -1) and
    // w = 100 it is (10, 0).
    const auto lastOf = [&](Point p) {
        return Point{static_cast<std::int32_t>(p.x + std::int64_t{w - 1} * columnStep.x),
                     static_cast<std::int32_t>(p.y + std::int64_t{w - 1} * columnStep.y)};
    };
    const Point firstLast = lastOf(start);
    // A row runs straight along one axis, so when both of its ends lie in the rectangle, the
    // pixels between them do too. rowValid uses the same test for later rows.
    if (!pointIn(sourceRect, start.x, start.y) || !pointIn(sourceRect, firstLast.x, firstLast.y))
        return false;
    // Rows are gathered a band at a time; a band is read in square tiles so that a turned
    // source (whose rows become columns) is walked along its own rows.
    constexpr std::int32_t kBand = 64;
    std::vector<std::uint8_t> band;
    try {
        band.resize(static_cast<std::size_t>(w) * kBand);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    const Box srcBox = src.box();
    const auto rowValid = [&](Point p) {
        const Point last = lastOf(p);
        return pointIn(sourceRect, p.x, p.y) && pointIn(sourceRect, last.x, last.y);
    };
    for (std::int32_t i = 0; i < n; ++i) {
        const Channel *plane = src.entryAt(i);
        BlkImgChannel *target = dst.plane(i);
        if (!plane || !plane->isValid() || !target)
            return false;
        // Distance in bytes between neighbours of a destination row: a horizontal step moves one
        // byte, a vertical one a whole source row. Step (0, -1) with a stride of 1024 gives -1024.
        const std::int64_t colStride =
            columnStep.x != 0 ? columnStep.x : std::int64_t{columnStep.y} * plane->stride;
        const std::int64_t rowStride =
            rowStep.x != 0 ? rowStep.x : std::int64_t{rowStep.y} * plane->stride;
        for (std::int32_t top = targetRect.top; top < targetRect.bottom; top += kBand) {
            const std::int32_t rows = std::min(kBand, targetRect.bottom - top);
            const Point first{
                static_cast<std::int32_t>(start.x + std::int64_t{top - targetRect.top} * rowStep.x),
                static_cast<std::int32_t>(start.y +
                                          std::int64_t{top - targetRect.top} * rowStep.y)};
            // The rows whose ends both lie in the source: one run, the conditions being
            // linear in the row.
            std::int32_t ra = 0;
            // Rows before ra and from rb on are neither read nor written, so the destination keeps
            // its pixels there.
            while (ra < rows && !rowValid({first.x + ra * rowStep.x, first.y + ra * rowStep.y}))
                ++ra;
            std::int32_t rb = ra;
            while (rb < rows && rowValid({first.x + rb * rowStep.x, first.y + rb * rowStep.y}))
                ++rb;
            if (ra == rb)
                continue;
            const Point p{first.x + ra * rowStep.x, first.y + ra * rowStep.y};
            // The points are in the coordinates of the source box, the plane counts from its own
            // corner, hence the subtraction.
            const std::uint8_t *origin = plane->getPixelPtr(p.x - srcBox.x, p.y - srcBox.y);
            for (std::int32_t x0 = 0; x0 < w; x0 += kBand) {
                const std::int32_t x1 = std::min(w, x0 + kBand);
                for (std::int32_t r = ra; r < rb; ++r) {
                    // The source offset counts from ra, because origin is the start of row ra,
                    // while the band slot counts from 0, so that the write loop below finds row r
                    // at r * w.
                    const std::uint8_t *s = origin + (r - ra) * rowStride + x0 * colStride;
                    std::uint8_t *d = band.data() + static_cast<std::size_t>(r) * w;
                    for (std::int32_t x = x0; x < x1; ++x, s += colStride)
                        d[x] = *s;
                }
            }
            for (std::int32_t r = ra; r < rb; ++r)
                target->writeRow({targetRect.left, top + r}, w,
                                 band.data() + static_cast<std::size_t>(r) * w,
                                 static_cast<std::uint32_t>(w));
        }
    }
    return true;
}

// The result is meant for its middle and need not be an ordered rectangle. On a paper 400 wide, a
// canvas from -100 to 500 gives 0 and 400, middle 200; one from -300 to -100 gives left 0 and
// right -100, middle -50. In both early returns the vertical edges stay uncut.
Rect turnCentreEdges(const Box &canvas, Size paper) {
    const std::int32_t x0 = canvas.x, y0 = canvas.y;
    const std::int32_t x1 = canvas.x + canvas.w, y1 = canvas.y + canvas.h;
    if (x0 > paper.w)
        return {x0, y0, x1, y1};
    Rect r;
    r.left = std::max(x0, 0);
    if (x1 < 0) {
        r.right = x1;
        r.top = y0;
        r.bottom = y1;
        return r;
    }
    r.right = std::min(x1, paper.w);
    if (y0 > paper.h) {
        r.top = y0;
        r.bottom = y1;
    } else {
        r.top = std::max(y0, 0);
        r.bottom = std::min(y1, paper.h);
    }
    return r;
}

// Extra planes count by their presence alone, even when no pixel has alpha.
bool hasSomethingToTurn(const LayerBase &layer) {
    Rect content;
    return layer.hasExtraPlanes() || layer.contentBounds(content);
}

std::unique_ptr<LayerBase> blankTurnedLayer(LayerList &list, const LayerBase &layer,
                                            std::int32_t type) {
    const Size paper = list.paperSize();
    const Box canvas = Box::fromSize(paper);
    std::unique_ptr<LayerBase> blank = list.newLayerObject(layer.index(), type);
    if (!blank || !blank->create(paper, canvas, layer.attrs()) || !blank->initImage() ||
        !blank->copyAttributes(layer))
        return nullptr;
    blank->updateThumbnail(canvas);
    return blank;
}

std::unique_ptr<LayerBase> makeQuarterTurnedLayer(LayerList &list, std::int32_t index,
                                                  std::int32_t turns, LayerCacheCtx *cache) {
    // The mask also folds negative and large counts: -1 becomes 3 and 5 becomes 1.
    const std::int32_t k = turns & 3;
    if (k == 0 || index < 0 || index >= list.count())
        return nullptr;
    LayerBase *old = list.at(index);
    if (!old || !isLayerType(old->type()) || !old->hasImage())
        return nullptr;
    // Decided before the cache is touched, so a layer with nothing to carry turns even when cache
    // is null.
    if (!hasSomethingToTurn(*old))
        return blankTurnedLayer(list, *old, old->type());
    PlaneArrayN *cached = loadCachePlanes(cache, index, *old);
    if (cached == nullptr || cached->kind() != kPlaneArray4Kind)
        return nullptr;
    const PlaneArrayN &flat = *cached;
    // Exact table values: computed sines could be off by a hair, and the truncations to integer
    // below would then land a pixel away.
    static const float kSin[4] = {0, 1, 0, -1};
    static const float kCos[4] = {1, 0, -1, 0};
    const float s = kSin[k], c = kCos[k];
    const Rect content = contentEdges(*old);
    const Size paper = list.paperSize();
    const Rect edges = turnCentreEdges(old->rect(), paper);
    // The halved sum is a whole number, so the centre always lies at a half: edges 0 and 100 give
    // 49.5, edges 0 and 101 too. Offsets from it are halves in both axes, so a turned pixel lands
    // on a whole pixel again.
    const float cx = static_cast<float>((edges.left + edges.right) / 2) - 0.5f;
    const float cy = static_cast<float>((edges.top + edges.bottom) / 2) - 0.5f;
    // The corner pixels turned.
    const float px[4] = {float(content.left), float(content.right - 1), float(content.left),
                         float(content.right - 1)};
    const float py[4] = {float(content.top), float(content.top), float(content.bottom - 1),
                         float(content.bottom - 1)};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = px[i] - cx, dy = py[i] - cy;
        // With k = 1 this is nx = dy + cx, ny = cy - dx. For content of 100 x 60 at the origin on
        // a paper of that size the centre is (49.5, 29.5); corner (0, 0) goes to (20, 79) and (99,
        // 59) to (79, -20), so target becomes x 20 to 80, y -20 to 80.
        const float nx = dx * c + dy * s + cx, ny = dy * c - dx * s + cy;
        minX = i == 0 ? nx : std::min(minX, nx);
        maxX = i == 0 ? nx : std::max(maxX, nx);
        minY = i == 0 ? ny : std::min(minY, ny);
        maxY = i == 0 ? ny : std::max(maxY, ny);
    }
    const Rect target{static_cast<std::int32_t>(minX), static_cast<std::int32_t>(minY),
                      static_cast<std::int32_t>(maxX) + 1, static_cast<std::int32_t>(maxY) + 1};
    // The canvas is the union of target and paper. In the example above it starts at (0, -20) and
    // is 100 x 100.
    const std::int32_t bx = std::min(target.left, 0), by = std::min(target.top, 0);
    const Box canvas{bx, by, std::max(target.right, paper.w) - bx,
                     std::max(target.bottom, paper.h) - by};

    std::unique_ptr<LayerBase> layer = list.newLayerObject(old->index(), old->type());
    if (!layer || !layer->create(paper, canvas, old->attrs()) || !layer->initImage())
        return nullptr;
    // Destination pixel to source point.
    const auto sourceOf = [&](float x, float y) {
        // The inverse of the corner mapping above: the same formula with the sign of s changed.
        return std::pair<float, float>{cx + (x - cx) * c - (y - cy) * s,
                                       cy + (y - cy) * c + (x - cx) * s};
    };
    // The differences between three mapped pixels give the steps. In the example, target corner
    // (20, -20) comes from source (99, 0), its right neighbour from (99, 1) and the one below from
    // (98, 0): colStep is (0, 1), rowStep (-1, 0).
    const auto [sx, sy] = sourceOf(float(target.left), float(target.top));
    const auto [sx1, sy1] = sourceOf(float(target.left + 1), float(target.top));
    const auto [sx2, sy2] = sourceOf(float(target.left), float(target.top + 1));
    const Point start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
    const Point colStep{static_cast<std::int32_t>(sx1 - sx), static_cast<std::int32_t>(sy1 - sy)};
    const Point rowStep{static_cast<std::int32_t>(sx2 - sx), static_cast<std::int32_t>(sy2 - sy)};
    const Box &oc = old->rect();
    const Rect sourceRect{oc.x, oc.y, oc.x + oc.w, oc.y + oc.h};
    if (!blitStepped(*layer->image(), flat, target, sourceRect, start, colStep, rowStep))
        return nullptr;
    if (old->hasExtraPlanes()) {
        // The cache's flat planes take the extra planes in turn (the layer's copy is done).
        PlaneArray4 *extra = nullptr;
        // The order of the conditions matters: createExtraPlanes must succeed before the new
        // layer's extra planes are looked at, and both kinds are checked before the cache is
        // overwritten.
        if (!layer->createExtraPlanes() || old->extraPlanes()->kind() != kBlkPlaneGA8Kind ||
            layer->extraPlanes()->kind() != kBlkPlaneGA8Kind ||
            !cache->cachePlanes(old->extraPlanes(), &extra, nullptr, true) ||
            !blitStepped(*layer->extraPlanes(), *extra, target, sourceRect, start, colStep,
                         rowStep))
            return nullptr;
    }
    layer->copyAttributes(*old);
    layer->updateThumbnail(canvas);
    return layer;
}

bool quarterTurnLayer(LayerList &list, std::int32_t index, std::int32_t turns, LayerCacheCtx *cache,
                      Box &changed, std::unique_ptr<LayerBase> *old) {
    return failOnMemoryFailure(false, [&] {
        std::unique_ptr<LayerBase> turned = makeQuarterTurnedLayer(list, index, turns, cache);
        if (!turned)
            return false;
        // Taken before the move empties turned; the list owns the layer afterwards, and its bounds
        // are still needed below.
        const LayerBase *newLayer = turned.get();
        std::unique_ptr<LayerBase> previous;
        if (!list.replaceAt(index, std::move(turned), &previous) || !previous)
            return false;
        list.renumber();
        // Needs both layers alive, so it comes before previous is handed out. When old is null,
        // previous is deleted on return.
        changed = Box::fromRect(LayerList::unionContentBounds(*previous, *newLayer));
        if (old)
            *old = std::move(previous);
        return true;
    });
}

} // namespace morvane
