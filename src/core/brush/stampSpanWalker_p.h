#pragma once

#include "core/brush/spanWalker_p.h"
#include "core/brush/stampRuns_p.h"

namespace morvane {

class PenShapeStamp;
struct EllipseParams;

// The walker that renders a generated tip into a stamp: it writes each pixel's coverage (when
// the stamp's coverage option is on) and its distance from the dab centre, normalised by the
// larger half extent of the stamp box (for an ellipse measured in the ellipse's own frame).
class StampSpanWalker : public SpanWalker {
public:
    // ellipse: null for a disc.
    StampSpanWalker(PenShapeStamp &stamp, const EllipseParams *ellipse);

    void targetSize(std::int32_t &width, std::int32_t &height) const override;
    void seek(std::int32_t x, std::int32_t y) override;
    void writePixel(std::int32_t x, std::int32_t y, std::int32_t value) override;
    void nextInRow() override;
    void nextInColumn() override;
    void writeRun(std::int32_t x, std::int32_t y, std::int32_t count,
                  const std::int32_t *values) override;

    // Whether every pixel's alpha was written along with its run: the stamp's options let the
    // runs carry it and no pixel went out on its own.
    bool alphaWritten() const { return runsCarryAlpha_ && !singlePixels_; }

private:
    // With the coverage kept, a run's values are filled straight into the stamp's coverage.
    std::int32_t *runValues(std::int32_t x, std::int32_t y, std::int64_t count) override;
    // (dx, dy) from the centre turned into the ellipse's frame, squared distance times k.
    float scaledSquare(float dx, float dy) const;

    PenShapeStamp &stamp_;
    const EllipseParams *ellipse_;
    float cx_ = 0.0f;
    float cy_ = 0.0f;
    float n_ = 0.0f;
    float k_ = 1.0f; // 1 / n², 1 when n is 0
    std::int64_t cursor_ = -1;
    // The density table the runs' alpha is read through four pixels at a time (null: the
    // stamp works it out itself), its last index, and the box index where the pixels that
    // take the whole product begin.
    const std::int32_t *table_ = nullptr;
    std::int32_t last_ = 0;
    std::int64_t grouped_ = 0;
    bool runsCarryAlpha_ = false;
    // The build of the run kernel for this processor.
    void (*runKernel_)(const StampRun &) = nullptr;
    // The runs' constants, set once for the walk; each run fills in its own row.
    StampRun run_;
    bool singlePixels_ = false;
};

} // namespace morvane
