#pragma once

namespace morvane {

// A rotated ellipse about the origin, h x² + k x y + g y² = f (y pointing down): half width a,
// half height b = a × e / 100 before the turn, its long axis turned to point along (c, -s).
struct EllipseParams {
    float a = 0.0f;     // radius in pixels
    float b = 0.0f;     // a × e / 100
    float angle = 0.0f; // radians
    float s = 0.0f;
    float c = 1.0f;
    float h = 0.0f;
    float k = 0.0f;
    float g = 0.0f;
    float f = 0.0f;
    float D = 0.0f; // 4gh - k²
    float X = 0.0f; // half extents of the bounding box
    float Y = 0.0f;
    float invA = 0.0f;
    float eScale = 1.0f; // e / 100
    float invE = 1.0f;   // 100 / e

    // flattening in percent; anything below 1 is taken as 1 so the ellipse never degenerates.
    void set(float radius, float flattening, float radians);
    // dy/dx of the outline through (x, y), relative to the centre, limited to ±1000.
    float slope(float x, float y) const;
};

} // namespace morvane
