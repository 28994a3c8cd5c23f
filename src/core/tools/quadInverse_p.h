#pragma once

namespace morvane {

struct QuadSolution {
    float u = 0.0f;
    float v = 0.0f;
};

// The inverse of the bilinear map P = Q0 + u E1 + v E2 + u v D of a quadrilateral, for the
// free transform's handle editing. Fill it with setCorners; all arithmetic is in float.
struct QuadInverseMap {
    float q0x = 0, q0y = 0;
    float qbx = 0, qby = 0;
    float qax = 0, qay = 0;
    float qcx = 0, qcy = 0;
    float e1x = 0, e1y = 0; // Qb - Q0, the u direction
    float e2x = 0, e2y = 0; // Qa - Q0, the v direction
    float e3x = 0, e3y = 0; // Qc - Q0, the diagonal
    float dx = 0, dy = 0;   // E3 - E1 - E2, zero for a parallelogram
    float det = 0;
    float c13 = 0;
    float c23 = 0;
    float a2 = 0;
    float k = 0;

    // Q0, its neighbours Qb (u direction) and Qa (v direction), and the opposite corner Qc.
    void setCorners(float q0x, float q0y, float qbx, float qby, float qcx, float qcy, float qax,
                    float qay);
    // The parameters of point (x, y); false for a degenerate quadrilateral or no solution.
    bool solve(float x, float y, QuadSolution &out) const;
    // Up to two parameter pairs of (x, y); the count.
    int solveQuadratic(float x, float y, QuadSolution out[2]) const;
    // The pair for a point relative to Q0 where the quadratic has no square term; 0 or 1.
    int solveLinear(float px, float py, float &u, float &v) const;
};

} // namespace morvane
