#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/strokePoint.h"

#include <cstdint>
#include <vector>

namespace morvane {

class RampTableList;
struct RampTable;

// The weighting behind a curve strategy: a kernel turns a window of points (newest first) and a
// parameter t in 0..0x10000 into a point of the curve.
class CurveKernel {
public:
    // One sample of a measured curve: parameter, position, length from the previous sample and
    // the running length, all 16.16.
    struct Sample {
        std::int32_t t;
        std::int32_t x;
        std::int32_t y;
        std::int32_t length;
        std::int32_t cumulative;
    };

    virtual ~CurveKernel() = default;
    // Points the kernel consumes.
    virtual std::int32_t width() const = 0;
    // Points needed before the first segment.
    virtual std::int32_t centre() const = 0;
    virtual std::int32_t innerWidth() const = 0;
    virtual std::int32_t order() const = 0;
    virtual bool select(std::int32_t n) = 0;
    virtual bool isReady() const = 0;
    virtual bool evaluate(StrokePoint &out, const StrokePoint *window, std::int32_t len,
                          std::int32_t t) = 0;
    // The curve's length sampled at max(samples, 1) + 1 evenly spaced parameters.
    virtual bool measure(const StrokePoint *window, std::int32_t len, std::int32_t samples,
                         std::int32_t &length);

protected:
    // Evaluates the curve at samples + 1 parameters into samples_; false when it cannot.
    bool sampleCurve(const StrokePoint *window, std::int32_t len, std::int32_t samples);

    ElemBuffer samples_{static_cast<std::int32_t>(sizeof(Sample))};
};

// The mean of a window of points under a centred B-spline of the selected order.
class BSplineKernel : public CurveKernel {
public:
    explicit BSplineKernel(const RampTableList *tables);

    std::int32_t width() const override;
    std::int32_t centre() const override;
    std::int32_t innerWidth() const override;
    std::int32_t order() const override { return order_; }
    // Takes the degree-n spline; false, keeping the previous one, when the list lacks it.
    bool select(std::int32_t n) override;
    bool isReady() const override { return order_ > 0 && table_; }
    bool evaluate(StrokePoint &out, const StrokePoint *window, std::int32_t len,
                  std::int32_t t) override;

private:
    const RampTableList *tables_;
    std::int32_t order_ = 0;
    const RampTable *table_ = nullptr;
};

// A Bezier curve of degree n over n + 1 control points (the oldest first), weighted by
// Bernstein polynomials sampled at 4096 steps. Its measure keeps an arc-length table that
// turns a distance along the curve back into a parameter.
class BernsteinKernel : public CurveKernel {
public:
    static constexpr std::int32_t kShift = 12;
    static constexpr std::int32_t kSteps = 1 << kShift;

    std::int32_t width() const override { return degree_ + 1; }
    std::int32_t centre() const override { return degree_ + 1; }
    std::int32_t innerWidth() const override { return 0; }
    std::int32_t order() const override { return degree_; }
    std::int32_t degree() const { return degree_; }
    bool select(std::int32_t n) override { return build(n); }
    // Builds the rows for degree n (1..32); false, keeping the previous ones, otherwise.
    bool build(std::int32_t n);
    bool isReady() const override;
    bool evaluate(StrokePoint &out, const StrokePoint *window, std::int32_t len,
                  std::int32_t t) override;
    bool measure(const StrokePoint *window, std::int32_t len, std::int32_t samples,
                 std::int32_t &length) override;

    // The parameter at distance d along the last measured curve.
    std::int32_t paramAtDistance(std::int32_t d) const;
    // The basis value of row i at step k.
    float basis(std::int32_t i, std::int32_t k) const {
        return rows_[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
    }

private:
    static void buildRow(std::vector<float> &row, std::int32_t n, std::int32_t i);

    std::int32_t degree_ = 0;
    std::vector<std::vector<float>> rows_;
    std::int32_t measured_ = 0; // rows of the arc-length table in samples_
};

} // namespace morvane
