/*
 * Takes window points back to paper and grid frames from paper to window, both through the same
 * six coefficients in m.
 */
#include "core/tools/paperWindowMap.h"

#include <cmath>

namespace morvane {

// Removes the translation, then solves the 2 by 2 rest by Cramer's rule. With m = {2, 0, 10, 0, 2,
// 20}, window (14, 26) leaves (4, 6), det is 4 and the paper point is (2, 3).
bool PaperWindowMap::unmap(double wx, double wy, double &x, double &y) const {
    const double det = m[0] * m[4] - m[1] * m[3];
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double dx = wx - m[2];
    const double dy = wy - m[5];
    x = (m[4] * dx - m[1] * dy) / det;
    y = (m[0] * dy - m[3] * dx) / det;
    return true;
}

GridBasis PaperWindowMap::mapBasis(const GridBasis &paper) const {
    double ox = 0, oy = 0, xx = 0, xy = 0, yx = 0, yy = 0;
    map(paper.origin.x, paper.origin.y, ox, oy);
    // The sum is made in double, so a short axis is not rounded away beside a far origin.
    map(double{paper.origin.x} + paper.axisX.x, double{paper.origin.y} + paper.axisX.y, xx, xy);
    map(double{paper.origin.x} + paper.axisY.x, double{paper.origin.y} + paper.axisY.y, yx, yy);
    GridBasis window;
    window.width = paper.width;
    window.height = paper.height;
    window.origin = {static_cast<float>(ox), static_cast<float>(oy)};
    window.setAxes({static_cast<float>(xx - ox), static_cast<float>(xy - oy)},
                   {static_cast<float>(yx - ox), static_cast<float>(yy - oy)});
    return window;
}

} // namespace morvane
