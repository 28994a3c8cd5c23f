#pragma once

#include "core/base/box.h"
#include "core/blend/blendForms.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendRowSet.h"
#include "core/brush/dabRowCoverage.h"
#include "core/brush/penEngineLink.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class PenBufCore;
class PenShapeStamp;
class PenTarget;

// One plane byte blended toward value with coverage 0..255 (the form of the blend modes'
// pixel routines).
using PenByteBlendFn = BlendPixelFn;
// One pixel at the cursor (one pointer per plane) blended with a colour word 0xAARRGGBB.
// Returns the cursor, or null when it did nothing.
using PenPixelOp = std::uint8_t **(*)(PenTarget &target, std::uint8_t **cursor, std::int32_t x,
                                      std::int32_t y, std::uint32_t color, std::uint32_t coverage);
// count pixels from the cursor blended with the channel buffer (one colour word per pixel)
// and the coverage row. Returns the cursor.
using PenRowOp = std::uint8_t **(*)(PenTarget &target, std::uint8_t **cursor, std::int32_t x,
                                    std::int32_t y, std::int32_t count,
                                    const std::uint32_t *channels, const std::uint8_t *coverage);
// The 16-bit composition of a blend mode: base d, blend s, parameter p, alpha a, weight w.
using PenCompose16Fn = std::uint32_t (*)(std::uint32_t d, std::uint32_t s, std::uint32_t p,
                                         std::uint32_t a, std::uint32_t w, Blend16Fn fn);

// Running colour sums of the watercolour kinds.
struct ChannelSums {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    std::int32_t a = 0;
    std::int32_t count = 0;
};

// What PenTarget::targetKind answers for each target type. A stroke target is made as the
// main target of a stroke, as the image-stamp target, or as the one whose dabs are also
// recorded in a coverage map.
enum PenTargetKind : std::int32_t {
    kPenTargetKind = 0,
    kPenPlaneTargetKind = 5,
    kStrokeTargetKind = 6,
    kImageStampTargetKind = 7,
    kCoverageStrokeTargetKind = 8,
    kSinglePlaneTargetKind = 9,
};

// One dab's rows painted with the dab colour, handed to PenTarget::blendStampRows.
struct DabRows {
    Rect rect; // the pixels painted, clipped to the target
    // The stamp point (16.16, relative to the dab centre) of the centre of rect's first pixel,
    // and of its first row's.
    std::int32_t stampLeft = 0;
    std::int64_t stampTop = 0;
    DabRowCoverage how;
    const std::uint32_t *channels = nullptr; // the dab colour, one word per pixel of a row
    std::uint8_t *coverage = nullptr;        // scratch of one row's width
};

// The receiver of a pen-tip engine's dabs. The pen kinds only hand over coverage and colours;
// what is painted on, and how each byte changes (the six blend hooks), is the target's.
class PenTarget {
public:
    PenTarget();
    virtual ~PenTarget();
    PenTarget(const PenTarget &) = delete;
    PenTarget &operator=(const PenTarget &) = delete;

    // Positions the row cursor at the row request; the plane row pointers, or null outside.
    virtual std::uint8_t **beginRow() = 0;
    // Clamps (x, y) into the target rectangle, then beginRow from there.
    virtual std::uint8_t **beginRowClamped(std::int32_t x, std::int32_t y) = 0;
    // The four bytes B, G, R, A under the cursor.
    virtual const std::uint8_t *pixel();
    virtual bool prepareRows();
    // Takes the engine's colours, brush settings and current stamp, then selectCallbacks.
    virtual bool syncFromEngine();
    virtual bool beginDab();
    virtual bool endDab();
    virtual std::int32_t targetKind() const { return kPenTargetKind; }
    virtual Size size() const = 0;
    // Bytes per pixel over all planes.
    virtual std::int32_t channelCount() const = 0;
    // Fills the channel buffer with count words of colour.
    virtual bool prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                                   std::uint32_t color);
    // Whether what prepareRowBuffers wrote stays valid for the next dab.
    virtual bool keepRowBuffers() const = 0;
    // Installs the blend hooks for the current settings.
    virtual bool selectCallbacks() = 0;

    // The stamp, through the target (points are 16.16 relative to the dab centre).
    virtual bool containsPoint(Point p) const;
    virtual void stampBox(Point &min, Point &max) const;
    virtual const std::uint8_t *stampRow(Point p, std::int32_t count, std::int32_t &step);
    virtual bool stampWindow(Point p, std::int32_t rx, std::int32_t ry, Point &out) const;

    // Blends a whole dab's rows in one call, each row's coverage read from the stamp through
    // stampRow, as the pen kinds' row loop would; false (nothing done) when this target leaves
    // that to the row loop.
    virtual bool blendStampRows(const DabRows &rows);
    // Whether the pen kinds call prepareRow and blendRow instead of blending pixel by pixel.
    virtual bool blendsRows() const { return false; }
    // Whether prepareRow can change anything for the current settings; while false the pen
    // kinds skip it (a dab's rows all answer the same).
    virtual bool changesRows() const { return true; }
    virtual void prepareRow(std::int32_t x, std::int32_t y, std::int32_t count,
                            std::uint32_t *channels, std::uint8_t *coverage);
    virtual std::uint8_t **blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                    std::int32_t count, const std::uint32_t *channels,
                                    const std::uint8_t *coverage);
    // Advances one pixel; null at the end of the target rectangle's row.
    virtual std::uint8_t **nextPixel(std::uint8_t **cursor) = 0;
    virtual std::uint8_t **blendPixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                      std::uint32_t color, std::uint32_t coverage);
    // Draws the engine's current dab.
    virtual bool drawDab() = 0;

    // A small store of per-channel ints and a zeroed work area (watercolour kinds).
    virtual std::int32_t channelValue(std::int32_t index) const;
    virtual void setChannelValue(std::int32_t value, std::int32_t index);
    virtual void *reserveMargin(std::int32_t count);
    // Colour words and ChannelSums records of the watercolour kinds.
    virtual std::uint32_t mixByAlpha(std::uint32_t color, std::uint32_t other,
                                     std::uint32_t amount);
    virtual std::uint32_t mix(std::uint32_t color, std::uint32_t other, std::uint32_t amount);
    virtual void copyPixel(std::uint32_t &dst, std::uint32_t src);
    virtual ChannelSums *nextSums(ChannelSums *sums);
    virtual ChannelSums *ownSums();
    virtual void clearSums(ChannelSums &sums);
    virtual void addPixel(ChannelSums *sums, std::int32_t index, const std::uint8_t *const *planes);
    virtual void subPixel(ChannelSums *sums, std::int32_t index, const std::uint8_t *const *planes);
    virtual bool addCountedPixel(ChannelSums *sums, std::int32_t index,
                                 const std::uint8_t *const *planes);
    virtual bool subCountedPixel(ChannelSums *sums, std::int32_t index,
                                 const std::uint8_t *const *planes);
    virtual void addSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index);
    virtual void subSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index);
    virtual std::uint32_t averageSums(const ChannelSums &sums, std::int32_t n) const;
    virtual std::int32_t alphaSum(const ChannelSums &sums) const;
    virtual std::uint32_t colorAverage(const ChannelSums &sums, std::int32_t n) const;

    // Pen buffers over what this target paints on.
    virtual std::string penBufTypeName(std::int32_t type) const;
    virtual std::unique_ptr<PenBufCore> createPenBuf(std::int32_t type);
    virtual bool bindPenBuf(PenBufCore &buffer);
    // One pixel or a row whose colour comes from a pen buffer's plane bytes.
    virtual std::uint8_t **blendSourcePixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                            const std::uint8_t *const *source,
                                            std::uint32_t coverage);
    virtual std::uint8_t **blendSourceRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                          std::int32_t count, const std::uint8_t *const *sourceRows,
                                          const std::uint8_t *coverage);
    // Burn and dodge: the tracking plane and the 16-bit work rows.
    virtual bool prepareCurve();
    virtual bool reserveWidth(std::int32_t count);

    // Stores the engine and its current stamp.
    void attachEngine(PenEngineLink *engine);
    // A pen buffer of type centred at centre (16.16) with radii rx, ry, set up, allocated and
    // loaded; null when one step fails.
    std::unique_ptr<PenBufCore> createLoadedPenBuf(std::int32_t type, Point centre, std::int32_t rx,
                                                   std::int32_t ry);

    PenEngineLink *engine() const { return engine_; }
    PenShapeStamp *stamp() const { return stamp_; }
    void setStamp(PenShapeStamp *stamp) { stamp_ = stamp; }

    // The blend hooks (see dabBlend_p.h for what can be installed).
    PenByteBlendFn colorBlend;
    PenByteBlendFn alphaBlend;
    BlendRowFn colorRowBlend;
    BlendRowFn alphaRowBlend;
    PenPixelOp pixelOp;
    PenRowOp rowOp = nullptr;

    PenTargetSettings settings;
    PenColors colors;
    // The area that can be painted; the engine clips every dab to it.
    Box targetRect{};
    // The current dab, set by the engine.
    Rect dabRect{};
    // Set by the pen kinds before beginRow.
    struct RowRequest {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t count = 0;
    } rowRequest;

protected:
    PenEngineLink *engine_ = nullptr;
    PenShapeStamp *stamp_ = nullptr;
};

} // namespace morvane
