/*
 * Lets a test inspect where a stroke places its dabs without painting. The test sets the public
 * fields, the stroke reads them through the overridden queries, and drawDab appends its arguments
 * to the list together with the snap and vertical flags last set.
 */
#pragma once

#include "core/brush/strokeTipEngine.h"

#include <cstdint>
#include <vector>

namespace morvane {

// A pen-tip engine that draws nothing and records every dab the stroke hands it, with a round
// generated tip of the given radius.
class RecordingTipEngine : public StrokeTipEngine {
public:
    struct Dab {
        StrokePoint point;
        std::int32_t radius;
        std::int32_t angle;
        bool snap;
        bool vertical;
        friend bool operator==(const Dab &, const Dab &) = default;
    };

    std::int32_t radius = 10 << 16;
    std::int32_t minRatio = 0x4000; // the radius at the lightest pressure, 16.16 of nominal
    bool shaped = false;
    bool follows = false;
    bool imageNib = false;
    bool fade = false;
    std::int32_t angle = 0;
    std::vector<Dab> dabs;
    int prepared = 0;

    std::int32_t tipRadius() const override { return radius; }
    // The product needs 64 bits: 8 px (0x80000) times 0x4000 is 0x200000000, which shifts down to
    // 0x20000, 2 px.
    std::int32_t scaledRadius(std::int32_t r) const override {
        return static_cast<std::int32_t>((std::int64_t{r} * minRatio) >> 16);
    }
    std::int32_t scaleByNib(std::int32_t value, std::int32_t factor) const override {
        return static_cast<std::int32_t>((std::int64_t{value} * factor) >> 16);
    }
    Size halfExtentsPixels(std::int32_t r) const override {
        // Rounds up to whole pixels: 2.25 px (0x24000) gives 3, while exactly 2 px stays 2.
        const std::int32_t p = (r + 0xFFFF) >> 16;
        return {p, p};
    }
    bool fadeOff() const override { return fade; }
    bool isShaped() const override { return shaped; }
    bool turnsWithStroke() const override { return follows && shaped; }
    bool hasImageNib() const override { return imageNib; }
    std::int32_t tipAngle() const override { return angle; }
    std::uint32_t drawingColor() const override { return 0x123456; }
    void setStampVertical(bool v) override { vertical_ = v; }
    void setSnap(bool s) override { snap_ = s; }
    bool prepareTarget(PenTarget *, const StrokePoint &) override {
        ++prepared;
        return true;
    }
    bool drawDab(PenTarget *, const StrokePoint &p, std::int32_t r, std::int32_t a,
                 std::uint32_t) override {
        // The flags are copied now, so a later setter call leaves earlier dabs as they were; the
        // colour is not kept.
        dabs.push_back({p, r, a, snap_, vertical_});
        return true;
    }

private:
    bool snap_ = false;
    bool vertical_ = false;
};

} // namespace morvane
