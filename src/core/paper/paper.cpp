#include "core/paper/paper.h"

#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/messageSink.h"
#include "core/base/paperLimits.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

Rect boxToRect(const Box &b) {
    return b.toRect();
}

// The placement of an image of `size` inside `frame`: centred unscaled when it fits, else the
// largest centred box of its aspect (aspects compared in single precision, integer divisions
// with the products first).
Box centredPlacement(Size frame, Size size) {
    if (frame.w >= size.w && frame.h >= size.h) {
        return {(frame.w - size.w) / 2, (frame.h - size.h) / 2, size.w, size.h};
    }
    const float paperAspect = static_cast<float>(size.w) / static_cast<float>(size.h);
    const float frameAspect = static_cast<float>(frame.w) / static_cast<float>(frame.h);
    if (paperAspect == frameAspect) {
        return {0, 0, frame.w, frame.h};
    }
    if (paperAspect > frameAspect) {
        const auto h = static_cast<std::int32_t>(std::int64_t{frame.w} * size.h / size.w);
        return {0, (frame.h - h) / 2, frame.w, h};
    }
    const auto w = static_cast<std::int32_t>(std::int64_t{size.w} * frame.h / size.h);
    return {(frame.w - w) / 2, 0, w, frame.h};
}

// Runs draw; when it fails, or throws (the exception then passes on), runs undone first.
template <class Draw, class Undone> bool drawOrElse(Draw &&draw, Undone &&undone) {
    try {
        if (draw())
            return true;
    } catch (...) {
        undone();
        throw;
    }
    undone();
    return false;
}

} // namespace

Paper::Paper(const PaperLimits *limits) : limits_(limits), layers_(limits), compositor_(layers_) {
    composite_.create(64, 64, true);
    maskRows_.attach(this, &masks_);
    reduced_.setQuality(1, 2);
    // A paper without its texture still works: the texture simply never becomes active.
    bool textureReady = false;
    try {
        textureReady = texture_.init();
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
    }
    if (!textureReady)
        logError("Paper: failed to initialize ActiveTexture.\n");
}

bool Paper::resetReducedImage() {
    return reduced_.configure(ReducedImage::kTarget, {0, 0, width_, height_}, &composite_);
}

void Paper::setPaperColor(std::uint32_t color) {
    paperColor_ = color;
    layers_.setPaperColor(color);
}

bool Paper::fitComposite() {
    if (composite_.isValid() && composite_.width == width_ && composite_.height == height_) {
        return true;
    }
    return composite_.create(width_, height_, true);
}

void Paper::resetQueue() {
    previewBehind_ = false;
    queue_.reset(kQueueSlots, {0, 0, width_, height_});
}

bool Paper::setup(Size size, std::int32_t resolution) {
    return setupPaper(size, resolution, true);
}

bool Paper::setupForLoad(Size size, std::int32_t resolution) {
    return setupPaper(size, resolution, false);
}

bool Paper::setupPaper(Size size, std::int32_t resolution, bool fillComposite) {
    resolution_ = resolution == 0 ? kDefaultResolution
                                  : std::clamp(resolution, kMinResolution, kMaxResolution);
    width_ = std::clamp(size.w, limits_->minWidth, limits_->maxWidth);
    height_ = std::clamp(size.h, limits_->minHeight, limits_->maxHeight);
    layers_.setPaperSize({width_, height_});

    std::unique_ptr<LayerBase> layer =
        layers_.createLayer(0, {0, 0, width_, height_}, kLayerTypeNormal, 0, 255);
    if (layer == nullptr) {
        return false;
    }
    layer->setName(layers_.nextLayerName());
    if (!layer->initImage()) {
        return false;
    }
    const std::int32_t position = layers_.insertAfter(0, std::move(layer));
    layers_.renumber();
    if (position != 0) {
        return false;
    }
    if (!fitComposite()) {
        return false;
    }
    if (!failOnMemoryFailure(false, [&] {
            pending_.reset({width_, height_}, false);
            return true;
        })) {
        return false;
    }
    compositeUnset_ = !fillComposite;
    if (fillComposite) {
        composite_.fillAll(paperColor_);
    }
    resetReducedImage();
    resetQueue();
    return createSelectionMask();
}

bool Paper::setupFromImage(BMP &bitmap) {
    BmpBMPIF image(&bitmap);
    if (!image.isValid()) {
        return false;
    }
    const Size size = image.getSize();
    if (!setup(size, dpiFromPelsPerMeter(bitmap.xPelsPerMeter()))) {
        return false;
    }
    LayerBase &bottom = *layers_.at(0);
    Point at{0, 0};
    Box from = Box::fromSize(size);
    if (!bottom.image()->copyFromImage(at, image, from)) {
        return false;
    }
    bottom.compact();
    bottom.updateThumbnail(Box::fromSize(size));
    return recomposeAll();
}

bool Paper::setSize(Size size) {
    const std::int32_t w = std::max(size.w, PaperLimits::kMinSide);
    const std::int32_t h = std::max(size.h, PaperLimits::kMinSide);
    // Every tile of the new size waits to be drawn until the composite below is drawn.
    PendingTiles tiles;
    if (!failOnMemoryFailure(false, [&] {
            tiles.reset({w, h}, true);
            return true;
        })) {
        return false;
    }
    const std::int32_t oldW = width_;
    const std::int32_t oldH = height_;
    width_ = w;
    height_ = h;
    if (!failOnMemoryFailure(false, [&] { return fitComposite(); })) {
        width_ = oldW;
        height_ = oldH;
        return false;
    }
    layers_.setPaperSize({w, h});
    // The new size holds from here. The reduced image, the composite and the preview only show
    // the layers: one that cannot be made now is made again by the next update. A composite
    // that cannot be drawn stays pending and shows the paper colour meanwhile, never memory
    // nobody wrote, and the preview is laid out only over a composite that was written.
    compositeUnset_ = true;
    pending_ = std::move(tiles);
    failOnMemoryFailure(false, [&] {
        resetReducedImage();
        resetQueue();
        Box whole{0, 0, width_, height_};
        if (composeRect(whole, nullptr)) {
            compositeUnset_ = false;
        } else {
            fillUnsetComposite();
        }
        return layoutPreview();
    });
    fillUnsetComposite();
    return true;
}

void Paper::fillUnsetComposite() {
    if (compositeUnset_) {
        composite_.fillAll(paperColor_);
        pending_.markPending({0, 0, width_, height_});
        compositeUnset_ = false;
    }
}

void Paper::recomposeLazily() {
    pending_.reset({width_, height_}, true);
    // Every tile is written before anything reads it.
    compositeUnset_ = false;
    previewBehind_ = updatePreview({0, 0, width_, height_}, true);
}

bool Paper::ensureComposed(const Box &rect) {
    if (!pending_.any())
        return true;
    return pending_.drawRuns(rect, [this](const Box &run) {
        Box area = run;
        if (failOnMemoryFailure(false, [&] { return compositor_.composeRect(composite_, area); }))
            return true;
        composite_.fillBox(run, paperColor_);
        return false;
    });
}

bool Paper::composeRect(Box &rect, const ComposeOverrides *overrides) {
    const Box asked = rect;
    bool took = false;
    if (pending_.any()) {
        // Without overrides this call draws the tiles it covers whole just as a pending tile
        // would be drawn; the rest must be whole before it draws over them.
        const std::int32_t before = pending_.count();
        if (overrides == nullptr)
            pending_.markDrawn(rect);
        took = pending_.count() != before;
        ensureComposed(rect);
    }
    // What a failed call may have left half drawn is drawn whole by the next read; the tiles
    // it took over show the paper colour meanwhile, never unset memory.
    const auto leaveUndrawn = [&] {
        pending_.markPending(asked);
        Box area = asked;
        if (took && clipBoxToSize(area, {width_, height_}))
            composite_.fillBox(area, paperColor_);
    };
    return drawOrElse([&] { return compositor_.composeRect(composite_, rect, overrides); },
                      leaveUndrawn);
}

bool Paper::recompose(Box &rect, const ComposeOverrides *overrides, bool deferred) {
    const Box whole{0, 0, width_, height_};
    if (!composeRect(rect, overrides)) {
        fillUnsetComposite();
        return false;
    }
    if (rect == whole) {
        compositeUnset_ = false;
    }
    updatePreview(rect, deferred);
    return true;
}

bool Paper::recomposeAll(const ComposeOverrides *overrides) {
    Box whole{0, 0, width_, height_};
    return recompose(whole, overrides, false);
}

std::int32_t Paper::setCurrentLayer(std::int32_t index, bool compactPrevious) {
    const std::int32_t n = layers_.count();
    const std::int32_t clamped = n == 0 || index < 0 ? 0 : std::min(index, n - 1);
    const std::int32_t previous = currentLayer_;
    currentLayer_ = clamped;
    if (clamped != previous) {
        if (compactPrevious) {
            if (LayerBase *left = layers_.at(previous)) {
                left->compact();
            }
        }
        if (LayerBase *now = layers_.at(clamped)) {
            now->compact();
        }
    }
    return currentLayer_;
}

std::int32_t Paper::effectiveLayerIndex() {
    if (layers_.rowsBuilt() != layers_.count() && layers_.buildRows() < 0) {
        return -1;
    }
    const std::vector<LayerRow> &rows = layers_.rows();
    if (rows.empty()) {
        return -1;
    }
    const std::int32_t current = currentLayer_;
    const LayerRow *match = nullptr;
    if (current < 0) {
        match = &rows.front();
    } else if (current >= layers_.count()) {
        match = &rows.back();
    } else {
        for (const LayerRow &row : rows) {
            const bool hit = row.collapsed != 0
                                 ? (row.childCount >= 0 ? row.index <= current &&
                                                              current <= row.index + row.childCount
                                                        : row.index == current)
                                 : row.index == current;
            if (hit) {
                match = &row;
                break;
            }
        }
    }
    if (match == nullptr) {
        return -1;
    }
    if (match->collapsed != 0 && match->index != current) {
        return setCurrentLayer(match->index, true);
    }
    return current;
}

bool Paper::layoutPreview() {
    if (!preview_.isValid() || preview_.width <= 0 || preview_.height <= 0 || width_ <= 0 ||
        height_ <= 0) {
        return false;
    }
    placement_ = centredPlacement({preview_.width, preview_.height}, {width_, height_});
    preview_.fillAll(paperColor_);
    // With tiles still pending the preview fills in with the idle steps that composite them.
    const bool lazily = pending_.any();
    const bool drawn = updatePreview({0, 0, composite_.width, composite_.height}, lazily);
    // A preview that could not be drawn waits in the queue (updatePreview says so).
    if (drawn)
        previewBehind_ = lazily;
    return drawn;
}

bool Paper::updatePreview(const Box &rect, bool deferred) {
    if (deferred && queue_.capacity() > 0 && !queue_.bounds().isEmpty() &&
        queue_.add(boxToRect(rect))) {
        return true;
    }
    queue_.subtract(boxToRect(rect));
    if (!preview_.isValid() || preview_.width <= 0 || preview_.height <= 0) {
        return false;
    }
    // The paper-to-preview ratio rounded up to whole pixels, so the scaled edge is redrawn.
    const auto mx =
        static_cast<std::int32_t>(((std::int64_t{width_} << 16) / preview_.width + 0xFFFF) >> 16);
    const auto my =
        static_cast<std::int32_t>(((std::int64_t{height_} << 16) / preview_.height + 0xFFFF) >> 16);
    const Box area{rect.x - mx, rect.y - my, rect.w + 2 * mx, rect.h + 2 * my};
    // What cannot be drawn now waits in the queue for a later pass, and a thumbnail taken
    // meanwhile draws the preview first.
    const auto drawLater = [&] {
        queue_.add(boxToRect(rect));
        previewBehind_ = true;
    };
    return drawOrElse([&] { return drawPreviewArea(area); }, drawLater);
}

bool Paper::drawPreviewArea(const Box &area) {
    // The reductions read around the area by up to two of their factors (at most the paper's
    // longer side over 256 pixels).
    const std::int32_t reach = std::max(width_, height_) / 256 + 2;
    if (!ensureComposed({area.x - reach, area.y - reach, area.w + 2 * reach, area.h + 2 * reach}))
        return false;
    DibBMPIF preview(&preview_, preview_.stride > 0);
    if (reduced_.isReady()) {
        // Drawn from the reduced image or not at all: one drawn another way would not match the
        // rest of the preview, so an area whose reduction failed (short of memory) waits for a
        // later pass, which reduces it again.
        Box part = area;
        return reduced_.update(part) && drawReducedPart(area);
    }
    DibBMPIF composite(&composite_, composite_.stride > 0);
    ExScaleImageHQ32 scaler(&composite, &preview);
    return scaleSourcePart(scaler, &composite, area, &preview, placement_);
}

bool Paper::drawReducedPart(const Box &area) {
    // The preview pixels of the area, as a drawing of the whole reduced image gives them: each
    // is filtered from the reduced shown around it, beyond the area too, at the whole picture's
    // scale, so the preview drawn in slices is the preview drawn at once. The reduced image is
    // small (512 x 512 at most); scaling all of it costs little beside the reduction itself.
    const Box reference = reduced_.mappedConfigured();
    Box part = reduced_.map(area);
    if (!intersectBox(part, reference) || placement_.w <= 0 || placement_.h <= 0) {
        return false;
    }
    // The reduced edges mapped onto the placement as the scalers map them (truncated).
    const auto edge = [](std::int32_t at, std::int32_t from, std::int32_t span, std::int32_t size) {
        return static_cast<std::int32_t>(std::int64_t{at - from} * size / span);
    };
    Box shown{edge(part.x, reference.x, reference.w, placement_.w),
              edge(part.y, reference.y, reference.h, placement_.h), 0, 0};
    shown.w = edge(part.x + part.w, reference.x, reference.w, placement_.w) - shown.x;
    shown.h = edge(part.y + part.h, reference.y, reference.h, placement_.h) - shown.y;
    if (!clipBoxToSize(shown, placement_.size())) {
        return false;
    }
    Dib32 whole;
    if (!failOnMemoryFailure(false,
                             [&] { return whole.create(placement_.w, placement_.h, true); })) {
        return false;
    }
    DibBMPIF to(&whole, true);
    if (!reduced_.drawTo({0, 0, width_, height_}, to, Box::fromSize(placement_.size()), true)) {
        return false;
    }
    preview_.copyRect({placement_.x + shown.x, placement_.y + shown.y}, whole, shown);
    return true;
}

bool Paper::previewIdleStep() {
    // Nobody asked for this work: memory short is "nothing done", and a slice that could not
    // be drawn waits in the queue for a later pass.
    return failOnMemoryFailure(false, [this] {
        if (queue_.capacity() > 0 && !queue_.bounds().isEmpty() && queue_.count() > 0) {
            Rect &first = queue_.at(0);
            if (first.isEmpty()) {
                queue_.removeAt(0);
                return false;
            }
            const std::int32_t height = first.bottom - first.top;
            Box slice{first.left, first.top, first.right - first.left, height};
            if (height <= kIdleRows) {
                queue_.removeAt(0);
                previewBehind_ = previewBehind_ && queue_.count() > 0;
            } else {
                slice.h = std::min(height / 2, kIdleRows);
                first.top += slice.h;
            }
            if (updatePreview(slice, false))
                return true;
        }
        // The tiles nobody has read yet, a row at a time (the preview's slices take theirs).
        return pending_.any() && ensureComposed(pending_.firstPendingRow());
    });
}

bool Paper::renderPreviewTo(Dib32 &target) {
    // Short of memory there is no thumbnail: false, as for any other failure.
    return failOnMemoryFailure(false, [&] {
        if (previewBehind_) {
            previewBehind_ = false;
            if (!updatePreview({0, 0, width_, height_}, false))
                return false;
        }
        if (placement_.w > kMaxThumbnail || placement_.h > kMaxThumbnail) {
            // The whole preview image scaled down to at most 256 x 256, keeping its aspect.
            const Size size{preview_.width, preview_.height};
            if (size.w <= 0 || size.h <= 0) {
                return false;
            }
            const Box fitted = centredPlacement({kMaxThumbnail, kMaxThumbnail}, size);
            if (!target.create(fitted.w, fitted.h, true)) {
                return false;
            }
            DibBMPIF from(&preview_, preview_.stride > 0);
            DibBMPIF to(&target, true);
            ExScaleImageHQ32 scaler(&from, &to);
            return scaler.scale(Box::fromSize(size), {0, 0, fitted.w, fitted.h});
        }
        if (!ensureImageSize(target, {placement_.w, placement_.h}, true)) {
            return false;
        }
        Box src = placement_;
        Point at{0, 0};
        if (!clipBoxToSize(src, {preview_.width, preview_.height}) ||
            !clipTransfer({target.width, target.height}, {preview_.width, preview_.height}, at,
                          src)) {
            return false;
        }
        target.copyRect(at, preview_, src);
        return true;
    });
}

bool fillChannelsClipped(Dib32 &image, Box &rect, std::uint32_t color, std::uint32_t channels) {
    if (!image.clipBox(rect)) {
        return false;
    }
    image.fillChannels(rect, color, channels);
    return true;
}

} // namespace morvane
