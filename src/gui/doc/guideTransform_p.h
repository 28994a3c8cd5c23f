#pragma once

#include "core/fileio/docViewCallback.h"

#include <vector>

namespace morvane {

// A 2 x 3 affine matrix of floats: x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
using Affine2x3 = float[6];

// Maps every guide line through the matrix: its point as a point, its direction without the
// translation.
void transformGuideLines(std::vector<GuideLine> &lines, const Affine2x3 m);
// The inverse of the matrix; false, with the identity, when its determinant is zero or not a
// number.
bool invertAffine(const Affine2x3 m, Affine2x3 out);

} // namespace morvane
