#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/penPlaneTarget.h"

#include <array>
#include <vector>

namespace morvane {

class StrokePenTarget;

// What a stroke target asks of the object that owns it.
class StrokeTargetOwner {
public:
    virtual ~StrokeTargetOwner() = default;
    // After every dab that was drawn: the kind-8 target's owner adds the clipped dab
    // rectangle to its update list; the kind-6 target's owner mirrors the dab into the
    // border plane when it keeps a copy of it.
    virtual void afterDab(StrokePenTarget &target) = 0;
    // Image index of the owner's list for the image-stamp target, or null.
    virtual PlaneArrayN *stampImage(std::int32_t index) = 0;
};

// The stroke's dab target: a plane target that blends whole rows, with the 16-bit hooks of
// the blend modes, the burn and dodge work rows and tracking plane, and the watercolour
// kinds' channel store, colour sums and margin buffer. Its kind is kStrokeTargetKind,
// kImageStampTargetKind or kCoverageStrokeTargetKind. It paints four planes B, G, R, A: over
// fewer planes its rows and pixels are refused.
class StrokePenTarget : public PenPlaneTarget {
public:
    static constexpr std::int32_t kWorkRows = 6;
    static constexpr std::int32_t kChannelValues = 8;

    explicit StrokePenTarget(StrokeTargetOwner *owner = nullptr,
                             std::int32_t kind = kStrokeTargetKind);
    ~StrokePenTarget() override;

    std::int32_t targetKind() const override { return kind_; }
    bool prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                           std::uint32_t color) override;
    // Final, so that the row operations ask it without a virtual call a row.
    bool keepRowBuffers() const final;
    bool selectCallbacks() override;
    bool blendStampRows(const DabRows &rows) override;
    bool blendsRows() const override { return true; }
    bool changesRows() const override;
    void prepareRow(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t *channels,
                    std::uint8_t *coverage) override;
    std::uint8_t **blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::int32_t count, const std::uint32_t *channels,
                            const std::uint8_t *coverage) override;
    std::uint8_t **blendPixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                              std::uint32_t color, std::uint32_t coverage) override;
    bool drawDab() override;
    std::int32_t channelValue(std::int32_t index) const override;
    void setChannelValue(std::int32_t value, std::int32_t index) override;
    void *reserveMargin(std::int32_t count) override;
    std::uint32_t mixByAlpha(std::uint32_t color, std::uint32_t other,
                             std::uint32_t amount) override;
    std::uint32_t mix(std::uint32_t color, std::uint32_t other, std::uint32_t amount) override;
    void copyPixel(std::uint32_t &dst, std::uint32_t src) override;
    ChannelSums *nextSums(ChannelSums *sums) override;
    ChannelSums *ownSums() override { return &sums_; }
    void clearSums(ChannelSums &sums) override;
    void addPixel(ChannelSums *sums, std::int32_t index,
                  const std::uint8_t *const *planes) override;
    void subPixel(ChannelSums *sums, std::int32_t index,
                  const std::uint8_t *const *planes) override;
    bool addCountedPixel(ChannelSums *sums, std::int32_t index,
                         const std::uint8_t *const *planes) override;
    bool subCountedPixel(ChannelSums *sums, std::int32_t index,
                         const std::uint8_t *const *planes) override;
    void addSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index) override;
    void subSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index) override;
    std::uint32_t averageSums(const ChannelSums &sums, std::int32_t n) const override;
    std::int32_t alphaSum(const ChannelSums &sums) const override { return sums.a; }
    std::uint32_t colorAverage(const ChannelSums &sums, std::int32_t n) const override;
    bool prepareCurve() override;
    bool reserveWidth(std::int32_t count) override;

    // The kind-8 target merges each blended coverage row into this 8-bit map (by alpha
    // union) where the row lies inside the map.
    void setCoverageMap(PlaneArrayN *map) { coverageMap_ = map; }
    StrokeTargetOwner *owner() const { return owner_; }

    // Set by selectCallbacks (see dabBlend_p.h).
    bool rowBuffersValid = true;
    bool grey = false;
    Blend16Fn fn16;
    PenCompose16Fn compose16;
    std::uint32_t modeParameter = 0;

    // Burn and dodge: six work rows of workWidth() pixels of 4 bytes.
    std::uint8_t *workRow(std::int32_t k) const { return workRows_[k]; }
    std::int32_t workWidth() const { return workWidth_; }
    // The tracking plane (target width x height 16-bit values, row-major) and the rectangle
    // touched in it since prepareCurve, in target coordinates.
    std::uint16_t *trackingAt(std::int32_t x, std::int32_t y);
    Size trackingSize() const { return trackingSize_; }
    Rect touched{};

protected:
    // The stamp rows of a dab of w x h pixels with the dab's pressure weight, row r at r x
    // stride bytes from the answer: the stamp's own alpha at full weight, else weighted_; null
    // when they are to be read row by row.
    const std::uint8_t *weightedStampBlock(const DabRows &d, std::int32_t w, std::int32_t h,
                                           std::int32_t &stride);
    // blendStampRows over tiles, the coverage rows in block (stride apart): a column of tiles
    // at a time, down each tile's rows, each row piece through the row operation.
    void blendTileColumns(const DabRows &d, const std::uint8_t *block, std::int32_t stride);

    StrokeTargetOwner *owner_;
    std::int32_t kind_;
    PlaneArrayN *coverageMap_ = nullptr;
    AlignedArray workBlock_{1};
    std::uint8_t *workRows_[kWorkRows] = {};
    std::int32_t workWidth_ = 0;
    AlignedArray tracking_{2};
    Size trackingSize_{};
    std::array<std::int32_t, kChannelValues> channelValues_{};
    ChannelSums sums_{};
    AlignedArray margin_{sizeof(ChannelSums)};
    // Grows only: a stroke's dabs change their size by a pixel from dab to dab.
    std::vector<std::uint8_t> weighted_;
};

} // namespace morvane
