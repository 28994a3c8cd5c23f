/*
 * Draws single dabs: it picks or renders a stamp, places and clips the dab, and has the target
 * draw it. prepareTarget must come first, because it sizes the working rows and decides whether
 * the stamp changes with each dab. For an image tip the stamp is chosen before the dab is placed,
 * as its size is the dab's size; for a generated tip the dab is clipped first, so one that misses
 * the target costs no rendering. Stamps come from the engine's cache, from a shared cache that
 * lends them, or from the engine's own stamp as the fallback.
 */
#include "core/base/blockResample.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penDabShape.h"
#include "core/brush/penKinds_p.h"
#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeObj.h"
#include "core/brush/penTarget.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace morvane {

namespace {

// v with its fractional 16 bits replaced (the whole part kept, also for negative v).
std::int32_t withFraction(std::int32_t v, std::int32_t fraction) {
    // Masking the unsigned bits rounds the whole part down. For -1.25 pixels (-81920) and a
    // fraction of 0x8000 the result is -98304, or -1.5: whole part -2 plus a half.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(v) & ~0xFFFFu) |
                                     static_cast<std::uint32_t>(fraction & 0xFFFF));
}

} // namespace

// Hands the target a bare pointer to the current stamp, so this has to be repeated whenever
// another stamp is selected.
void PenTipEngine::attach(PenTarget *target) {
    target_ = target;
    target->attachEngine(this);
    target->setStamp(stamp);
}

bool PenTipEngine::ensureRows(std::int32_t width, std::int32_t channels) {
    if (width < 0)
        return false;
    // The sizes are matched exactly, so the rows are reallocated for a narrower target too. A
    // width of 640 with 4 channels gives a scratch count of 740 and 4 * 640 + 256 = 2816 channel
    // bytes.
    const std::uint64_t scratch = static_cast<std::uint64_t>(width) + 100;
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(std::max(4, channels)) * static_cast<std::uint64_t>(width) + 256;
    // A failed allocation leaves both freed: no dab may run on rows of the old size.
    if ((scratch_.count() != scratch && !scratch_.resize(scratch)) ||
        (channels_.count() != bytes && !channels_.resize(bytes))) {
        scratch_.release();
        channels_.release();
        return false;
    }
    return true;
}

void PenTipEngine::updateNibSize() {
    std::int32_t w = 0, h = 0;
    // Without an image, or when it has no size at this zoom, the nib size becomes empty.
    if (!imageTip_ || !imageTip_->imageSizeAt(nibZoom_, w, h)) {
        nibSize_ = {};
        return;
    }
    // The angle is in tenths of a degree: 450 is 45 degrees, with a sine of 46340 in 16.16. The
    // turned box is rounded up to whole pixels so that no edge is cut off.
    if (shape_.angle != 0) {
        const double a = shape_.angle / 10.0 * 3.14159265358979323846 / 180.0;
        const auto sine = static_cast<std::int32_t>(std::sin(a) * 65536.0);
        const auto cosine = static_cast<std::int32_t>(std::cos(a) * 65536.0);
        const Size turned = rotatedBoxSize({w << 16, h << 16}, 0x10000, sine, cosine);
        w = static_cast<std::int32_t>((std::int64_t{turned.w} + 0xFFFF) >> 16);
        h = static_cast<std::int32_t>((std::int64_t{turned.h} + 0xFFFF) >> 16);
    }
    nibSize_ = {w, h};
}

bool PenTipEngine::prepareTarget(PenTarget *target, const PenDabPoint &firstPoint) {
    if (!target)
        return false;
    // The link fields must be current before syncFromEngine copies them.
    syncLink();
    attach(target);
    if (!target->syncFromEngine())
        return false;
    if (!ensureRows(target->size().w, target->channelCount()))
        return false;
    // The stamp has to follow each dab when a tip that is not a circle turns with the stroke, or
    // when angle jitter is active. halfExtents then measures the stamp instead of the nib.
    perDabTransform_ = (method_.rotateWithStroke && isShaped()) ||
                               (method_.tipJitterOff == 0 && method_.angleJitter != 0)
                           ? 1
                           : 0;
    preparedWidth = 0;
    if (nibInUse_ && imageTip_) {
        // The zoom is read from the tip again, so a change made since applyShape is picked up
        // before the kind prepares itself.
        nibZoom_ = imageTip_->zoom;
        updateNibSize();
    } else {
        nibZoom_ = 0;
        nibSize_ = {};
    }
    return runPenKindPrepare(*this, firstPoint);
}

// Key 0 and a null entry mark the current stamp as uncached.
void PenTipEngine::useOwnStamp() {
    currentKey_ = 0;
    currentEntry_ = nullptr;
    stamp = &stamp_;
}

PenDabShape PenTipEngine::dabShape(std::int32_t radius, std::int32_t angle, Point fraction) const {
    return PenDabShape(radius, angle, &fraction, perDabTransform_,
                       static_cast<std::uint8_t>(stampMode_), nibInUse_ ? imageTip_ : nullptr);
}

// Tries this engine's cache, then the shared one, then renders a new entry. The shape may be
// altered by the lookup, and useStamp reads the stamp's phase from it afterwards.
std::int64_t PenTipEngine::selectStamp(PenDabShape &shape) {
    if (!cacheEnabled_) {
        useOwnStamp();
        return 0;
    }
    // The cache is told of everything its stamps depend on, with -1 standing for no image. This
    // can drop entries, so the current entry and stamp are cleared before the lookup.
    cache_.configure(density_.curve, shape_, options_,
                     nibInUse_ && imageTip_ ? imageTip_->serial : -1, method_.linePrecision);
    currentKey_ = 0;
    currentEntry_ = nullptr;
    stamp = nullptr;
    std::uint32_t key = 0;
    // Keeps the shape as requested, because find works on the caller's copy and the shared lookup
    // needs the original.
    PenDabShape asked = shape;
    if (PenShapeEntry *hit = cache_.find(shape, key)) {
        // An entry owned elsewhere was lent, so it is bound again to this engine and its present
        // options. An entry of this cache only needs its combine index refreshed, and a new
        // rendering if it is no longer ready.
        if (hit->owner != &cache_) {
            hit->rebind(this, options_, sampler_, stamp_.textureMode, stamp_.combineIndex, false);
        } else {
            hit->stamp.setCombine(stamp_.combineIndex, true);
            if (!hit->stamp.ready)
                hit->stamp.ready = renderStamp(hit->stamp, shape) ? 1 : 0;
        }
        currentKey_ = key;
        currentEntry_ = hit;
        stamp = &hit->stamp;
        return key;
    }
    // A miss that yields no key cannot be cached, so the own stamp is rendered for this dab.
    if (key == 0) {
        useOwnStamp();
        return 0;
    }
    // A standard shape lent by the shared cache is listed here too, never copied.
    if (sharedCache_) {
        std::uint32_t sharedKey = 0;
        if (PenShapeEntry *lent = sharedCache_->findStandard(cache_, asked, sharedKey);
            lent && cache_.insert(key, lent)) {
            lent->rebind(this, options_, sampler_, stamp_.textureMode, stamp_.combineIndex, false);
            // The shared cache's key is noted, not this cache's, because returnLentStamps looks
            // the entry up over there. Each key is listed once.
            if (std::find(lentKeys_.begin(), lentKeys_.end(), sharedKey) == lentKeys_.end())
                lentKeys_.push_back(sharedKey);
            currentKey_ = key;
            currentEntry_ = lent;
            stamp = &lent->stamp;
            return key;
        }
    }
    // The cache owns the entry once it is inserted; until then a rendering that throws for
    // want of memory must not lose it.
    std::unique_ptr<PenShapeEntry> entry(
        makePenShapeEntry(key, this, options_, sampler_, stamp_.textureMode, stamp_.combineIndex));
    if (entry && renderAndInsert(&cache_, shape, entry.get(), key)) {
        currentKey_ = key;
        // Ownership passes to the cache only here, after a successful insert; on failure the
        // unique_ptr frees the entry.
        currentEntry_ = entry.release();
        stamp = &currentEntry_->stamp;
        return key;
    }
    useOwnStamp();
    // Tells useStamp to render the own stamp without the exact radius, as a cached stamp would
    // have been.
    return -2;
}

void PenTipEngine::setSharedCache(PenShapeCacheHolder *shared) {
    // Must run before the pointer changes, since the keys belong to the old shared cache.
    returnLentStamps();
    sharedCache_ = shared;
}

// Only entries still bound to this engine are given back; one that has since been bound to another
// engine is left alone.
void PenTipEngine::returnLentStamps() {
    // A lent stamp must not keep pointing at an engine that is gone.
    if (sharedCache_ && sharedCache_->engine())
        for (const std::uint32_t key : lentKeys_)
            if (PenShapeEntry *entry = sharedCache_->findKey(key);
                entry && entry->stamp.engine == this)
                entry->rebind(sharedCache_->engine(), sharedCache_->tipOptions(), nullptr, 0, 1,
                              true);
    lentKeys_.clear();
}

// Leaves the current stamp rendered and its origin set. The fraction is overwritten only for a
// cached stamp, whose phase may differ from the one asked for; with the own stamp the caller's
// value stands.
bool PenTipEngine::useStamp(PenDabShape &shape, Point &fraction) {
    const std::int64_t selected = selectStamp(shape);
    if (selected == 0 || selected == -1 || selected == -2) {
        // The own stamp, rendered for this dab (at the exact radius unless caching failed).
        if (!renderCurrent(shape, selected == 0))
            return false;
    } else {
        fraction = {shape.x & 0xFFFF, shape.y & 0xFFFF};
    }
    origin_ = {-stamp->centreX, -stamp->centreY};
    return stamp->ready != 0;
}

bool PenTipEngine::renderCurrent(PenDabShape &shape, bool exact) {
    stamp->exactRadius = exact ? 1 : 0;
    return renderStamp(*stamp, shape);
}

bool PenTipEngine::renderStamp(PenShapeStamp &stamp, PenDabShape &shape) {
    const Point position{shape.x, shape.y};
    // Stamps turn the other way round from the dab angle.
    const std::int32_t degrees = -(shape.angle / 65536);
    if (shape.imageTip)
        return stamp.setImage(shape.imageTip, degrees, &position);
    std::int32_t radius = shape.radius;
    const std::int32_t flattening = shape_.flattening / 10;
    if (flattening == 100)
        return stamp.setCircle(radius, &position);
    return stamp.setEllipse(radius, flattening, degrees, &position);
}

// Without a cache this only renders. On false the entry was not inserted and still belongs to the
// caller, whether rendering failed or the key was refused.
bool PenTipEngine::renderAndInsert(PenShapeCache *cache, PenDabShape &shape, PenShapeEntry *entry,
                                   std::uint32_t key) {
    if (!entry)
        return false;
    entry->owner = cache;
    // Cached stamps are quantised like their keys.
    entry->stamp.exactRadius = 0;
    if (!renderStamp(entry->stamp, shape))
        return false;
    if (cache) {
        if (!cache->insert(key, entry))
            return false;
        // Records the curve the stamp was built through; applyShape updates it when it rebuilds
        // the alpha.
        entry->curve = density_.curve;
    }
    return true;
}

// Fills the dab record and readies the target's rows. It answers false when there is nothing to
// draw, either because the pressure is zero or less or because the rectangle lies outside the
// target.
bool PenTipEngine::prepareDab(const PenDabPoint &point, Point half, std::uint32_t colour,
                              std::uint32_t seed) {
    if (point.pressure <= 0)
        return false;
    jitterOn_ = jitterPossible() ? 1 : 0;
    if (jitterOn_)
        jitterSeed_ = seed;
    dab_.noThreshold = 0;
    dab_.x = point.x;
    dab_.y = point.y;
    dab_.pressure = point.pressure;
    // A tiny radius is raised to the smallest half extent, and drawDab renders generated stamps
    // from this raised value.
    dab_.halfWidth = std::max(half.x, PenDab::kSmallestHalf);
    dab_.halfHeight = std::max(half.y, PenDab::kSmallestHalf);
    dab_.baseColour = dab_.colour = colour;
    dab_.setRect(true);
    if (!dab_.clip(target_->targetRect.toRect()))
        return false;
    target_->dabRect = dab_.clipped;
    // The target keeps its own pointer to the stamp, taken when it was attached: choosing this
    // dab's stamp may since have emptied the cache that held the old one (a new image tip).
    target_->setStamp(stamp);
    return target_->prepareRows();
}

bool PenTipEngine::drawDab(PenTarget *target, const PenDabPoint &asked, std::int32_t radius,
                           std::int32_t angle, std::uint32_t colour) {
    if (!target)
        return false;
    PenDabPoint point = asked;
    // Seeded from the position as given, so that a replayed stroke jitters the same way.
    const std::uint32_t seed =
        static_cast<std::uint32_t>(asked.x) * static_cast<std::uint32_t>(asked.y);
    // Snapping moves the dab to the middle of its pixel, so x = 3.2 becomes 3.5. The seed was
    // taken earlier and is unaffected.
    if (options_.binLevel != 0 && snap_) {
        point.x = withFraction(point.x, 0x8000);
        point.y = withFraction(point.y, 0x8000);
    }
    Point fraction{point.x & 0xFFFF, point.y & 0xFFFF};
    attach(target);
    if (nibInUse_ && imageTip_) {
        PenDabShape shape = dabShape(radius, angle, fraction);
        if (!useStamp(shape, fraction))
            return false;
        // The dab takes the phase the stamp was rendered with, so that position and stamp agree.
        point.x = withFraction(point.x, fraction.x);
        point.y = withFraction(point.y, fraction.y);
        if (!prepareDab(point, {stamp->halfX, stamp->halfY}, colour, seed))
            return false;
    } else {
        if (!prepareDab(point, {radius, radius}, colour, seed))
            return false;
        PenDabShape shape = dabShape(dab_.halfWidth, angle, fraction);
        // Generated dabs keep their own phase; a cached stamp's differs by its quantisation.
        Point cachedFraction = fraction;
        if (!useStamp(shape, cachedFraction))
            return false;
    }
    return drawPrepared(target);
}

bool PenTipEngine::drawPrepared(PenTarget *target) {
    // Attached again because a generated dab chooses its stamp after prepareDab, and the target
    // would otherwise still hold the previous one.
    attach(target);
    target->beginDab();
    const bool drawn = target->drawDab();
    // Runs even when drawing failed, so each beginDab is matched.
    target->endDab();
    return drawn;
}

bool PenTipEngine::drawDabAtTipAngle(PenTarget *target, const PenDabPoint &point,
                                     std::int32_t radius, std::uint32_t colour) {
    // Tenths of a degree become 16.16 degrees: 450 gives 45 * 65536 = 2949120.
    const auto angle = static_cast<std::int32_t>(shape_.angle * 0.1 * 65536.0);
    return drawDab(target, point, radius, angle, colour);
}

bool PenTipEngine::prepareStamp(std::int32_t radius, std::int32_t angle, Point &fractionOut) {
    // The phase asked for is half a pixel on both axes; it stays so unless a cached stamp reports
    // its own.
    fractionOut = {0x8000, 0x8000};
    const std::int32_t r =
        nibInUse_ && imageTip_ ? radius : std::max(radius, PenDab::kSmallestHalf);
    PenDabShape shape = dabShape(r, angle, fractionOut);
    return useStamp(shape, fractionOut);
}

bool PenTipEngine::createPenBuffers(std::int32_t type) {
    if (!target_)
        return false;
    const std::string name = target_->penBufTypeName(type);
    // Both buffers must exist for reuse, so a call after a failed creation tries again even under
    // the same type name.
    if (buffers_[0] && buffers_[1] && name == bufferType_)
        return true;
    buffers_[0].reset();
    buffers_[1].reset();
    // The source may point into a buffer that was just freed.
    source = nullptr;
    buffers_[0] = target_->createPenBuf(type);
    buffers_[1] = target_->createPenBuf(type);
    bufferType_ = name;
    return buffers_[0] && buffers_[1];
}

} // namespace morvane
