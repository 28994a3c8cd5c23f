#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/penTarget.h"
#include "core/brush/planeAreaLoader.h"

#include <vector>

namespace morvane {

class BlkPlanes;
class CacheTiles;
class PenCoverageFilter;
class PlaneArrayN;

// A dab target over a set of 8-bit planes (a flat plane array, such as a pen buffer's planes,
// or the four planes of a stroke's tiles of a layer). Keeps a row cursor of one pointer per
// plane and ten scratch rows; rows 0 to 3 take a colour split into B, G, R and A. Over tiles a
// row's bytes are contiguous only up to the tile's edge (rowRun): row operations go a piece at
// a time.
class PenPlaneTarget : public PenTarget {
public:
    static constexpr std::int32_t kScratchRows = 10;
    // Scratch row 4 holds coverage that a row operation changed; row 5 is all 255 in the
    // single-plane target.
    static constexpr std::int32_t kCoverageRow = 4;
    static constexpr std::int32_t kFullRow = 5;

    PenPlaneTarget();
    ~PenPlaneTarget() override;

    // Final and inline, so that the stroke target's dab loop steps down its rows without a
    // call a row.
    std::uint8_t **beginRow() final {
        cursorX_ = rowRequest.x;
        // Rows are kept only for a source that was checked by findRow, and forgotten whenever
        // the source or the row pointers change: the next row down needs no check of its own.
        if (rowsBelow_ > 0 && rowRequest.x == rowAt_.x && rowRequest.y == rowAt_.y + 1) {
            --rowsBelow_;
            ++rowAt_.y;
            for (std::int32_t k = 0; k < planeCount_; ++k)
                rowPointers_[static_cast<std::size_t>(k)] = rowStarts_[k] += rowStrides_[k];
            pixelEnd_ = rowEnd_;
            return rowPointers_.data();
        }
        return findRow();
    }
    // The pixels from the cursor that the row pointers beginRow returned reach: the rest of the
    // target's row over flat planes, the rest of the tile's row over tiles.
    std::int32_t rowRun() const { return rowEnd_ - cursorX_; }
    std::uint8_t **beginRowClamped(std::int32_t x, std::int32_t y) override;
    const std::uint8_t *pixel() override;
    bool prepareRows() override;
    bool syncFromEngine() override;
    bool beginDab() override;
    bool endDab() override;
    std::int32_t targetKind() const override { return kPenPlaneTargetKind; }
    Size size() const override { return targetRect.size(); }
    std::int32_t channelCount() const override;
    bool keepRowBuffers() const override { return true; }
    bool selectCallbacks() override;
    std::uint8_t **blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::int32_t count, const std::uint32_t *channels,
                            const std::uint8_t *coverage) override;
    std::uint8_t **nextPixel(std::uint8_t **cursor) override;
    bool drawDab() override;
    std::string penBufTypeName(std::int32_t type) const override;
    std::unique_ptr<PenBufCore> createPenBuf(std::int32_t type) override;
    bool bindPenBuf(PenBufCore &buffer) override;
    std::uint8_t **blendSourcePixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                    const std::uint8_t *const *source,
                                    std::uint32_t coverage) override;
    std::uint8_t **blendSourceRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                  std::int32_t count, const std::uint8_t *const *sourceRows,
                                  const std::uint8_t *coverage) override;

    // Points the target at source (its rectangle becomes the target rectangle), attaches
    // engine and takes the stroke's coverage filter.
    void setPlaneSource(PlaneArrayN *source, PenEngineLink *engine, PenCoverageFilter *filter);
    // The same over the four planes of a stroke's tiles.
    void setTileSource(CacheTiles *tiles, PenEngineLink *engine, PenCoverageFilter *filter);
    PlaneArrayN *planeSource() const { return planeSource_; }
    CacheTiles *tileSource() const { return tiles_; }
    // A source filled on demand: every dab's rectangle, and every area a flat pen buffer
    // reads, is loaded through it first. None by default.
    void setAreaLoader(PlaneAreaLoader *loader) { areaLoader_ = loader; }
    std::int32_t planeCount() const { return planeCount_; }
    std::int32_t pixelStep() const { return pixelStep_; }
    // The current layer's block planes, the source of pen buffers of types 1 and 2.
    void setLayerPlanes(BlkPlanes *planes) { layerPlanes_ = planes; }
    BlkPlanes *layerPlanes() const { return layerPlanes_; }
    PenCoverageFilter *coverageFilter() const { return coverageFilter_; }
    void setCoverageFilter(PenCoverageFilter *filter) { coverageFilter_ = filter; }

    std::uint8_t *scratchRow(std::int32_t k) const { return scratchRows_[k]; }
    std::int32_t paddedWidth() const { return paddedWidth_; }
    std::uint64_t scratchBytes() const { return scratch_.count(); }
    std::int32_t cursorX() const { return cursorX_; }
    Point clampedPosition() const { return clamped_; }
    bool clampedValid() const { return clampedValid_; }

protected:
    // Asks the processor for the dab rectangle's rows of every plane ahead of the blend.
    void prefetchDabRows();

    // The coverage left after the filter's pixel steps (the coverage unchanged without one).
    std::uint32_t filterPixel(std::int32_t x, std::int32_t y, std::uint32_t coverage,
                              std::uint32_t &color) const;

    PlaneArrayN *planeSource_ = nullptr;
    CacheTiles *tiles_ = nullptr;
    PlaneAreaLoader *areaLoader_ = nullptr;
    std::int32_t planeCount_ = 0;
    std::int32_t pixelStep_ = 1;
    std::int32_t cursorX_ = 0;
    std::vector<std::uint8_t *> rowPointers_;
    PenCoverageFilter *coverageFilter_ = nullptr;
    BlkPlanes *layerPlanes_ = nullptr;
    AlignedArray scratch_{1};
    std::uint8_t *scratchRows_[kScratchRows] = {};
    std::int32_t paddedWidth_ = 0;
    Point texturePhase_{};
    Point clamped_{};
    bool clampedValid_ = false;
    std::uint8_t pixel_[4] = {};

private:
    // beginRow for a row that is not the next one down: looks the row up in the source.
    std::uint8_t **findRow();
    // Forgets the row found last: the planes may have moved since.
    void forgetRow() { rowsBelow_ = 0; }

    // The row beginRow looked up last, kept for up to four planes: a dab asks for its rows top
    // to bottom at one x, and the next row down is a stride further in every plane. rowsBelow_
    // counts the rows below rowAt_ that every plane still holds. Forgotten when a dab prepares
    // its rows.
    std::uint8_t *rowStarts_[4] = {};
    std::int32_t rowStrides_[4] = {};
    Point rowAt_{};
    std::int32_t rowsBelow_ = 0;
    // The previous dab's rectangle when its rows were prefetched, else empty.
    Rect prefetched_{};
    // Where the bytes of the row found last stop being contiguous (x, exclusive), and where
    // those under the cursor do (nextPixel moves into the next tile there).
    std::int32_t rowEnd_ = 0;
    std::int32_t pixelEnd_ = 0;
};

} // namespace morvane
