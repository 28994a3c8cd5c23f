/*
 * Keeps one set of stamps for unrotated round dabs on a fixed grid of radii, to be shared by the
 * caches of several engines. After bindEngine has set the round tip, prebuild walks the grid in
 * portions, and findStandard serves a dab that falls on the grid or renders it on demand. Both
 * render through buildStandard and depend on largest_, which stays 0 until prebuild is called with
 * a bound engine, so findStandard returns null before that.
 */
#include "core/brush/penShapeCacheHolder.h"

#include "core/brush/penDabShape.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kHalf = 0x8000;
// Lies above the 16 pixels up to which precision mode 3 caches nothing, so keyOf does not refuse a
// standard radius for being small.
constexpr std::int32_t kSmallest = 20 << 16;

// The grid of standard radii: half pixels below 90, whole pixels below 120, even above.
std::int32_t standardRadius(std::int32_t r) {
    // 16.16 values are cut with masks: 45.7 pixels becomes 45.5, 100.5 becomes 100 and 121 becomes
    // 120.
    if (r < (90 << 16))
        return r & ~0x7FFF;
    if (r < (120 << 16))
        return r & ~0xFFFF;
    return r & ~0x1FFFF;
}

PenDabShape standardShape(std::int32_t radius) {
    const Point centre{kHalf, kHalf};
    return PenDabShape(radius, 0, &centre, 0, 1, nullptr);
}

} // namespace

PenShapeCacheHolder::PenShapeCacheHolder() : PenShapeCache(kCapacity) {}

bool PenShapeCacheHolder::bindEngine(PenTipEngine *engine) {
    engine_ = engine;
    const PenShapeValues round{1000, 1000, 0, 0};
    const PenTipOptions options{1, 1, 1, 0, 0};
    if (engine) {
        engine->applyShapeValues(round);
        engine->applyStampOptions(options);
        setDensityCurve(engine->densityCurve());
    }
    // Mode 3 leaves half-pixel radii from 20 to 90 pixels, whole ones to 120 and even ones above
    // unchanged, so keyOf does not move a radius that is on the grid.
    setPrecisionMode(3);
    // Stamps survive a new binding unless they were made for another outline; then progress_
    // returns to 0 so that prebuild starts again at 20 pixels.
    if (round.flattening != shapeValues().flattening || round.angle != shapeValues().angle) {
        clear();
        takeShape(round, options);
        progress_ = 0;
    }
    return true;
}

PenShapeEntry *PenShapeCacheHolder::buildStandard(PenDabShape &shape, std::uint32_t key) {
    // A full holder refuses, because insert would delete the oldest stamp while an engine's cache
    // may still be borrowing it.
    if (!engine_ || count() >= capacity())
        return nullptr;
    PenShapeEntry *entry = makePenShapeEntry(key, engine_, tipOptions(), nullptr, 0, 1);
    if (!entry)
        return nullptr;
    engine_->setSize(static_cast<float>(shape.radius) / 65536.0f);
    if (!engine_->renderAndInsert(this, shape, entry, key)) {
        delete entry;
        return nullptr;
    }
    return entry;
}

PenShapeEntry *PenShapeCacheHolder::findStandard(const PenShapeCache &engineCache,
                                                 PenDabShape &shape, std::uint32_t &key) {
    if (!engine_ || largest_ <= 0)
        return nullptr;
    if (engineCache.shapeValues().flattening != shapeValues().flattening ||
        engineCache.shapeValues().angle != shapeValues().angle ||
        engineCache.imageSerial() != imageSerial())
        return nullptr;
    // Called only to quantise shape in place, so the shape stays rounded even when null is
    // returned.
    engineCache.keyOf(shape);
    if (shape.radius < kSmallest || shape.radius > largest_)
        return nullptr;
    if (standardRadius(shape.radius) != shape.radius || shape.angle != 0 || shape.x != kHalf ||
        shape.y != kHalf || shape.dir != 1 || shape.rotation || shape.imageTip)
        return nullptr;
    key = keyOf(shape);
    if (key == 0)
        return nullptr;
    if (PenShapeEntry *entry = findKey(key))
        return entry;
    return buildStandard(shape, key);
}

std::int32_t PenShapeCacheHolder::prebuild(std::int32_t largest, std::int32_t upper) {
    if (!engine_)
        return 0;
    largest_ = std::max(largest_, largest);
    if (progress_ >= upper)
        return 0;
    std::int32_t steps = 0;
    std::int32_t c = progress_;
    // Radii run 20, 20.5 and so on to 90, 91 to 120, then 122. The test at the end lets one step
    // pass upper: from 0 with upper at 20 pixels, it takes 20 and 20.5 and returns 2.
    do {
        bool last = false;
        if (c < kSmallest) {
            c = kSmallest;
        } else if (c < (90 << 16)) {
            c = (c & ~0x7FFF) + 0x8000;
        } else if (c < (120 << 16)) {
            c = (c & ~0xFFFF) + 0x10000;
        } else {
            // A previous call may have stopped at an odd largest_ such as 125; rounding to 124
            // first puts the next step back on the even grid at 126.
            if (c <= largest_)
                c &= ~0x1FFFF;
            c = std::min(c + 0x20000, largest_);
            last = c >= largest_;
        }
        // Half-pixel radii count as steps but are not rendered here; findStandard builds them when
        // a dab asks.
        if ((c & 0xFFFF) == 0) {
            PenDabShape shape = standardShape(c);
            const std::uint32_t key = keyOf(shape);
            if (key == 0)
                break;
            if (!findKey(key) && (count() >= capacity() || !buildStandard(shape, key)))
                break;
        }
        // Reached only when the step succeeded, so after a break the next call tries the same
        // radius again.
        progress_ = c;
        ++steps;
        if (last)
            break;
    } while (c <= upper);
    return steps;
}

} // namespace morvane
