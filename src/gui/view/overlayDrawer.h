#pragma once

#include <cstdint>

class QImage;

namespace morvane {

// One drawer of a view's overlay canvas (the grid, the guides). The canvas renders its drawers
// into its surface only when one of them reports a change.
class OverlayDrawer {
public:
    // Flags of render: bit 0 writes alpha 255 (the canvas applies the drawer's alpha), bit 1
    // the target is shared and already cleared.
    static constexpr std::uint32_t kOpaquePixels = 1;
    static constexpr std::uint32_t kSharedTarget = 2;

    virtual ~OverlayDrawer() = default;
    // The drawer has something it could draw.
    virtual bool isReady() const = 0;
    // The drawer is switched on.
    virtual bool isEnabled() const = 0;
    // What it would draw differs from what it drew last.
    virtual bool needsRedraw() const = 0;
    // Forgets the last drawing.
    virtual void invalidate() = 0;
    virtual std::uint8_t alpha() const = 0;
    // Draws into a 32-bit image (unpremultiplied B, G, R, A); the number of items drawn, or -1
    // when it cannot draw.
    virtual std::int32_t render(QImage &image, std::uint32_t flags) = 0;
};

// The pixel a drawer stores for a colour 0x00BBGGRR and an alpha byte: B, G, R, A in memory.
inline std::uint32_t overlayPixel(std::uint32_t colorRef, std::uint8_t alpha) {
    return (std::uint32_t{alpha} << 24) | ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) |
           ((colorRef >> 16) & 0xFF);
}

} // namespace morvane
