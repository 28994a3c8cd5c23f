#pragma once

#include "gui/view/overlayDrawer.h"

#include <QImage>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

namespace morvane {

// The overlay surface of one view: a 32-bit image of the client size and its drawers in
// drawing order. The drawers plot into it unpremultiplied (a drawer's alpha is the opacity it
// shows for any colour), only when one of them changed; the surface is then kept
// premultiplied, and every paint blends it onto the window inside the update rectangle,
// source over, as one plain image draw.
class OverlayCanvas {
public:
    // Appends a drawer (not owned); its index.
    std::int32_t addPlane(OverlayDrawer *drawer);
    bool hasPlane(const OverlayDrawer *drawer) const;
    void setSize(std::int32_t width, std::int32_t height);
    // Marks the cached rendering stale.
    void invalidate() { cachedCount_ = -1; }
    // The number of drawers that drew, the cached one when nothing changed, -1 when no drawer
    // is ready and enabled or the surface cannot be made.
    std::int32_t render();
    // Blends the surface onto the painter at offset, inside clip (window coordinates of the
    // surface): the cached count, 0 when nothing is drawn.
    std::int32_t composite(QPainter &painter, const QRect &clip, bool mirrored);

    // Premultiplied once rendered.
    const QImage &surface() const { return surface_; }
    std::int32_t cachedCount() const { return cachedCount_; }

private:
    bool resize();

    struct Plane {
        OverlayDrawer *drawer = nullptr;
        bool drawn = false;
    };
    std::vector<Plane> planes_;
    QImage surface_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t cachedCount_ = -1;
};

} // namespace morvane
