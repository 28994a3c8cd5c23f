#pragma once

#include "core/materials/floatImage.h"
#include "core/materials/grayTile.h"
#include "core/materials/toneParams.h"

#include <array>
#include <cstdint>

namespace morvane {

class DibCore;

// Spot function of a screen shape on x, y in [-1, 1).
using ToneSpotFn = float (*)(float x, float y);
// The spot function of a shape; shapes outside 0..9 are clamped into that range.
ToneSpotFn toneSpotFunction(std::int32_t shape);

// One density level of a tone cell: the spot value at that percentile and how many of the
// directly neighbouring levels share the same value.
struct ToneLevel {
    std::int32_t level = 0;
    float threshold = 0.0f;
    std::int32_t equalBelow = 0;
    std::int32_t equalAbove = 0;
};

// Writes n tone bytes into a destination row.
using ToneRowWriter = void (*)(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n);
// Copies the bytes into an 8-bit row.
void toneRowCopy(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n);
// Writes 255 - byte into an 8-bit row.
void toneRowInvert(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n);
// Writes B = G = R = 255 - byte, A = 255 into a 32-bit row.
void toneRowToBGRA(std::uint8_t *dstRow, const std::uint8_t *tone, std::int32_t n);

// Generator of a screen tone. The tone is held as one rational-tangent supercell: a rotated
// square of m x m halftone periods whose side vector (C, -S) has whole-pixel components, so
// that the lattice spanned by (C, -S) and (S, C) tiles the paper exactly. The cell is stored
// as two squares side by side (S x S, then C x C) and read by lattice reduction. Cell bytes
// are ink coverage: 255 full ink, 0 bare paper.
class TonePattern {
public:
    TonePattern() = default;
    TonePattern(const TonePattern &) = delete;
    TonePattern &operator=(const TonePattern &) = delete;

    // Validates the parameters and regenerates the cell; false leaves the pattern unusable
    // (out-of-range parameters change nothing).
    bool update(const ToneParams &params);

    // The n tone bytes of paper row y from column x, read from source (the cell or the
    // adjusted cell). Always true for a built pattern; false when nothing can be read.
    bool readRow(const DibCore &source, std::int32_t x, std::int32_t y, std::uint8_t *out,
                 std::int32_t n) const;
    // One row per row of the destination image, for paper position (x0, y0 + i), through
    // the row writer. False when the pattern is not built or the row buffer cannot be had.
    bool render(DibCore &dst, std::int32_t x0, std::int32_t y0, ToneRowWriter writer) const;
    // The cell that reads use: the adjusted copy when brightness or contrast is set and
    // that copy is valid, else the plain cell.
    const DibCore &readSource() const;

    bool isValid() const { return valid_; }
    const ToneParams &params() const { return params_; }
    const Channel &cell() const { return cell_; }
    const Channel &adjusted() const { return adjust.tile; }

    // Brightness and contrast corrections applied to the adjusted copy, set before update.
    GrayTile adjust;

    // Geometry after fitting (for inspection).
    float period() const { return period_; }
    float actualAngle() const { return actualAngle_; }
    std::int32_t repeat() const { return m_; }
    std::int32_t sideS() const { return s_; }
    std::int32_t sideC() const { return c_; }
    std::int32_t rowOffset() const { return rowOffset_; }
    const std::array<ToneLevel, 101> &levels() const { return levels_; }

    // The number of periods per supercell side whose rounding error is smallest (the first
    // one below 0.05 wins at once).
    static std::int32_t findRepeat(float fx, float fy);

private:
    bool setupGeometry(float period, float angleDegrees);
    void fitLattice();
    bool build(bool rebuild);
    void computeSpots();
    bool buildLevels();
    void setWindow(std::int32_t density, std::int32_t border);
    // Maps a lattice-reduced position onto the stored squares.
    void fold(std::int32_t x, std::int32_t y, std::int32_t &cx, std::int32_t &cy) const;
    bool inCell(std::int32_t cx, std::int32_t cy) const;
    void copySpan(const DibCore &source, std::int32_t x, std::int32_t y, std::uint8_t *out,
                  std::int32_t n) const;

    bool valid_ = false;
    ToneParams params_;
    float requestedPeriod_ = 0.0f;
    float period_ = 0.0f;
    float angleRad_ = 0.0f;
    float sine_ = 0.0f;
    float cosine_ = 0.0f;
    float projS_ = 0.0f;
    float projC_ = 0.0f;
    float side_ = 0.0f;
    std::int32_t s_ = 0;
    std::int32_t c_ = 0;
    std::int32_t m_ = 0;
    std::int32_t rowOffset_ = 0;
    float actualAngle_ = 0.0f;
    Channel cell_;
    FloatImage spots_;
    std::array<ToneLevel, 101> levels_{};
    float low_ = 0.0f;
    float high_ = 0.0f;
    float range_ = 0.0f;
    double scale_ = 0.0;
};

} // namespace morvane
