/*
 * Carries the guide lines along when the paper moves: guideMatrix picks the matrix, and
 * transformGuideLines applies it to the lines in place.
 */
#include "gui/doc/guideTransform_p.h"

namespace morvane {

void transformGuideLines(std::vector<GuideLine> &lines, const Affine2x3 m) {
    for (GuideLine &line : lines) {
        // The old values are copied first because x also feeds the new y.
        const float x = line.x;
        const float y = line.y;
        const float dx = line.dx;
        const float dy = line.dy;
        line.x = m[0] * x + m[1] * y + m[2];
        line.y = m[3] * x + m[4] * y + m[5];
        line.dx = m[0] * dx + m[1] * dy;
        line.dy = m[3] * dx + m[4] * dy;
    }
}

std::array<float, 6> guideMatrix(const PaperMove &move) {
    if (!move.resampled)
        return {1, 0, static_cast<float>(move.offset.x), 0, 1, static_cast<float>(move.offset.y)};
    // An empty old size cannot be divided by, so the guides stay put.
    if (move.from.w <= 0 || move.from.h <= 0)
        return {1, 0, 0, 0, 1, 0};
    return {static_cast<float>(move.to.w) / static_cast<float>(move.from.w), 0, 0, 0,
            static_cast<float>(move.to.h) / static_cast<float>(move.from.h), 0};
}

} // namespace morvane
