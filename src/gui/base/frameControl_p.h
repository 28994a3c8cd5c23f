#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class Dib32;

// Scroll-bar frame-control kinds and modifiers, with the numeric values callers store.
enum FrameControlState : std::uint32_t {
    kScrollUp = 0x0000,
    kScrollDown = 0x0001,
    kScrollLeft = 0x0002,
    kScrollRight = 0x0003,
    kScrollComboBox = 0x0005,
    kScrollSizeGrip = 0x0008,
    kScrollSizeGripRight = 0x0010,
    kFrameInactive = 0x0100,
    kFramePushed = 0x0200,
    kFrameChecked = 0x0400,
    kFrameHot = 0x1000,
    kFrameFlat = 0x4000,
    kFrameMono = 0x8000,
};

// Renders a scroll-bar frame control (an arrow button or a size grip) of the given size into
// the image with the desktop's style, fully opaque. The image becomes a top-down image of
// exactly that size. False when the size is empty or memory runs out.
bool drawFrameControl(Dib32 &image, Size size, std::uint32_t state);

} // namespace morvane
