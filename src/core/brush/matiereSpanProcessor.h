#pragma once

#include "core/blend/rowBlender.h"

#include <cstdint>

namespace morvane {

class MatiereToneSpan;

// The fills' view of the stroke context's matiere-tone span: every row a fill paints goes
// through the same roughness, gradient, pattern and selection stages as a stroke's dab rows,
// so a fill looks like the brush that is in force.
class MatiereSpanProcessor final : public SpanProcessor {
public:
    explicit MatiereSpanProcessor(MatiereToneSpan &span) : span_(span) {}

    bool mayChangeRows() const override;
    // Roughness first, then the gradient, the pattern and the selection, as a dab row.
    void processRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *alpha,
                    std::uint32_t *colour) override;
    bool readPatternRow(std::int32_t x, std::int32_t y, std::uint8_t *const rows[4],
                        std::int32_t n) override;

private:
    MatiereToneSpan &span_;
};

} // namespace morvane
