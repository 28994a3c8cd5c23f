#include "gui/view/viewRenderer.h"

#include "core/base/appException.h"
#include "core/base/blockResample.h"
#include "core/base/blockWalk.h"
#include "core/base/dibCore.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/messageSink.h"
#include "core/base/scaleImageBL.h"
#include "core/base/scaleImageResize.h"
#include "core/view/displayBlock.h"
#include "core/view/nearestStretch.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace morvane {

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Floor division for block indices of coordinates that may be negative.
std::int32_t floorDiv(std::int32_t v, std::int32_t d) {
    return v >= 0 ? v / d : -((d - 1 - v) / d);
}

// a loses b only where b spans a whole side of it, so the result stays one rectangle.
void subtractSpanning(Rect &a, const Rect &b) {
    if (b.isEmpty() || a.isEmpty())
        return;
    if (b.left <= a.left && b.right >= a.right) {
        if (b.top <= a.top && b.bottom >= a.bottom) {
            a = {};
            return;
        }
        if (b.top <= a.top && b.bottom > a.top)
            a.top = b.bottom;
        else if (b.bottom >= a.bottom && b.top < a.bottom)
            a.bottom = b.top;
    } else if (b.top <= a.top && b.bottom >= a.bottom) {
        if (b.left <= a.left && b.right > a.left)
            a.left = b.right;
        else if (b.right >= a.right && b.left < a.right)
            a.right = b.left;
    }
}

// Left and top below 0 become 0, right and bottom beyond the client are cut to it; an area
// that starts beyond the client stays as it is.
Rect limitToClient(Rect r, Size client) {
    if (r.left >= client.w || r.top >= client.h)
        return r;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, client.w);
    r.bottom = std::min(r.bottom, client.h);
    return r;
}

void warnSmoothFailure(const char *first) {
    MessageSink &sink = threadSink();
    sink.warning(first);
    sink.warning("例外により、スムース画像が作成できませんでした！\n"
                 "回転表示などを正常に行うことができません...");
}

} // namespace

ViewRenderer::ViewRenderer() = default;
ViewRenderer::~ViewRenderer() = default;

bool ViewRenderer::setZoomLevel(std::int32_t level, const Point *anchor) {
    return ViewLayout::setZoomLevel(level, anchor);
}

bool ViewRenderer::prepareRotatedImage() {
    return isRotated() ? prepareSmoothImage() : true;
}

bool ViewRenderer::getBoxSize(Size &out) {
    if (isRotated() && smoothHasArea()) {
        out = smoothImage.rect.size();
        return true;
    }
    out = paperSize;
    return false;
}

bool ViewRenderer::sourceReady() {
    return paperImage != nullptr && paperImage->isValid() && tile.tile.isValid();
}

bool ViewRenderer::querySourceSize(Size &out) {
    if (!sourceReady())
        return false;
    out = {};
    if (paperImage->width <= 0 || paperImage->height <= 0)
        return false;
    out = paperImage->size();
    return true;
}

bool ViewRenderer::reset() {
    ViewLayout::reset();
    delayedDisplay = false;
    antialias = false;
    quality = 0;
    invalidateSmoothImage();
    pendingValid = false;
    pendingRect = {};
    return true;
}

bool ViewRenderer::bindPaperImage(DibCore *image, Size size) {
    paperImage = image;
    paperReader = image != nullptr ? std::make_unique<DibRefBMPIF>(image) : nullptr;
    tile.source = image;
    return tile.setup(size);
}

bool ViewRenderer::smoothCurrent() const {
    return smoothHasArea() && smoothRotation == rotationDeg && smoothScale == scale;
}

void ViewRenderer::invalidateSmoothImage() {
    smoothRotation = 0;
    smoothScale = 0;
}

bool ViewRenderer::smoothNeeded() const {
    return isRotated() || (antialias && (scale < 0x10000 || (scale & 0xFFFF) != 0));
}

Rect ViewRenderer::drawClip(const DibCore &target) const {
    Rect clip = useClipRegion ? clipRegion : Rect{0, 0, target.width, target.height};
    Rect out;
    intersectRect(out, clip, Rect{0, 0, target.width, target.height});
    return out;
}

std::int32_t ViewRenderer::fillOutsidePaper(DibCore &target, const Rect &update, Rect out[4]) {
    const std::int32_t count = subtractRect(update, visibleWindowRect(), out);
    for (std::int32_t i = 0; i < count; ++i) {
        Box band = Box::fromRect(out[i]);
        target.fillBoxClipped(band, background | 0xFF000000u);
    }
    return count;
}

bool ViewRenderer::drawPaper(DibCore &target, Rect &update) {
    if (suspended || paperImage == nullptr || !paperImage->isValid())
        return false;
    Rect area;
    if (!intersectRect(area, update, visibleWindowRect()))
        return false;
    Rect clipped;
    if (!intersectRect(clipped, area, drawClip(target)))
        return false;
    if (beforePaperRead) {
        const Box visible = visiblePaperRect();
        beforePaperRead({visible.x - 1, visible.y - 1, visible.w + 2, visible.h + 2});
    }
    if (!stretchNearest32(target, clipped, *paperImage, paperPos, origin, scale))
        return false;
    update = area;
    return true;
}

bool ViewRenderer::prepareSmoothImage() {
    if (!smoothNeeded())
        return false;
    if (smoothCurrent())
        return true;
    const Size size =
        isRotated() ? displayBoxSize(paperSize, scaleF, sinF, cosF)
                    : Size{static_cast<std::int32_t>((std::int64_t{paperSize.w} * scale) >> 16),
                           static_cast<std::int32_t>((std::int64_t{paperSize.h} * scale) >> 16)};
    // A new grid: every block uniform and stale.
    if (size.w <= 0 || size.h <= 0 || !smoothImage.create({0, 0, size.w, size.h}))
        return false;
    if (delayedDisplay) {
        pendingValid = false;
        smoothRotation = rotationDeg;
        smoothScale = scale;
        return true;
    }
    return renderSmoothImage();
}

bool ViewRenderer::renderSmoothImage() {
    if (!smoothHasArea())
        return false;
    Box rect =
        delayedDisplay ? Box{origin.x, origin.y, clientSize.w, clientSize.h} : smoothImage.rect;
    return renderSmoothBlocks(rect, 0);
}

bool ViewRenderer::renderBlock(BlockPoint p, ScaleImage &scaler, const RotScaleParams *params,
                               bool outsideUniform, const Box *clip, const Box *changed) {
    // The cheap samplings are drawn directly; the smoothing filters go through the scaler.
    const bool reduced = smoothImage.rect.w < paperSize.w || smoothImage.rect.h < paperSize.h;
    const int kind = scaler.kind();
    // The window shows the smooth image's alpha: beside a turned paper the background must be
    // opaque, or the blocks along the paper's edges let the black behind the window through.
    const std::uint32_t outside = background | 0xFF000000u;
    prepareBlockSource(p);
    std::int32_t r;
    if (paperImage != nullptr && displayBlockSupported(kind, params != nullptr, reduced))
        r = renderDisplayBlock(smoothImage, p, *paperImage,
                               kind != kScaleNearest && kind != kScaleResizeNearest, params,
                               outside, clip, changed);
    else if (params != nullptr)
        r = transformIntoBlock(smoothImage, scaler, p, *params, outside); // always whole
    else
        r = scaleIntoBlock(smoothImage, scaler, p, invScale, clip, changed);
    // Only a whole block may become uniform: a part that misses the paper says nothing of the
    // rest of the block.
    if (r == kBlockNoSource && outsideUniform && clip == nullptr && smoothImage.inRange(p)) {
        if (smoothImage.setBlockUniform(p, outside) != kBlockRendered)
            return false;
        smoothImage.blockAt(p).stale = false;
        return true;
    }
    return r == kBlockRendered;
}

bool ViewRenderer::renderSmoothBlocks(Box &rect, std::uint32_t flags) {
    if (!intersectBox(rect, smoothImage.rect))
        return false;
    RotScaleParams params;
    if (isRotated())
        RotScaleParams::init(params, invScale, sin16, cos16, rotationRad, paperSize,
                             smoothImage.rect.size());
    std::unique_ptr<ScaleImage> scaler = chooseScaler(flags);
    forEachBlockInRect(smoothImage, rect, [&](ImgBlock &, BlockPoint at, const Box &) {
        return renderBlock(at, *scaler, isRotated() ? &params : nullptr, true);
    });
    smoothRotation = rotationDeg;
    smoothScale = scale;
    return true;
}

std::int32_t ViewRenderer::changeReach() const {
    // A changed paper pixel reaches every smooth pixel whose filter reads it: up to two smooth
    // pixels where the paper is reduced (the kernels widen with the reduction, the area
    // averaging takes one output pixel's footprint), up to two paper pixels at the display
    // scale where it is enlarged (cubic), plus the floored corners of the changed rectangle
    // and a rotation's turned taps. Three of each covers every scaler with room.
    return 3 + static_cast<std::int32_t>(std::ceil(3.0 * scaleF));
}

void ViewRenderer::prepareBlockSource(BlockPoint p) {
    if (!beforePaperRead)
        return;
    if (isRotated()) {
        beforePaperRead(Box::fromSize(paperSize));
        return;
    }
    // Kernels widen with the reduction: a few paper pixels, and three per smooth pixel.
    const auto reach = 3 + static_cast<std::int32_t>(std::ceil(3.0 * invScaleF));
    const Box b = smoothImage.blockRect(p);
    const auto left = static_cast<std::int32_t>((std::int64_t{b.x} * invScale) >> 16) - reach;
    const auto top = static_cast<std::int32_t>((std::int64_t{b.y} * invScale) >> 16) - reach;
    const auto right =
        static_cast<std::int32_t>((std::int64_t{b.x + b.w} * invScale + 0xFFFF) >> 16) + reach;
    const auto bottom =
        static_cast<std::int32_t>((std::int64_t{b.y + b.h} * invScale + 0xFFFF) >> 16) + reach;
    beforePaperRead({left, top, right - left, bottom - top});
}

Box ViewRenderer::renderChangedArea(const Box &rect, std::uint32_t flags, const Box &changed) {
    Box area = rect;
    if (!intersectBox(area, smoothImage.rect))
        return {};
    RotScaleParams params;
    if (isRotated())
        RotScaleParams::init(params, invScale, sin16, cos16, rotationRad, paperSize,
                             smoothImage.rect.size());
    const RotScaleParams *rotation = isRotated() ? &params : nullptr;
    std::unique_ptr<ScaleImage> scaler = chooseScaler(flags);
    Box touched{};
    forEachBlockInRect(
        smoothImage, area,
        [&](ImgBlock &block, BlockPoint at, const Box &) {
            // A current block with pixels needs only its changed part; a stale or uniform one
            // is rendered whole, for it is out of date beyond the change too.
            const bool current = !block.stale && block.hasData && block.image != nullptr;
            block.stale = true;
            if (current && renderBlock(at, *scaler, rotation, true, &area, &changed))
                return true;
            block.stale = true;
            renderBlock(at, *scaler, rotation, true, nullptr);
            return true;
        },
        &touched);
    return touched;
}

std::unique_ptr<ScaleImage> ViewRenderer::makeScaler(std::int32_t type, std::int32_t &factor) {
    factor = 1;
    if (type == 3) {
        if (detectCpuLevel() >= 2)
            return std::make_unique<ExScaleImageHQ32Simd>(paperReader.get(), &smoothWriter);
        return std::make_unique<ExScaleImageHQ32>(paperReader.get(), &smoothWriter);
    }
    static constexpr std::int32_t kModes[3] = {1, 2, 4}; // nearest, linear, cubic
    auto scaler = std::make_unique<ScaleImageResize32>(paperReader.get(), &smoothWriter);
    scaler->interpolation = kModes[std::clamp(type, 0, 2)];
    return scaler;
}

std::unique_ptr<ScaleImage> ViewRenderer::chooseScaler(std::uint32_t flags) {
    std::int32_t factor = 0;
    if (!antialias)
        return makeScaler(0, factor);
    if ((flags & 4) != 0 || quality <= 0) {
        if (isRotated())
            return std::make_unique<ScaleImageBL32>(paperReader.get(), &smoothWriter);
        return std::make_unique<ScaleImagePBufBL32>(paperReader.get(), &smoothWriter);
    }
    if (quality == 1)
        return makeScaler(2, factor);
    if (quality == 2)
        return makeScaler(3, factor);
    return makeScaler(1, factor);
}

void ViewRenderer::drawSmoothBlock(DibCore &target, BlockPoint p, Point at, const Rect &clip) {
    const ImgBlock *block = smoothImage.findBlock(p);
    if (block == nullptr)
        return;
    // The part of the block inside the image rectangle, in window pixels.
    Box part = smoothImage.blockClip(p);
    Rect dst{at.x, at.y, at.x + part.w, at.y + part.h};
    if (!clipRect(dst, clip))
        return;
    if (!block->hasData || block->image == nullptr) {
        Box fill = Box::fromRect(dst);
        target.fillBoxClipped(fill, block->value | 0xFF000000u);
        return;
    }
    const Box blockBox = smoothImage.blockRect(p);
    const Box src{part.x - blockBox.x + (dst.left - at.x), part.y - blockBox.y + (dst.top - at.y),
                  dst.right - dst.left, dst.bottom - dst.top};
    target.copyRect({dst.left, dst.top}, *block->image, src);
}

bool ViewRenderer::drawSmoothCore(DibCore &target, Rect &update) {
    if (suspended || !smoothNeeded() || !prepareSmoothImage() || !smoothHasArea())
        return false;
    if (!clipRect(update, visibleWindowRect()))
        return false;
    Size b;
    std::int32_t s;
    layoutBasis(b, s);
    const double sf = s / 65536.0;
    const Point imageAt{static_cast<std::int32_t>(std::floor(-origin.x * sf)) + paperPos.x,
                        static_cast<std::int32_t>(std::floor(-origin.y * sf)) + paperPos.y};
    const Rect imageRect{imageAt.x, imageAt.y,
                         imageAt.x + static_cast<std::int32_t>(std::ceil(b.w * sf)),
                         imageAt.y + static_cast<std::int32_t>(std::ceil(b.h * sf))};
    Rect inter;
    if (!intersectRect(inter, imageRect, update))
        return false;
    RotScaleParams params;
    if (isRotated())
        RotScaleParams::init(params, invScale, sin16, cos16, rotationRad, paperSize,
                             smoothImage.rect.size());
    const std::int32_t bs = smoothImage.blockSize;
    const std::int32_t bx0 = floorDiv(inter.left - imageAt.x, bs);
    const std::int32_t bx1 = floorDiv(inter.right - 1 - imageAt.x, bs);
    const std::int32_t by0 = floorDiv(inter.top - imageAt.y, bs);
    const std::int32_t by1 = floorDiv(inter.bottom - 1 - imageAt.y, bs);
    std::unique_ptr<ScaleImage> scaler = chooseScaler(0);
    const std::int64_t t0 = nowMs();
    const Rect rangeArea{imageAt.x + bx0 * bs, imageAt.y + by0 * bs, imageAt.x + (bx1 + 1) * bs,
                         imageAt.y + (by1 + 1) * bs};
    update = rangeArea;
    // A block rendered here goes to the target whole; one that was current only where the
    // target is being updated.
    const Rect clip = drawClip(target);
    Rect updateClip;
    if (!intersectRect(updateClip, clip, inter))
        updateClip = {};
    Rect painted{};
    Rect completed{};
    bool stopped = false;
    for (std::int32_t by = by0; by <= by1 && !stopped; ++by) {
        for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
            bool fresh = false;
            const ImgBlock *block = smoothImage.findBlock({bx, by});
            if (delayedDisplay && block != nullptr && block->stale)
                fresh =
                    renderBlock({bx, by}, *scaler, isRotated() ? &params : nullptr, isRotated());
            const Point at{imageAt.x + bx * bs, imageAt.y + by * bs};
            if (block != nullptr) {
                drawSmoothBlock(target, {bx, by}, at, fresh ? clip : updateClip);
                painted = unionOfRects(painted, Rect{at.x, at.y, at.x + bs, at.y + bs});
            }
            if (fresh && nowMs() >= t0 + budgetMs) {
                stopped = true;
                break;
            }
        }
        if (!stopped)
            completed = unionOfRects(completed, Rect{rangeArea.left, imageAt.y + by * bs,
                                                     rangeArea.right, imageAt.y + (by + 1) * bs});
    }
    if (stopped || pendingValid) {
        const Rect area = limitToClient(rangeArea, clientSize);
        pendingRect = pendingValid ? unionOfRects(pendingRect, area) : area;
        subtractSpanning(pendingRect, completed);
        pendingValid = !pendingRect.isEmpty();
    }
    update = painted;
    if (!clipRect(update, visibleWindowRect()))
        update = {};
    return true;
}

bool ViewRenderer::drawSmooth(DibCore &target, Rect &update) {
    try {
        return drawSmoothCore(target, update);
    } catch (const std::exception &e) {
        warnSmoothFailure(isMemoryFailure(e) ? "メモリ例外が発生しました！ (5)\n"
                                             : "例外が発生しました！ (4)\n");
    } catch (...) {
        warnSmoothFailure("不正な例外が発生しました (8)\n");
    }
    return false;
}

Box ViewRenderer::markStaleBlocks(const Box &rect) {
    Box touched{};
    forEachBlockInRect(
        smoothImage, rect,
        [](ImgBlock &block, BlockPoint, const Box &) { return markStale(block); }, &touched);
    return touched;
}

bool ViewRenderer::paperRectChanged(DibCore *image, const Box &r, std::uint32_t flags) {
    (void)image; // the engine keeps drawing the image it was bound to
    Rect window;
    if (!smoothNeeded()) {
        if (smoothHasArea() && smoothScale != 0) {
            const float f = smoothScale / 65536.0f;
            const std::int32_t x0 = static_cast<std::int32_t>(std::floor(r.x * f));
            const std::int32_t y0 = static_cast<std::int32_t>(std::floor(r.y * f));
            markStaleBlocks({x0, y0, static_cast<std::int32_t>(std::ceil((r.x + r.w) * f)) - x0,
                             static_cast<std::int32_t>(std::ceil((r.y + r.h) * f)) - y0});
        }
        window.left = static_cast<std::int32_t>(std::floor((r.x - origin.x) * scaleF)) + paperPos.x;
        window.top = static_cast<std::int32_t>(std::floor((r.y - origin.y) * scaleF)) + paperPos.y;
        // A paper pixel's window columns end at the ceiling of its scaled far edge; from the
        // floored left edge plus the ceiled width alone one column can be missing at a
        // fractional scale.
        window.right = std::max(
            window.left + static_cast<std::int32_t>(std::ceil(r.w * scaleF)),
            static_cast<std::int32_t>(std::ceil((r.x + r.w - origin.x) * scaleF)) + paperPos.x);
        window.bottom = std::max(
            window.top + static_cast<std::int32_t>(std::ceil(r.h * scaleF)),
            static_cast<std::int32_t>(std::ceil((r.y + r.h - origin.y) * scaleF)) + paperPos.y);
    } else {
        Box rect;
        if (!isRotated()) {
            const std::int32_t x0 = static_cast<std::int32_t>(std::floor(r.x * scaleF));
            const std::int32_t y0 = static_cast<std::int32_t>(std::floor(r.y * scaleF));
            rect = {x0, y0, static_cast<std::int32_t>(std::ceil((r.x + r.w - 1) * scaleF)) - x0 + 1,
                    static_cast<std::int32_t>(std::ceil((r.y + r.h - 1) * scaleF)) - y0 + 1};
        } else {
            rect = paperRectToBoxRect(r);
        }
        // Every smooth pixel whose filter reads a changed paper pixel.
        const std::int32_t reach = changeReach();
        const Box reached{rect.x - reach, rect.y - reach, rect.w + 2 * reach, rect.h + 2 * reach};
        Box touched{};
        if ((flags & 2) != 0 || !delayedDisplay) {
            // Rendered now, only where it changed; every pixel gets the value a render of its
            // whole block gives it. The repaint covers what was rendered.
            if (!isRotated())
                rect = reached;
            // An image of another zoom or angle is rebuilt whole at the next paint.
            if (smoothCurrent())
                touched = renderChangedArea(reached, flags, r);
        } else {
            touched = markStaleBlocks(reached);
        }
        if ((flags & 0x8000) != 0)
            rect = touched;
        if (isRotated()) {
            // Layout scale 1.0; the repaint covers the filters' reach, which the smooth
            // image has just taken.
            if ((flags & 0x8000) == 0)
                rect = reached;
            window.left = rect.x - origin.x + paperPos.x;
            window.top = rect.y - origin.y + paperPos.y;
            window.right = window.left + rect.w;
            window.bottom = window.top + rect.h;
        } else {
            // Back to paper pixels, widened by the reach of the smoothing filters.
            const float factor = invScale / 65536.0f;
            const std::int32_t px0 = static_cast<std::int32_t>(std::floor(rect.x * factor));
            const std::int32_t px1 =
                static_cast<std::int32_t>(std::ceil((rect.x + rect.w - 1) * factor));
            const std::int32_t py0 = static_cast<std::int32_t>(std::floor(rect.y * factor));
            const std::int32_t py1 =
                static_cast<std::int32_t>(std::ceil((rect.y + rect.h - 1) * factor));
            window.left =
                static_cast<std::int32_t>(std::floor((px0 - 4 - origin.x) * scaleF)) + paperPos.x;
            window.top =
                static_cast<std::int32_t>(std::floor((py0 - 4 - origin.y) * scaleF)) + paperPos.y;
            window.right =
                window.left + static_cast<std::int32_t>(std::ceil((px1 - px0 + 9) * scaleF));
            window.bottom =
                window.top + static_cast<std::int32_t>(std::ceil((py1 - py0 + 9) * scaleF));
        }
    }
    if (view == nullptr)
        return true;
    if ((flags & 2) == 0) {
        view->hostInvalidateRect(window, false);
        return true;
    }
    if (view->hostFlipped()) {
        window = limitToClient(window, clientSize);
        const std::int32_t width = window.right - window.left;
        window.left = clientSize.w - window.right;
        window.right = window.left + width;
    }
    view->hostPaintNow(window, (flags & 0x20000) != 0);
    return true;
}

bool ViewRenderer::setSmoothMode(bool on, std::int32_t newQuality) {
    const bool changed = on != antialias || newQuality != quality;
    antialias = on;
    quality = newQuality;
    if (changed)
        invalidateSmoothImage();
    return changed;
}

bool ViewRenderer::dropSmoothImage() {
    if (!antialias)
        return false;
    if (quality < 1)
        antialias = false;
    quality = 0;
    invalidateSmoothImage();
    return true;
}

} // namespace morvane
