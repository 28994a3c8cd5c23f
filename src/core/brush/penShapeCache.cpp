#include "core/brush/penShapeCache.h"

#include "core/base/messageSink.h"
#include "core/brush/penDabShape.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeObj.h"

#include <array>
#include <cstdio>

namespace morvane {

namespace {

constexpr std::int32_t px(std::int32_t pixels) {
    return pixels << 16;
}

// One band of radii of the quantiser: up to `upTo` pixels, offsets rounded down to
// 1/offsetSteps pixel (0: centred on one half pixel) and the radius to 1/radiusSteps.
struct Band {
    std::int32_t upTo;
    std::int32_t offsetSteps;
    std::int32_t radiusSteps;
};

// Per precision mode: radii up to notCached pixels are drawn uncached, then the bands, then
// centred dabs with whole-pixel radii up to wholeUpTo and even radii above.
struct Precision {
    std::int32_t notCached;
    std::array<Band, 4> bands;
    std::int32_t bandCount;
    std::int32_t wholeUpTo;
};

constexpr std::array<Precision, 4> kPrecision{{
    {3, {{{6, 4, 2}, {16, 2, 2}, {32, 0, 2}}}, 3, 64},
    {5, {{{20, 4, 4}, {50, 2, 2}, {75, 0, 2}}}, 3, 100},
    {8, {{{16, 8, 8}, {32, 4, 4}, {60, 2, 2}, {80, 0, 2}}}, 4, 110},
    {16, {{{32, 8, 8}, {50, 4, 4}, {70, 2, 2}, {90, 0, 2}}}, 4, 120},
}};

std::int32_t roundDown(std::int32_t v, std::int32_t steps) {
    return v & ~((65536 / steps) - 1);
}

} // namespace

PenShapeCache::PenShapeCache(std::int32_t capacity) : capacity_(capacity) {}

PenShapeCache::~PenShapeCache() {
    clear();
}

void PenShapeCache::releaseEntry(PenShapeEntry *entry) {
    if (entry && (entry->owner == this || entry->owner == nullptr))
        delete entry;
}

bool PenShapeCache::configure(const PenDensityCurve &curve, const PenShapeValues &shape,
                              const PenTipOptions &options, std::int32_t imageSerial,
                              std::int32_t precisionMode) {
    curve_ = curve;
    precisionMode_ = precisionMode;
    // Options, radius and minimum radius are taken at every call, like the curve: find()
    // hands the options to each stamp it returns and rebuilds the alpha of those that differ,
    // and the tip's current radius is the one that keyOf leaves exact. Only a new outline
    // (flattening, angle or image) makes the cached stamps useless.
    options_ = options;
    const bool sameOutline = shape.flattening == shape_.flattening && shape.angle == shape_.angle &&
                             imageSerial == imageSerial_;
    shape_ = shape;
    if (sameOutline)
        return false;
    resetMemo();
    clear();
    imageSerial_ = imageSerial;
    return true;
}

bool PenShapeCache::quantizeGenerated(PenDabShape &shape) const {
    const Precision &p = kPrecision[static_cast<std::size_t>(
        precisionMode_ >= 0 && precisionMode_ <= 3 ? precisionMode_ : 0)];
    const std::int32_t r = shape.radius;
    if (r <= px(p.notCached))
        return false;
    // The tip's own radius (hundredths of a pixel, single precision) is never rounded.
    const auto tipRadius =
        static_cast<std::int32_t>(static_cast<float>(shape_.radius) * 0.01f * 65536.0f);
    const bool exact = r == tipRadius;
    std::int32_t offsetSteps = 0, radiusSteps = 0;
    for (std::int32_t i = 0; i < p.bandCount; ++i)
        if (r <= px(p.bands[static_cast<std::size_t>(i)].upTo)) {
            offsetSteps = p.bands[static_cast<std::size_t>(i)].offsetSteps;
            radiusSteps = p.bands[static_cast<std::size_t>(i)].radiusSteps;
            break;
        }
    if (offsetSteps > 0) {
        shape.x = roundDown(shape.x, offsetSteps);
        shape.y = roundDown(shape.y, offsetSteps);
    } else {
        shape.x = shape.y = 0x8000;
    }
    if (!exact) {
        if (radiusSteps > 0)
            shape.radius = roundDown(r, radiusSteps);
        else
            shape.radius = r <= px(p.wholeUpTo) ? r & ~0xFFFF : r & ~0x1FFFF;
    }
    if (r > px(10))
        shape.dir = 1;
    return true;
}

std::uint32_t PenShapeCache::keyOf(PenDabShape &shape) const {
    const PenShapeObj *tip = shape.imageTip;
    std::int32_t size; // whole pixels that decide how finely the angle is kept
    if (!tip) {
        if (!quantizeGenerated(shape))
            return 0;
        size = (shape.radius + 0xFFFF) >> 16;
    } else {
        std::int32_t r = shape.radius >> 16;
        if (r != tip->zoom) {
            const auto half = static_cast<std::int32_t>(tip->largerSide * 100 / 200.0);
            r = half >= 25 ? r & ~1 : r & ~3;
            if (r < tip->zoomMin)
                r = tip->zoomMin;
            else if (r > tip->zoomMax)
                r = tip->zoomMax;
        }
        size = static_cast<std::int32_t>(r * tip->largerSide / 200.0);
        const std::int32_t keep = size >= 12 ? ~0xFFFF : ~0x7FFF;
        shape.x &= keep;
        shape.y &= keep;
        shape.dir = 0;
        shape.radius = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) << 16);
    }
    std::int32_t t = (shape.angle / 360) & 0xFFFF;
    if (shape.rotation && t != 0) {
        if (size >= 40)
            t &= 0xFC00;
        else
            t &= tip ? 0xF800 : 0xFE00;
        shape.angle = t * 360;
    }
    return ((static_cast<std::uint32_t>(shape.radius >> 12) & 0x7FFFu) << 17) |
           (static_cast<std::uint32_t>(shape.dir ? 1 : 0) << 16) |
           (static_cast<std::uint32_t>(t >> 8) << 8) |
           ((static_cast<std::uint32_t>(shape.y >> 12) & 0xFu) << 4) |
           (static_cast<std::uint32_t>(shape.x >> 12) & 0xFu);
}

PenShapeEntry *PenShapeCache::findKey(std::uint32_t key) {
    if (memoValid_ && memoKey_ == key)
        return memoEntry_;
    const auto it = map_.find(key);
    if (it == map_.end() || !it->second.entry)
        return nullptr;
    memoValid_ = true;
    memoKey_ = key;
    memoEntry_ = it->second.entry;
    return memoEntry_;
}

PenShapeEntry *PenShapeCache::find(PenDabShape &shape, std::uint32_t &key) {
    key = keyOf(shape);
    if (key == 0)
        return nullptr;
    PenShapeEntry *entry = findKey(key);
    if (!entry)
        return nullptr;
    const bool changed =
        entry->stamp.setOptions(options_.density, options_.coverage, options_.curve);
    if (!changed && entry->curve == curve_)
        return entry;
    entry->stamp.ready = entry->stamp.rebuildAlpha(entry->stamp.engine) ? 1 : 0;
    entry->curve = curve_;
    return entry;
}

bool PenShapeCache::insert(std::uint32_t key, PenShapeEntry *entry) {
    if (!entry)
        return false;
    if (!entry->owner)
        entry->owner = this;
    if (map_.count(key))
        return false;
    if (static_cast<std::int32_t>(map_.size()) >= capacity_ && !order_.empty()) {
        remove(order_.back());
    }
    order_.push_front(key);
    map_.emplace(key, Slot{entry, order_.begin()});
    memoValid_ = true;
    memoKey_ = key;
    memoEntry_ = entry;
    entry->curve = curve_;
    return true;
}

bool PenShapeCache::remove(std::uint32_t key) {
    const auto it = map_.find(key);
    if (it == map_.end())
        return false;
    const Slot slot = it->second;
    map_.erase(it);
    // The memo must never point at a released entry.
    if (memoValid_ && memoKey_ == key)
        resetMemo();
    releaseEntry(slot.entry);
    order_.erase(slot.order);
    return true;
}

void PenShapeCache::clear() {
    resetMemo();
    while (!order_.empty())
        remove(order_.back());
}

std::int32_t PenShapeCache::dump(std::uint32_t mask, std::uint32_t value) const {
    if (order_.empty())
        return 0;
    char line[128];
    std::snprintf(line, sizeof line, "PenShapeCache: dump count=%d\n", count());
    logInfo(line);
    if (mask) {
        std::snprintf(line, sizeof line, " mask:value = %08x:%08x\n", mask, value);
        logInfo(line);
    }
    std::int32_t listed = 0;
    for (const std::uint32_t key : order_) {
        if (mask)
            logInfo((key & mask) == value ? "*" : " ");
        std::snprintf(line, sizeof line, "%08x: r=%04d.%1x, ofs=(%1x,%1x), deg=%03d, dir=%d\n", key,
                      key >> 21, (key >> 17) & 0xF, key & 0xF, (key >> 4) & 0xF, (key >> 8) & 0xFF,
                      (key >> 16) & 1);
        logInfo(line);
        ++listed;
    }
    return listed;
}

} // namespace morvane
