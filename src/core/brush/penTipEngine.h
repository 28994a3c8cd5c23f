#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/penDab.h"
#include "core/brush/penDensityCurve.h"
#include "core/brush/penEngineLink.h"
#include "core/brush/penMethodParams.h"
#include "core/brush/penShapeCache.h"
#include "core/brush/penShapeDesc.h"
#include "core/brush/penShapeStamp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class PenBufCore;
class PenMethodObj;
class PenShapeCacheHolder;
class PenShapeEntry;
class PenShapeObj;
class PenTarget;
class PenTextureSampler;
struct PenDabShape;
struct PenKindState;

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

// Turns a pen tip, a brush and one stroke point into a dab on a dab target. It keeps copies of
// the brush and tip settings, the colours, the density tables the stamps are built through, the
// current stamp with a cache of rendered stamps, the dab record, scratch rows and the pen
// buffers of the kinds that read the picture. Every owner uses it in the same order: settings,
// prepareTarget once per stroke (or image), then drawDab for every dab. Nothing throws; failures
// are false or null results. The fields of PenEngineLink (colours, the settings a target
// copies, the current stamp, ...) are kept current for the targets.
class PenTipEngine : public PenEngineLink {
public:
    static constexpr std::int32_t kTableLength = 2048;
    static constexpr std::int32_t kCacheCapacity = 500;
    static constexpr std::int32_t kCurveLength = 16384;

    PenTipEngine();
    ~PenTipEngine() override;
    PenTipEngine(const PenTipEngine &) = delete;
    PenTipEngine &operator=(const PenTipEngine &) = delete;

    // Density tables.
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

    // Settings. Each answers whether anything it compares changed.
    bool applyMethod(const PenMethodObj &method);
    bool applyShape(const PenShapeObj *tip, bool density, bool size, bool options);
    bool setColors(const PenColors &colours, bool force);
    std::int32_t setTexture(PenTextureSampler *sampler, std::int32_t mode, std::int32_t combine);
    bool setSizeGroup(const PenShapeValues &group);
    bool setTipOptions(const PenTipOptions &options);
    bool setStampMode(std::int32_t mode);
    void setCurveExponent(float exponent);
    // The radius in pixels: the size group's radius and the dab's half extents; the dab's
    // colours and no-threshold flag are cleared.
    void setSize(float radiusPixels);
    void setSnap(bool on) { snap_ = on ? 1 : 0; }
    void enableCache(bool on) { cacheEnabled_ = on ? 1 : 0; }
    bool cacheEnabled() const { return cacheEnabled_ != 0; }
    // The main frame's cache of standard shapes, which must outlive this engine.
    void setSharedCache(PenShapeCacheHolder *shared);
    PenShapeCacheHolder *sharedCache() const { return sharedCache_; }
    void applyShapeValues(const PenShapeValues &values) { shape_ = values; }
    void applyStampOptions(const PenTipOptions &options);

    // What a target runs for the current dab.
    bool drawKindDab(PenTarget &target) override;
    bool drawGenericDab(PenTarget &target) override;
    void jitterDabColor() override;

    // Per stroke and per dab.
    bool prepareTarget(PenTarget *target, const PenDabPoint &firstPoint);
    bool drawDab(PenTarget *target, const PenDabPoint &point, std::int32_t radius,
                 std::int32_t angle, std::uint32_t colour);
    // One dab at the angle of the tip (tenths of a degree as 16.16 degrees).
    bool drawDabAtTipAngle(PenTarget *target, const PenDabPoint &point, std::int32_t radius,
                           std::uint32_t colour);
    // Selects or renders the stamp for a dab at the origin without drawing it; fractionOut gets
    // the stamp's sub-pixel offset (16.16, both below one).
    bool prepareStamp(std::int32_t radius, std::int32_t angle, Point &fractionOut);
    void refreshImageNib();
    // The jittered colour of the current dab from its base colour.
    void jitterColor();
    bool jitterOn() const { return jitterOn_ != 0; }
    // Whether colour jitter can change the colour from dab to dab for these settings.
    bool jitterPossible() const;

    // Queries of the stroke walk; radii 16.16.
    std::int32_t tipRadius() const;
    Point halfExtents() const;
    Point halfExtentsPixels(std::int32_t radius) const;
    std::int32_t scaledRadius(std::int32_t radius) const;
    std::int32_t scaleByNib(std::int32_t value, std::int32_t factor) const;
    bool isShaped() const;
    bool turnsWithStroke() const;

    // State read by the pen kinds and the dab targets.
    const PenMethodParams &method() const { return method_; }
    const PenShapeValues &shapeValues() const { return shape_; }
    const PenTipOptions &stampOptions() const { return options_; }
    float size() const { return static_cast<float>(shape_.radius) * 0.01f; }
    const PenShapeObj *imageTip() const { return imageTip_; }
    void setImageTip(const PenShapeObj *tip) { imageTip_ = tip; }
    std::int32_t nibZoom() const { return nibZoom_; }
    Size nibSize() const { return nibSize_; }
    bool perDabTransform() const { return perDabTransform_ != 0; }
    PenTextureSampler *textureSampler() const { return sampler_; }
    float curveExponent() const { return curveExponent_; }
    PenDab &dab() { return dab_; }
    const PenDab &dab() const { return dab_; }
    PenTarget *target() const { return target_; }
    PenShapeStamp *currentStamp() const { return stamp; }
    Point stampOrigin() const { return origin_; }
    std::uint32_t currentKey() const { return currentKey_; }
    PenShapeStamp &ownStamp() { return stamp_; }
    PenShapeCache &cache() { return cache_; }

    // Working memory of the pen kinds.
    std::uint8_t *coverageRow() { return scratch_.data(); }
    std::uint64_t coverageCapacity() const { return scratch_.count(); }
    std::uint8_t *channelBuffer() { return channels_.data(); }
    std::uint64_t channelCapacity() const { return channels_.byteSize(); }
    std::int32_t preparedWidth = 0;
    PenBufCore *penBuffer(std::int32_t index) const;
    const std::string &penBufferType() const { return bufferType_; }
    // Keeps both buffers when they exist and the target names the type as before; otherwise
    // makes two new ones through the target. True when both exist.
    bool createPenBuffers(std::int32_t type);
    PenBufCore *source = nullptr;  // the buffer a dab takes its pixels from
    Point capturePosition;         // whole pixels of the last capture
    std::int32_t captureCount = 0; // captures since the stroke began
    std::int32_t margin = 0;       // pixels around the dab that area operations need
    PenKindState &kindState();     // created on first use

    // Renders the entry's stamp for the dab shape and, with a cache, inserts it under key
    // (refused for a key already present; the oldest entry goes when the cache is full).
    bool renderAndInsert(PenShapeCache *cache, PenDabShape &shape, PenShapeEntry *entry,
                         std::uint32_t key);
    // Renders a stamp for the dab shape with the engine's tip.
    bool renderStamp(PenShapeStamp &stamp, PenDabShape &shape);

private:
    bool prepareDab(const PenDabPoint &point, Point half, std::uint32_t colour, std::uint32_t seed);
    // The stamp for a dab: the key when it came from or went into the cache, 0 for the own
    // stamp and -2 when a stamp could not be cached.
    std::int64_t selectStamp(PenDabShape &shape);
    void useOwnStamp();
    void updateNibSize();
    void returnLentStamps();
    bool renderCurrent(PenDabShape &shape, bool exact);
    // Selects (or renders) the stamp of a dab; a cached stamp's phase goes to fraction.
    bool useStamp(PenDabShape &shape, Point &fraction);
    bool ensureRows(std::int32_t width, std::int32_t channels);
    void attach(PenTarget *target);
    PenDabShape dabShape(std::int32_t radius, std::int32_t angle, Point fraction) const;
    bool drawPrepared(PenTarget *target);
    void syncLink();

    PenDensityTables density_;
    const PenShapeObj *imageTip_ = nullptr;
    std::uint8_t nibInUse_ = 0;
    std::int32_t nibZoom_ = 0;
    Size nibSize_;
    PenTextureSampler *sampler_ = nullptr;
    PenShapeValues shape_;
    PenTipOptions options_;
    PenShapeStamp stamp_{this};
    Point origin_; // the stamp's negated origin offset
    std::uint8_t perDabTransform_ = 0;
    std::uint8_t snap_ = 0;
    std::int32_t stampMode_ = 1;
    PenMethodParams method_;
    std::uint8_t jitterOn_ = 0;
    std::uint32_t jitterSeed_ = 0; // the generator's seed for the current dab
    ElemBuffer curve_{4};
    float curveExponent_ = 0.0f;
    std::uint8_t cacheEnabled_ = 0;
    PenShapeCache cache_{kCacheCapacity};
    std::uint32_t currentKey_ = 0;
    PenShapeEntry *currentEntry_ = nullptr;
    PenShapeCacheHolder *sharedCache_ = nullptr;
    // Keys (the shared cache's) of the lent stamps that were moved to this engine; they are
    // handed back to the shared cache's engine when this one goes.
    std::vector<std::uint32_t> lentKeys_;
    PenDab dab_;
    PenTarget *target_ = nullptr;
    std::unique_ptr<PenBufCore> buffers_[2];
    std::string bufferType_;
    AlignedArray scratch_{4};
    AlignedArray channels_{1};
    std::unique_ptr<PenKindState> kindState_;
};

} // namespace morvane
