#include "core/brush/penTipEngine.h"

#include "core/brush/penDabShape.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeObj.h"

namespace morvane {

PenTipEngine::PenTipEngine() {
    initDensityTables();
    allocDensityTables(kTableLength);
    stamp_.setOptions(options_.density, options_.coverage, options_.curve);
}

PenTipEngine::~PenTipEngine() {
    // The cached stamps go before the tables they were built from.
    cache_.clear();
    destroyTables();
}

void PenTipEngine::initDensityTables() {
    density_.valid = 0;
    density_.table1.release();
    density_.table2.release();
    density_.curve = PenDensityCurve{};
    density_.lastIndex = 0;
}

void PenTipEngine::destroyTables() {
    density_.table1.release();
    density_.table2.release();
}

bool PenTipEngine::allocDensityTables(std::int32_t n) {
    if (n <= 0 || !density_.table1.alloc(n) || !density_.table2.alloc(n))
        return false;
    density_.lastIndex = n - 1;
    density_.curve.fillTable(density_.table1.as<std::int32_t>(), density_.table2.as<std::int32_t>(),
                             n);
    density_.valid = 1;
    return true;
}

bool PenTipEngine::refillDensityTables() {
    if (!density_.table1.data() || !density_.table2.data())
        return false;
    density_.curve.fillTable(density_.table1.as<std::int32_t>(), density_.table2.as<std::int32_t>(),
                             density_.lastIndex + 1);
    return true;
}

bool PenTipEngine::setDensityCurve(const PenDensityCurve &curve) {
    // A curve out of range leaves the engine's curve and tables as they were.
    if (!curve.inRange())
        return false;
    density_.curve = curve;
    return refillDensityTables();
}

void PenTipEngine::applyStampOptions(const PenTipOptions &options) {
    options_ = options;
    stamp_.setOptions(options.density, options.coverage, options.curve);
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
        entry->curve = density_.curve;
    }
    return true;
}

} // namespace morvane
