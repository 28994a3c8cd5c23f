#pragma once

#include "core/base/box.h"

#include <array>
#include <cstdint>

namespace morvane {

// A frame of the transform tool or the rect tracker: four corners in 16.16 fixed point, corner 0
// top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the untransformed rectangle; edge k
// runs from corner k to corner (k + 1) mod 4. The same operations edit the frame in window
// coordinates (while the pointer moves) and in paper coordinates (for the preview and the
// result). Deltas are in pixels; lengths and projections are computed in float pixel units.
using FrameCorners = std::array<Point, 4>;
// Window pixels: the frame's eight handles in the order corner 0, middle of edge 0, corner 1,
// middle of edge 1, corner 2, middle of edge 2, corner 3, middle of edge 3.
using FrameHandles = std::array<Point, 8>;

// Zone codes of a 3 x 3 grid: 0 top-left, 1 top, 2 top-right, 3 left, 4 inside, 5 right,
// 6 bottom-left, 7 bottom, 8 bottom-right; -2 none, -1 the tracker's edge band.
namespace FrameZone {
inline constexpr std::int32_t kNone = -2;
inline constexpr std::int32_t kBand = -1;
inline constexpr std::int32_t kInside = 4;
// The zone of handle i (0..7).
std::int32_t ofHandle(std::int32_t handle);
// The corner index of a corner zone (0, 2, 8, 6 -> 0, 1, 2, 3), -1 for other zones.
std::int32_t corner(std::int32_t zone);
// The edge index of an edge zone (1, 5, 7, 3 -> 0, 1, 2, 3), -1 for other zones.
std::int32_t edge(std::int32_t zone);
} // namespace FrameZone

// The frame from a rectangle of 16.16 corners a and b, sorted so that corner 0 is top-left.
FrameCorners frameFromBox(Point a, Point b);

// The edits of a drag. Each answers whether the frame changed; a refused edit leaves it as it
// was.
namespace FrameEdit {
// Every corner moves by the delta.
bool move(FrameCorners &f, float dx, float dy);
// Corner c follows the delta in the basis of its two sides while the opposite corner stays;
// keepAspect slides it along the diagonal. Refused when a side is shorter than 4 pixels.
bool scaleCorner(FrameCorners &f, std::int32_t c, float dx, float dy, bool keepAspect);
// Edge k moves along the adjacent side by the delta's part in that direction; the opposite
// edge stays. Refused when the edge or the side is shorter than 4 pixels.
bool scaleEdge(FrameCorners &f, std::int32_t k, float dx, float dy);
// Rotation about centre (16.16, in the frame's coordinates) by the angle from vector a to
// vector b (the press and the current point less the window centre); results truncated to
// 16.16. Refused when either vector is zero.
bool rotate(FrameCorners &f, Point centreFixed, float ax, float ay, float bx, float by);
// Both corners of edge k move by the delta.
bool moveEdge(FrameCorners &f, std::int32_t k, float dx, float dy);
// Both corners of edge k move by the delta projected on the edge.
bool shearEdge(FrameCorners &f, std::int32_t k, float dx, float dy);
// Only corner c moves.
bool freeCorner(FrameCorners &f, std::int32_t c, float dx, float dy);
// Edge k shrinks (drag from its second corner towards its first) or grows about its middle,
// never below one pixel.
bool stretchEdge(FrameCorners &f, std::int32_t k, float dx, float dy);
// The free-mode reshapes through the bilinear inverse: a corner (constrain: the same scale on
// both axes) keeps the opposite corner and slides its neighbours along their edges; an edge
// keeps the opposite edge; an edge move shifts the edge and keeps the opposite edge.
enum class Reshape { Corner, Edge, EdgeMove };
bool reshape(FrameCorners &f, Reshape kind, std::int32_t index, float dx, float dy, bool constrain);
// The steps of Alt+arrow keys: the top edge and the side grow by (dx, dy) pixels along their
// directions with corner 0 kept, neither shorter than 2 pixels.
bool resizeBySteps(FrameCorners &f, float dx, float dy);
} // namespace FrameEdit

// The window geometry of a frame that is shown: its corners rounded outward to whole pixels,
// the handles, the points the outer zones are tested at, and the hit tests.
struct FrameShape {
    std::array<Point, 4> corners{};
    FrameHandles handles{};
    FrameHandles outer{};

    // From the window frame (16.16).
    static FrameShape of(const FrameCorners &window);
    // From whole-pixel corners (the window frame of a drag in progress).
    static FrameShape ofPixels(const std::array<Point, 4> &corners);

    // The zone of the first handle whose 11 x 11 hit box holds p, else -2.
    std::int32_t handleAt(Point p) const;
    // Within 4 pixels across an edge (measured along the adjacent side).
    bool onBand(Point p) const;
    bool inside(Point p) const;
    // The zone of the first outer point within the same hit box, else -2.
    std::int32_t outerAt(Point p) const;
};

// The rect tracker's arithmetic.
namespace TrackerBox {
inline constexpr std::int32_t kMinSide = 8;
inline constexpr std::int32_t kMaxSide = 12000;
// The whole-pixel box of a frame: position floored, right and bottom rounded up.
Box publish(const FrameCorners &f);
// A rectangle cut side by side to the paper (left, right, top, bottom; an edge beyond the
// paper stops the cutting). False when the rectangle is empty; `changed` tells whether it was
// already inside.
bool fitToPaper(Box &rect, Size paper, bool &changed);
// The box that a crop commits: corners 0 and 2 floored and raised to whole pixels (written back
// to the frame), the box made positive and, unless extend, cut to the paper. False when nothing
// is left.
bool cropBox(FrameCorners &f, Size paper, bool extend, Box &out);
// Alt+arrow: width and height change by the steps, clamped to 8..12000 pixels; corner 0 stays.
void resize(FrameCorners &f, std::int32_t dw, std::int32_t dh);
// The paper box of a released drag from its sorted 16.16 edges: kept width and height (0 none)
// from the press, then the 8-pixel minimum measured from the side that was not dragged.
FrameCorners settle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t zone, std::int32_t keptWidth, std::int32_t keptHeight,
                    bool minimum);
} // namespace TrackerBox

} // namespace morvane
