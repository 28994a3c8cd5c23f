#pragma once

#include "core/base/alignedArray.h"

#include <cstdint>

namespace morvane {

struct EllipseParams;

// One row span of a walk: its centre (16.16) and the value of a fully covered pixel.
struct CoverageSpan {
    std::int32_t cx = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
};

// Rasterises a disc or a rotated ellipse with area antialiasing: for each row it works out the
// span that the outline crosses and hands every pixel of the span a coverage value in 16.16
// (the weight for a fully covered pixel). What is done with the values belongs to the
// subclass's writers. All geometry is 16.16 fixed point in the target's pixel coordinates.
class SpanWalker {
public:
    // values: the walk's scratch row, kept by the caller so that repeated walks reuse it.
    explicit SpanWalker(AlignedArray &values) : values_(values) {}
    virtual ~SpanWalker();
    SpanWalker(const SpanWalker &) = delete;
    SpanWalker &operator=(const SpanWalker &) = delete;

    // Allocates the arrays for the target; false when out of memory.
    virtual bool prepare();
    // The value array holds count entries, so a row of count pixels can go out in one call.
    virtual bool canRun(std::int32_t count, bool alongRows) const;
    virtual void targetSize(std::int32_t &width, std::int32_t &height) const = 0;
    // The per-pixel path: seek, write, move right.
    virtual void seek(std::int32_t x, std::int32_t y) = 0;
    virtual void writePixel(std::int32_t x, std::int32_t y, std::int32_t value) = 0;
    virtual void nextInRow() = 0;
    virtual void nextInColumn() = 0;
    // The run path: count values of row y from column x.
    virtual void writeRun(std::int32_t x, std::int32_t y, std::int32_t count,
                          const std::int32_t *values) = 0;

    bool walkDisc();
    bool walkEllipse(const EllipseParams &e);

    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t weight = 65536;
    std::int32_t radius = 0;
    // The box of the last walk: edges in 16.16 and the pixel columns and rows it touches.
    std::int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    std::int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;

protected:
    // Makes the value array hold at least count entries.
    bool reserveValues(std::int64_t count);
    // Where the count values of a run from column x of row y are to be filled before they
    // are handed to writeRun: the value array (null when it cannot hold them) unless the
    // writer offers its own place for them.
    virtual std::int32_t *runValues(std::int32_t x, std::int32_t y, std::int64_t count);

    AlignedArray &values_; // of std::int32_t

private:
    // One row span of a walk, flat or with sloped ends.
    bool flatSpan(const CoverageSpan &span, std::int32_t a, std::int32_t b);
    bool slopedSpan(const CoverageSpan &span, std::int32_t a, std::int32_t qa, std::int32_t b,
                    std::int32_t qb);
    // Hands count values (from column x of row y) to the run writer or pixel by pixel.
    void emit(std::int32_t x, std::int32_t y, std::int32_t count, const std::int32_t *v);
    // The span's row and the target's width; false when the span has no weight or its row is
    // outside the target.
    bool spanRow(const CoverageSpan &span, std::int32_t &row, std::int32_t &width) const;
    // Emits a span of total pixels from column start: the first value, middle(column) for the
    // inner pixels and the last value (a span of one pixel gets only the last value).
    template <typename Middle>
    bool fillAndEmit(std::int32_t start, std::int32_t row, std::int64_t total, std::int32_t first,
                     std::int32_t last, Middle middle);
    // The box of a walk whose half extents are hx and hy (16.16).
    void setBox(std::int64_t hx, std::int64_t hy);

    // The target's size, read once as a walk begins: the writers' target keeps its size
    // through a walk.
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

} // namespace morvane
