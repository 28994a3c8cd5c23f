#include "gui/doc/guideTransform_p.h"

namespace morvane {

void transformGuideLines(std::vector<GuideLine> &lines, const Affine2x3 m) {
    for (GuideLine &line : lines) {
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

bool invertAffine(const Affine2x3 m, Affine2x3 out) {
    const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    const float det = a * e - b * d;
    if (!(det < 0.0f) && !(det > 0.0f)) {
        const float identity[6] = {1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i)
            out[i] = identity[i];
        return false;
    }
    out[0] = e / det;
    out[1] = -b / det;
    out[2] = (b * f - c * e) / det;
    out[3] = -d / det;
    out[4] = a / det;
    out[5] = -(a * f - d * c) / det;
    return true;
}

} // namespace morvane
