#pragma once

#include <cstdint>

namespace morvane {

// The largest width or height of any image buffer. Coordinates are also carried in 16.16 fixed
// point, which holds +-32767, and a 32767 x 32767 image of four-byte pixels still has byte
// offsets that fit in 32 bits.
inline constexpr std::int32_t kMaxImageSide = 32767;

// Width and height of an image.
struct Size {
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// A pixel position (or, where a name says so, a 16.16 fixed-point position).
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

// The edge form of a rectangle: left and top inclusive, right and bottom exclusive (the layout
// of the Windows RECT that file and clipboard records embed).
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
    bool isEmpty() const { return left >= right || top >= bottom; }
};

// The position-and-size form of a rectangle. Empty when w <= 0 or h <= 0; the right edge
// x + w and the bottom edge y + h are exclusive.
struct Box {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const Box &, const Box &) = default;

    static Box set(Point position, Size size) { return {position.x, position.y, size.w, size.h}; }
    static Box fromSize(Size size) { return {0, 0, size.w, size.h}; }
    // The integer box that covers a 16.16 area: the position floored, the size rounded up.
    static Box fromFixed(Point fixedPosition, Size fixedSize);
    // The box of a rectangle, its size clamped to the 32-bit range.
    static Box fromRect(const Rect &r);

    bool isEmpty() const { return w <= 0 || h <= 0; }
    Point position() const { return {x, y}; }
    Size size() const { return {w, h}; }
    // Edges clamped to the 32-bit range.
    Rect toRect() const;
};

// A box whose four fields are 16.16 fixed point (0x10000 is one pixel).
struct FixedBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const FixedBox &, const FixedBox &) = default;
};

// The upper 16 bits of a 32-bit value, sign-extended.
inline std::int32_t hiWord(std::uint32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value >> 16));
}

// Rectangle operations. The in-place ones return whether anything is left; after a false result
// the rectangle may hold a partial clip and is not to be used. Edges are computed in 64 bits
// and clamped, so boxes near the integer limits never overflow.

// The intersection of two rectangles; false and an all-zero result when it is empty.
bool intersectRect(Rect &out, const Rect &a, const Rect &b);
// r becomes r cut to clip, edge by edge.
bool clipRect(Rect &r, const Rect &clip);
bool intersectRectBox(Rect &r, const Box &b);
bool intersectBoxRect(Box &b, const Rect &r);
bool intersectBox(Box &a, const Box &b);
bool clipBoxToSize(Box &b, Size s);
// r grows to include b; returns r.
Rect &unionRectBox(Rect &r, const Box &b);
// The smallest box holding both (empty boxes included as they stand), computed in 64 bits.
Box unionOfBoxes(const Box &a, const Box &b);
// The smallest rectangle holding both (empty rectangles included as they stand).
Rect unionOfRects(const Rect &a, const Rect &b);
// The box covering b scaled by (sx, sy): left and top floored, right and bottom rounded up, in
// single precision as a change of resolution maps canvases. False when an edge lies beyond
// what any image could hold.
bool scaledBoxOutward(const Box &b, float sx, float sy, Box &out);
// The parts of a not covered by b, at most four pieces: above, below, left, right. Returns the
// count; the pieces do not overlap.
int subtractRect(const Rect &a, const Rect &b, Rect out[4]);
// The largest box of the source's aspect ratio centred in the destination. Always true.
bool fitBox(Box &out, Size dst, Size src);
// As fitBox, but a source that fits already is centred at its own size and false is returned.
bool fitBoxNoEnlarge(Box &out, Size dst, Size src);
// Clips the transfer of source box b to destination point p against both image sizes: p and b
// move together. True when something is left.
bool clipTransfer(Size dstSize, Size srcSize, Point &p, Box &b);
// The same against a destination and a source rectangle.
bool clipTransferRect(const Rect &dstRect, const Rect &srcRect, Point &p, Box &b);
// f becomes f cut to b (b taken as 16.16); f is untouched when nothing is left.
bool intersectFixedBox(FixedBox &f, const Box &b);
// The 16.16 point moved by the integer n on both coordinates.
Point addFixedOffset(Point fixedPoint, std::int32_t n);

} // namespace morvane
