#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/penBufPlaneBGRA8Blk_p.h"

namespace morvane {

// A view of a whole layer's block planes without a copy: each row is fetched on demand, in
// whole 16-pixel groups, into a four-row buffer. For the kinds that read the layer row by row
// (burn and dodge). The filters and blends of the copying buffers are refused.
class PenBufPlaneBGRA8BlkThru : public PenBufPlaneBGRA8Blk {
public:
    PenBufPlaneBGRA8BlkThru(std::int32_t type, PlaneArray *source, void *owner)
        : PenBufPlaneBGRA8Blk(type, source), owner_(owner) {}
    const char *className() const override { return "PenBufPlaneBGRA8BlkThru"; }

    bool fillPlanes(std::uint32_t color, std::uint32_t mask) override;
    std::uint8_t **beginRow() override;
    std::uint8_t **nextRow() override;
    bool boxBlur(const Rect &rect, std::int32_t radius, std::uint32_t planeMask) override;
    bool medianFrom(PenBufCore &other, const Rect &rect, std::int32_t radius,
                    std::uint32_t planeMask) override;
    bool convolveFrom(PenBufCore &other, const Rect &rect, const std::int32_t *kernel,
                      Size kernelSize, Point anchor, std::int32_t divisor,
                      std::uint32_t planeMask) override;
    bool applyRowFunction(const Rect &rect, PenBufCore &other, std::int32_t margin, RowFunction fn,
                          std::int32_t first, std::int32_t second) override;
    bool blendFrom(PenBufCore &other, std::uint32_t weight) override;
    bool blendRaw(const Box &box, std::uint8_t *const *srcAddresses, const std::int32_t *srcSteps,
                  std::uint32_t weight) override;
    bool compositeRaw(const Box &box, std::uint8_t *const *srcAddresses,
                      const std::int32_t *srcSteps) override;
    bool blendByAlphaFrom(PenBufCore &other, std::uint32_t opacity) override;
    bool unionAlpha(const Box &box, std::uint32_t value) override;
    bool setup(Point centre, std::int32_t rx, std::int32_t ry) override;
    bool allocate() override { return true; }
    bool load() override { return true; }
    bool loadFromSource() override { return true; }

    std::int32_t paddedWidth() const { return paddedWidth_; }
    void *owner() const { return owner_; }

private:
    void *owner_;
    AlignedArray rowBuffer_{1};
    std::int32_t paddedWidth_ = 0;
    std::uint8_t *bufferRows_[4] = {};
};

} // namespace morvane
