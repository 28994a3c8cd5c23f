#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/penDensityCurve.h"
#include "core/brush/penShapeCache.h"
#include "core/brush/penShapeDesc.h"
#include "core/brush/penShapeStamp.h"

#include <cstdint>

namespace morvane {

class PenShapeEntry;
class PenShapeObj;
struct PenDabShape;

// The pen-tip engine's density tables: the table through which stamps turn distance into
// density (entries 0..0xFF0000, centre first), a second one from the curve at the square root
// of the distance, and the curve both were filled from.
struct PenDensityTables {
    std::uint8_t valid = 0;
    ElemBuffer table1{4};
    ElemBuffer table2{4};
    PenDensityCurve curve;
    std::int32_t lastIndex = 0;
};

// The part of the pen-tip engine that pen tips, stamps and the pen-shape cache rely on: the
// density tables, the tip's shape values and options, the dab size, the image tip, the
// engine's own stamp and its cache of rendered stamps.
class PenTipEngine {
public:
    static constexpr std::int32_t kTableLength = 2048;
    static constexpr std::int32_t kCacheCapacity = 500;

    PenTipEngine();
    ~PenTipEngine();
    PenTipEngine(const PenTipEngine &) = delete;
    PenTipEngine &operator=(const PenTipEngine &) = delete;

    void initDensityTables();
    void destroyTables();
    bool allocDensityTables(std::int32_t n);
    bool refillDensityTables();
    const PenDensityCurve &densityCurve() const { return density_.curve; }
    // Takes the curve and refills the tables; false (tables unchanged) for a curve out of range.
    bool setDensityCurve(const PenDensityCurve &curve);
    const std::int32_t *densityTable() const { return density_.table1.as<std::int32_t>(); }
    std::int32_t lastIndex() const { return density_.lastIndex; }
    bool densityValid() const { return density_.valid != 0; }

    void applyShapeValues(const PenShapeValues &values) { shape_ = values; }
    void applyStampOptions(const PenTipOptions &options);
    const PenShapeValues &shapeValues() const { return shape_; }
    const PenTipOptions &stampOptions() const { return options_; }
    void setSize(float radiusPixels) { size_ = radiusPixels; }
    float size() const { return size_; }
    // The image tip drawn instead of a generated one; null for generated tips.
    void setImageTip(const PenShapeObj *tip) { imageTip_ = tip; }
    const PenShapeObj *imageTip() const { return imageTip_; }

    // Renders the entry's stamp for the dab shape and, with a cache, inserts it under key
    // (refused for a key already present; the oldest entry goes when the cache is full).
    bool renderAndInsert(PenShapeCache *cache, PenDabShape &shape, PenShapeEntry *entry,
                         std::uint32_t key);
    // Renders a stamp for the dab shape with the engine's tip.
    bool renderStamp(PenShapeStamp &stamp, PenDabShape &shape);

    PenShapeStamp &ownStamp() { return stamp_; }
    PenShapeCache &cache() { return cache_; }

private:
    PenDensityTables density_;
    PenShapeValues shape_;
    PenTipOptions options_;
    float size_ = 10.0f;
    const PenShapeObj *imageTip_ = nullptr;
    PenShapeStamp stamp_{this};
    PenShapeCache cache_{kCacheCapacity};
};

} // namespace morvane
