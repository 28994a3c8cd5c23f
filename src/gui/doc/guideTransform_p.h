#pragma once

#include "core/cmd/changeReport.h"
#include "core/fileio/docViewCallback.h"

#include <array>
#include <vector>

namespace morvane {

// A 2 x 3 affine matrix of floats: x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
using Affine2x3 = float[6];

// Maps every guide line through the matrix: its point as a point, its direction without the
// translation.
void transformGuideLines(std::vector<GuideLine> &lines, const Affine2x3 m);
// The matrix that takes the guides along when the paper moves: by the old origin's place on
// the new paper, or scaled from the old size to the new.
std::array<float, 6> guideMatrix(const PaperMove &move);

} // namespace morvane
