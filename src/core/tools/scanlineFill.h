#pragma once

#include "core/base/alignedArray.h"
#include "core/base/bmpif.h"
#include "core/base/box.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The alpha-aware colour distance of a pixel to a reference colour (see AlphaScanFill):
// 196608 for a fully transparent pixel, else the squared B, G, R distance of the pixel
// composited over the background by its own alpha.
std::uint32_t pixelDistance(std::uint32_t pixel, std::uint32_t reference, std::uint32_t background);

// Base of the scanline fillers and of the block flood-fill engine: grows a region from a seed
// and reports its bounding box. fill() drives init, run and finish.
class SeedFillBase {
public:
    // The stack size at which a filler stops, as the flood-fill engine sets it for its fillers.
    static constexpr std::uint32_t kQueueLimit = 32768;

    virtual ~SeedFillBase() = default;
    SeedFillBase(const SeedFillBase &) = delete;
    SeedFillBase &operator=(const SeedFillBase &) = delete;

    // 1 success, 0 seed outside the fill rectangle (nothing written), -1 failure.
    std::int32_t fill(Point seed, std::int32_t tolerance);
    // Steps 1 to 3 of fill: seed test, threshold, init. 1, 0 or -1 as fill.
    std::int32_t prepare(Point seed, std::int32_t tolerance);
    void pushPoint(Point p) { stack_.push_back(p); }

    void setSoftEdge(bool on) { softEdge_ = on; }
    bool softEdge() const { return softEdge_; }
    const Box &box() const { return box_; }
    bool overflowed() const { return overflow_; }
    std::uint32_t threshold() const { return threshold_; }
    const Rect &rect() const { return rect_; }
    void setQueueLimit(std::uint32_t limit) { queueLimit_ = limit; }

    // The mask value of a pixel at distance d: 255 for an exact match, down to 1 at the
    // threshold.
    std::uint8_t fillValue(std::uint32_t d) const;

protected:
    SeedFillBase() = default;
    virtual bool init(Point seed, std::int32_t tolerance);
    virtual std::int32_t run(Point seed) = 0;
    virtual bool finish() = 0;

    // The pixels the fill may reach: left, top inclusive, right, bottom exclusive.
    Rect rect_;
    std::int32_t tolerance_ = 0;
    std::uint32_t threshold_ = 0;
    bool softEdge_ = false;
    Box box_;
    bool overflow_ = false;
    std::uint32_t queueLimit_ = kQueueLimit;
    std::vector<Point> stack_;
};

// The scanline loop: spans are grown left and right from each point taken from the stack,
// written into the mask and seeds are pushed from the rows above and below (4-connected).
// Every tested distance is kept in a row and reused for the span's fill values.
class ScanFill : public SeedFillBase {
public:
    bool matches(const std::uint8_t *pixel, Point p, std::uint32_t &distance);

protected:
    bool init(Point seed, std::int32_t tolerance) override;
    std::int32_t run(Point seed) override;

    virtual std::uint32_t distance(const std::uint8_t *pixel) = 0;
    // Address of the source pixel at p and the byte step to the next pixel of the row.
    virtual const std::uint8_t *srcPixel(Point p, std::int32_t &step) = 0;
    virtual const std::uint8_t *maskPixel(Point p) = 0;
    virtual std::uint8_t *maskPixelWritable(Point p) = 0;
    // True where the region may not grow: the mask already holds a value.
    virtual bool isBlocked(const std::uint8_t *mask, Point p);
    // Writes the span's fill values where the mask is still 0; returns the length, or a
    // negative value on failure.
    virtual std::int32_t writeSpan(Point start, std::int32_t length,
                                   const std::uint32_t *distances) = 0;

    // Grows the span [l, r] on p's row: 1, 0 when p itself is blocked or does not match, -1
    // when a row cannot be had.
    std::int32_t scanSpan(Point p, std::int32_t &l, std::int32_t &r, std::uint32_t *distances);
    // Pushes the first pixel of every run of joinable pixels of row y within [l, r]; false when
    // a row cannot be had.
    bool pushSeeds(std::int32_t y, std::int32_t l, std::int32_t r, std::int32_t direction);

    AlignedArray distances_{sizeof(std::uint32_t)};
};

// A scan fill over a source image and a one-byte mask image, neither owned.
class ImgScanFill : public ScanFill {
protected:
    ImgScanFill(BMPIF &source, BMPIF &mask);

    const std::uint8_t *maskPixel(Point p) override { return mask_.rowAt(p.x, p.y); }
    std::uint8_t *maskPixelWritable(Point p) override { return mask_.rowAt(p.x, p.y); }
    std::int32_t writeSpan(Point start, std::int32_t length,
                           const std::uint32_t *distances) override;

    BMPIF &source_;
    BMPIF &mask_;
};

// Four-byte source pixels compared with the seed's colour.
class ColorScanFill : public ImgScanFill {
public:
    std::uint32_t referenceColor() const { return reference_; }

protected:
    ColorScanFill(BMPIF &source, BMPIF &mask) : ImgScanFill(source, mask) {}
    bool init(Point seed, std::int32_t tolerance) override;
    bool finish() override;
    const std::uint8_t *srcPixel(Point p, std::int32_t &step) override;

    std::uint32_t reference_ = 0;
};

// Compares colours as they show over a contrasting background; a transparent seed compares
// alpha only.
class AlphaScanFill : public ColorScanFill {
public:
    AlphaScanFill(BMPIF &source, BMPIF &mask) : ColorScanFill(source, mask) {}

protected:
    bool init(Point seed, std::int32_t tolerance) override;
    std::uint32_t distance(const std::uint8_t *pixel) override;

    std::uint32_t background_ = 0xFFFFFF;
    bool alphaMode_ = false;
};

// Also keeps the region where a one-byte limit mask (the selection) is not 0.
class LimitScanFill : public AlphaScanFill {
public:
    LimitScanFill(BMPIF &source, BMPIF &mask, BMPIF &limit)
        : AlphaScanFill(source, mask), limit_(limit) {}

protected:
    bool init(Point seed, std::int32_t tolerance) override;
    bool isBlocked(const std::uint8_t *mask, Point p) override;

    BMPIF &limit_;
    Box limitRect_;
    std::int32_t limitRowY_ = 0;
    const std::uint8_t *limitRow_ = nullptr;
};

} // namespace morvane
