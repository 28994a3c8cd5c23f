/*
 * Plays a list of points through a point pipeline with a recording engine behind it, so a test can
 * look at both the dabs and how their number splits over the calls. A run clears the results of
 * the last one, starts the pipeline, then feeds the remaining points.
 */
#pragma once

#include "core/brush/penMethodParams.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokePointPipeline.h"
#include "recordingTipEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {

// Converts to 16.16 fixed point, cutting towards zero: 1.5 becomes 98304.
inline constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

inline StrokePoint pt(double x, double y, double pressure = 1.0) {
    return {px(x), px(y), px(pressure)};
}

// Drives a point pipeline as the stroke context does: start with the first point, then per
// point addPoint and a walk, the last point with the finish. Keeps the dab count of each call.
struct StrokeRun {
    RecordingTipEngine engine;
    PenMethodParams method;
    StrokePointPipeline pipeline{&engine};
    std::vector<std::int32_t> counts;

    void begin(const StrokeInterpSettings &settings, const StrokeParams &params,
               StrokePoint first) {
        pipeline.setSettings(settings);
        pipeline.setParams(params);
        pipeline.setMethod(&method);
        ASSERT_TRUE(pipeline.start(nullptr, first));
    }
    std::int32_t point(StrokePoint p, bool final) {
        // A refused point returns -1 before any walk and leaves no entry in counts, so total() is
        // not lowered by it.
        if (!pipeline.addPoint(p))
            return -1;
        StrokeDabSource source(pipeline);
        StrokeStrategy *s = pipeline.strategy();
        const std::int32_t n = final ? s->finish(source) : s->walk(source);
        counts.push_back(n);
        return n;
    }
    void run(const StrokeInterpSettings &settings, const std::vector<StrokePoint> &points,
             const StrokeParams &params = {}) {
        counts.clear();
        engine.dabs.clear();
        // The list must hold at least one point, since front() is read unconditionally.
        begin(settings, params, points.front());
        const std::size_t last = points.size() - 1;
        for (std::size_t i = 1; i < points.size(); ++i)
            point(points[i], i == last);
        // With one point the loop never runs, so that point is added again as the last one to
        // reach finish().
        if (points.size() == 1)
            point(points.front(), true);
    }
    std::int32_t total() const {
        std::int32_t n = 0;
        for (std::int32_t c : counts)
            n += c;
        return n;
    }
};

} // namespace morvane
