#include "core/brush/matiereSpanProcessor.h"

#include "core/brush/matiereToneSpan.h"
#include "core/materials/patternWork.h"

namespace morvane {

bool MatiereSpanProcessor::mayChangeRows() const {
    return span_.changesRows();
}

void MatiereSpanProcessor::processRow(std::int32_t x, std::int32_t y, std::int32_t n,
                                      std::uint8_t *alpha, std::uint32_t *colour) {
    if (n <= 0)
        return;
    span_.applyRoughness(alpha, n);
    span_.applyRowSteps(x, y, n, colour, alpha);
}

bool MatiereSpanProcessor::readPatternRow(std::int32_t x, std::int32_t y,
                                          std::uint8_t *const rows[4], std::int32_t n) {
    // The routine, not the source's flags, says whether the pattern takes part: the gradient
    // fill switches it off through the routine it selects.
    ActivePattern *pattern = span_.patternSource();
    if (!pattern || span_.patternRoutine() == &MatiereToneSpan::identityPixel || n <= 0)
        return false;
    return pattern->readRow(x, y, rows, n);
}

} // namespace morvane
