#pragma once

#include "core/tools/gridBasis.h"

namespace morvane {

// The display's mapping from paper to window coordinates as an affine map in double precision:
// window = (m[0] x + m[1] y + m[2], m[3] x + m[4] y + m[5]). Overlays project through it, so
// a far-away guide or grid origin never overflows a fixed-point intermediate.
struct PaperWindowMap {
    double m[6] = {1, 0, 0, 0, 1, 0};

    void map(double x, double y, double &wx, double &wy) const {
        wx = m[0] * x + m[1] * y + m[2];
        wy = m[3] * x + m[4] * y + m[5];
    }
    // The inverse map; false when the map is singular (no display yet).
    bool unmap(double wx, double wy, double &x, double &y) const;
    // The grid frame in window coordinates: the mapped origin and the mapped axis points minus
    // the mapped origin, with the paper frame's size.
    GridBasis mapBasis(const GridBasis &paper) const;
};

} // namespace morvane
