#pragma once

#include "core/brush/penPlaneTarget.h"

namespace morvane {

// A target that paints one plane: it records coverage (the stroke buffer and the border-plane
// mirror). The colour word's low byte is the value painted by pixel.
class SinglePlanePenTarget : public PenPlaneTarget {
public:
    std::int32_t targetKind() const override { return kSinglePlaneTargetKind; }
    bool prepareRows() override;
    bool prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                           std::uint32_t color) override;
    bool keepRowBuffers() const override { return false; }
    bool selectCallbacks() override;
    bool blendsRows() const override { return true; }
    void prepareRow(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t *channels,
                    std::uint8_t *coverage) override;
    std::uint8_t **blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::int32_t count, const std::uint32_t *channels,
                            const std::uint8_t *coverage) override;
    bool drawDab() override;
};

} // namespace morvane
