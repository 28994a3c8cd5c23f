#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class PenCoverageFilter;
class PenEngineLink;
class PenTarget;

// The pen-buffer types, by where the pixels come from.
enum PenBufType : std::int32_t {
    kPenBufFlat = 0,    // a flat four-plane image, copied on load
    kPenBufBlk = 1,     // the layer's block planes, copied on load
    kPenBufBlkThru = 2, // the layer's block planes, fetched row by row without a copy
};

// A small four-plane copy (or a row-by-row view) of the pixels under and around a dab, for the
// pen kinds that read the picture they paint on. The buffer is re-centred on each dab
// (setup), made ready (allocate) and filled (load), in that order; then the pen kinds walk it
// with the row cursor: set the row request, beginRow, then nextPixel and pixel.
class PenBufCore {
public:
    explicit PenBufCore(std::int32_t type) : type(type) {}
    virtual ~PenBufCore() = default;
    PenBufCore(const PenBufCore &) = delete;
    PenBufCore &operator=(const PenBufCore &) = delete;

    // "PenBufPlaneBGRA8Flat", "PenBufPlaneBGRA8Blk", "PenBufPlaneBGRA8BlkThru", or "unknown".
    static const char *typeName(std::int32_t type);
    virtual const char *className() const { return "PenBufCore"; }

    // Clears the geometry; 0.
    virtual std::int32_t reset();
    virtual bool saveBmp(const std::string &path);
    // Plane i (0 = B .. 3 = A) whose bit is set in mask becomes byte i of color; true only
    // when all four were filled.
    virtual bool fillPlanes(std::uint32_t color, std::uint32_t mask) = 0;
    // Row cursor: beginRow at (rowX, rowY) gives the four plane pointers, or null outside.
    virtual std::uint8_t **beginRow() = 0;
    virtual std::uint8_t **nextPixel() = 0;
    virtual std::uint8_t **nextRow() = 0;
    // B, G, R, A under the cursor.
    virtual const std::uint8_t *pixel() = 0;
    // Up to n pixels from the cursor as interleaved B, G, R, A bytes; the count copied.
    virtual std::int32_t readRow(std::int32_t n, std::uint8_t *dst) = 0;
    // A new stroke target painting into this buffer's planes, attached to engine, with the
    // stroke's coverage filter; null when the buffer has no planes to paint into.
    virtual std::unique_ptr<PenTarget> makeTarget(PenEngineLink *engine, PenCoverageFilter *filter);
    // Re-points target at this buffer's planes and re-attaches engine.
    virtual void bindTarget(PenTarget &target, PenEngineLink *engine);
    // Box filter of (2 radius + 1)^2 in place over rect on the planes of planeMask (bits 1, 2,
    // 4, 8); false when rect grown by radius is not inside the planes.
    virtual bool boxBlur(const Rect &rect, std::int32_t radius, std::uint32_t planeMask) = 0;
    // Median of the same mask size from other into this buffer over rect.
    virtual bool medianFrom(PenBufCore &other, const Rect &rect, std::int32_t radius,
                            std::uint32_t planeMask) = 0;
    // Integer convolution (weights in row order, divisor, anchor inside the kernel) from
    // other into this buffer over rect.
    virtual bool convolveFrom(PenBufCore &other, const Rect &rect, const std::int32_t *kernel,
                              Size kernelSize, Point anchor, std::int32_t divisor,
                              std::uint32_t planeMask) = 0;
    // fn(rows and steps of this buffer at rect's top-left, the same of other, rect's size,
    // first, second).
    using RowFunction = bool (*)(std::uint8_t *const *rows, const std::int32_t *steps,
                                 std::uint8_t *const *otherRows, const std::int32_t *otherSteps,
                                 Size size, std::int32_t first, std::int32_t second);
    virtual bool applyRowFunction(const Rect &rect, PenBufCore &other, std::int32_t margin,
                                  RowFunction fn, std::int32_t first, std::int32_t second) = 0;
    // Blends of other buffers and raw planes into this one (over the intersection of the
    // rectangles; false for another type or nothing in common).
    virtual bool blendFrom(PenBufCore &other, std::uint32_t weight) = 0;
    virtual bool blendRaw(const Box &box, std::uint8_t *const *srcAddresses,
                          const std::int32_t *srcSteps, std::uint32_t weight) = 0;
    virtual bool compositeRaw(const Box &box, std::uint8_t *const *srcAddresses,
                              const std::int32_t *srcSteps) = 0;
    virtual bool blendByAlphaFrom(PenBufCore &other, std::uint32_t opacity) = 0;
    virtual bool unionAlpha(const Box &box, std::uint32_t value) = 0;
    // Centres the buffer on centre (16.16) for radii rx, ry (16.16).
    virtual bool setup(Point centre, std::int32_t rx, std::int32_t ry);
    virtual bool allocate() = 0;
    virtual bool load() = 0;
    virtual bool acceptsSource() const = 0;
    virtual bool loadFromSource() = 0;

    // Where a dab of half extents (16.16) starts inside the buffer; false when it does not fit.
    bool fitOffset(Point halfExtents, Point &out) const;

    const std::int32_t type;
    // The buffer rectangle in layer pixels.
    Box rect{};
    Point centre{};      // 16.16
    Size halfExtents{};  // whole pixels
    std::int32_t rx = 0; // 16.16
    std::int32_t ry = 0; // 16.16
    Point fraction{};    // the centre's fractional parts
    // Set by the caller before beginRow.
    std::int32_t rowX = 0;
    std::int32_t rowY = 0;
    std::int32_t rowLength = 0;
};

} // namespace morvane
