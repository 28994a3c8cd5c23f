/*
 * Finds the u and v at which a quadrilateral's bilinear map reaches a given point. setCorners has
 * to run first, as the solvers read the edge vectors and products it stores. solve asks
 * solveQuadratic for up to two candidates and picks between them with an estimate that leaves out
 * the u v term.
 */
#include "core/tools/quadInverse_p.h"

#include <cmath>

namespace morvane {

void QuadInverseMap::setCorners(float ax0, float ay0, float bx, float by, float cx, float cy,
                                float ax, float ay) {
    q0x = ax0;
    q0y = ay0;
    qbx = bx;
    qby = by;
    qcx = cx;
    qcy = cy;
    qax = ax;
    qay = ay;
    e1x = qbx - q0x;
    e1y = qby - q0y;
    e2x = qax - q0x;
    e2y = qay - q0y;
    e3x = qcx - q0x;
    e3y = qcy - q0y;
    dx = e3x - e1x - e2x;
    dy = e3y - e1y - e2y;
    det = e1x * e2y - e1y * e2x;
    c13 = e1x * e3y - e1y * e3x;
    c23 = e2x * e3y - e2y * e3x;
    // Eliminating u from the two coordinate equations leaves a2 v² + b v + c = 0. a2 and k, the
    // constant part of b, do not depend on the point, so they are kept here.
    a2 = e2x * dy - e2y * dx;
    k = -det;
}

int QuadInverseMap::solveLinear(float px, float py, float &u, float &v) const {
    float n, m;
    if (dx == 0.0f) {
        if (e2x == 0.0f)
            return 0;
        v = px / e2x;
        n = e2x * py - px * e2y;
        m = e2x * e1y + px * dy;
    } else {
        // At this v the factor of u in the x equation is zero, so u has to come from the y
        // equation.
        v = -e1x / dx;
        n = e1x * e2y + dx * py;
        m = dx * e1y - e1x * dy;
    }
    if (m == 0.0f)
        return 0;
    u = n / m;
    return 1;
}

int QuadInverseMap::solveQuadratic(float x, float y, QuadSolution out[2]) const {
    if (c13 == 0.0f || c23 == 0.0f)
        return 0;
    const float px = x - q0x, py = y - q0y;
    if (dx != 0.0f && dy != 0.0f) {
        // Here the x equation holds for every u at v = -e1x / dx, and uFor would divide by zero.
        if (e1x * e2x + dx * px == 0.0f)
            return solveLinear(px, py, out[0].u, out[0].v);
        const float b = dx * py - dy * px + k;
        const float c = e1x * py - px * e1y;
        const auto uFor = [&](float v) {
            const float den = v * dx + e1x;
            return den == 0.0f ? 0.0f : (px - v * e2x) / den;
        };
        if (a2 == 0.0f) {
            if (b == 0.0f)
                return 0;
            out[0].v = -c / b;
            out[0].u = uFor(out[0].v);
            return 1;
        }
        // With corners (0, 0), (1, 0), (2, 2), (0, 1) and the point (0.75, 0.75), a2 = -1, b = -1,
        // c = 0.75 and disc = 4, which gives the pairs (-1.5, -1.5) and (0.5, 0.5).
        const float disc = b * b - 4.0f * a2 * c;
        if (disc < 0.0f)
            return 0;
        const float r = std::sqrt(disc), f = 1.0f / (2.0f * a2);
        out[0].v = (r - b) * f;
        out[1].v = (-b - r) * f;
        out[0].u = uFor(out[0].v);
        out[1].u = uFor(out[1].v);
        return 2;
    }
    if (det == 0.0f)
        return 0;
    out[0].u = (px * e2y - py * e2x) / det;
    out[0].v = (py * e1x - px * e1y) / det;
    return 1;
}

bool QuadInverseMap::solve(float x, float y, QuadSolution &out) const {
    if (det == 0.0f)
        return false;
    QuadSolution pairs[2];
    const int n = solveQuadratic(x, y, pairs);
    if (n == 0)
        return false;
    if (n == 1) {
        out = pairs[0];
        return true;
    }
    const float px = x - q0x, py = y - q0y;
    // The exact answer for a parallelogram, used here as a guide to the right root. In the example
    // of solveQuadratic it is (0.75, 0.75), whose signs match (0.5, 0.5) and rule out the negative
    // pair.
    const float ue = (px * e2y - py * e2x) / det, ve = (py * e1x - px * e1y) / det;
    const auto sameSides = [&](const QuadSolution &s) {
        return (s.u >= 0.0f) == (ue >= 0.0f) && (s.v >= 0.0f) == (ve >= 0.0f);
    };
    if (sameSides(pairs[0]))
        out = pairs[0];
    else if (sameSides(pairs[1]))
        out = pairs[1];
    else {
        const auto dist = [&](const QuadSolution &s) {
            return (s.u - ue) * (s.u - ue) + (s.v - ve) * (s.v - ve);
        };
        out = dist(pairs[1]) < dist(pairs[0]) ? pairs[1] : pairs[0];
    }
    return true;
}

} // namespace morvane
