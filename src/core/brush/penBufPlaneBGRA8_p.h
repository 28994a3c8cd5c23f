#pragma once

#include "core/base/planeArray.h"
#include "core/brush/penBufCore_p.h"
#include "core/filters/planeKernels.h"

#include <functional>

namespace morvane {

// A pen buffer of four 8-bit planes B, G, R, A over the buffer rectangle. Still abstract:
// the variants say where the pixels come from.
class PenBufPlaneBGRA8 : public PenBufCore {
public:
    PenBufPlaneBGRA8(std::int32_t type, PlaneArray *source);
    const char *className() const override { return "PenBufPlaneBGRA8"; }

    std::int32_t reset() override;
    bool saveBmp(const std::string &path) override;
    bool fillPlanes(std::uint32_t color, std::uint32_t mask) override;
    std::uint8_t **beginRow() override;
    std::uint8_t **nextPixel() override;
    std::uint8_t **nextRow() override;
    const std::uint8_t *pixel() override;
    std::int32_t readRow(std::int32_t n, std::uint8_t *dst) override;
    std::unique_ptr<PenTarget> makeTarget(PenEngineLink *engine,
                                          PenCoverageFilter *filter) override;
    void bindTarget(PenTarget &target, PenEngineLink *engine) override;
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
    bool allocate() override;
    bool load() override;

    PlaneArray *source() const { return source_; }
    void setSource(PlaneArray *source) { source_ = source; }
    PlaneArray4 &planes() { return planes_; }
    const PlaneArray4 &planes() const { return planes_; }
    Point cursor() const { return cursor_; }

protected:
    // Whether rect lies inside the planes.
    bool covers(const Rect &rect) const;
    // The four plane addresses of (x, y) and their steps; false outside the planes.
    bool addressesAt(std::int32_t x, std::int32_t y, std::uint8_t **addresses,
                     std::int32_t *steps) const;
    void clearCursor();
    // filter(source at rect's top-left, its step, destination, its step, rect's size) on each
    // plane of planeMask, reading from's planes; both buffers must cover area (rect grown by
    // what the filter reaches).
    using PlaneFilter =
        std::function<void(const std::uint8_t *, std::int32_t, std::uint8_t *, std::int32_t, Size)>;
    // A filter over the (2 radius + 1) square around each pixel of rect, read from from.
    using SquareKernel = void (*)(const std::uint8_t *, std::int32_t, std::uint8_t *, std::int32_t,
                                  Size, const BoxKernel &);
    bool squareFilterFrom(PenBufPlaneBGRA8 *from, const Rect &rect, std::int32_t radius,
                          std::uint32_t planeMask, SquareKernel kernel);
    // Blends another buffer of this type into this one over the common rectangle.
    using PlaneBlend = bool (*)(PlaneArray4 &, Point, const PlaneArrayN &, Box, std::uint32_t);
    bool blendBuffer(PenBufCore &other, std::uint32_t amount, PlaneBlend blend);
    bool filterFrom(PenBufPlaneBGRA8 &from, const Rect &rect, const Rect &area,
                    std::uint32_t planeMask, const PlaneFilter &filter);

    PlaneArray *source_ = nullptr;
    PlaneArray4 planes_;
    Point cursor_{};
    std::int32_t steps_[4] = {};
    std::uint8_t *rows_[4] = {};
    std::uint8_t pixel_[4] = {};
};

} // namespace morvane
