#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>

namespace morvane {

// One picture of the shared set: its index, how it is drawn (0 opaque, 1 with the key colour
// left out) and the key colour, compared with the low 24 bits of each pixel (0xFFFF00: red and
// green 255, blue 0, pure yellow).
struct UiBitmapEntry {
    std::int32_t index = 0;
    std::int32_t drawMode = 0;
    std::uint32_t keyColour = 0;
    Dib32 image;
};

// The 61 small pictures the tool and list windows draw by index: 0 a blank 32 x 32 fallback;
// 1..13 16 x 16 row markers and glyphs on the yellow key (11 is 48 x 16); 14 the 30 x 29
// button shape and 15..47 the tool-box pictures (30 x 29); 48..60 the built-in brushes'
// pictures (32 x 32). The art is the program's own, drawn when the set is loaded.
class UiBitmaps {
public:
    static constexpr int kCount = 61;
    static constexpr std::uint32_t kYellowKey = 0xFFFF00;
    // The 16 x 16 glyphs on the key (kPageButtons: three glyphs side by side) and the tool
    // box's button shape.
    enum Picture : int {
        kOpenEye = 1,
        kClosedEye = 2,
        kArrowFromBar = 3,
        kSquareInDottedFrame = 4,
        kSquareOverGrey = 5,
        kCrossInDottedFrame = 6,
        kHookedArrow = 7,
        kLargePlus = 8,
        kSmallPlus = 9,
        kCornerTriangle = 10,
        kPageButtons = 11,
        kArrowOntoTray = 12,
        kReturnArrow = 13,
        kButtonShape = 14,
        // The tool-box pictures follow the button shape up to this one.
        kLastToolPicture = 47,
    };

    // Draws every picture once; 0 when all were made, negative at the first failure (the rest
    // stay empty and draw as entry 0).
    static std::int32_t loadAll();
    // Entry k; entry 0 for an index outside the set or a picture that is not there.
    static const UiBitmapEntry &entry(int k);
    // Draws entry k at p of target by its draw mode (clipped to the target), at opacity 0..255
    // over what is there; false when nothing of it lands there.
    static bool draw(Dib32 &target, Point p, int k, std::uint32_t opacity = 255);
    // The size of picture k as the set defines it.
    static Size pictureSize(int k);
    static void freeEntry(int k);
};

} // namespace morvane
