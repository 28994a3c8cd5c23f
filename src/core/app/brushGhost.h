#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/previewPenShape.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The picture of the brush tip that follows the cursor over the canvas: the tip's shape at
// the view's zoom and rotation as an outline (mode 1), a solid shape in the brush's colour
// (2) or a solid shape whose opacity follows the brush density (3). The tip is rendered once
// into small images that are reused until the tip, zoom, rotation, colour or strength change;
// drawing only blends the cached picture into the view's back buffer.
class BrushGhost {
public:
    enum Mode : std::int32_t { kNone = 0, kOutline = 1, kSolid = 2, kSolidDensity = 3 };
    // A stored mode number brought into the range of Mode.
    static constexpr std::int32_t clampMode(std::int32_t mode) {
        return mode < kNone ? kNone : mode > kSolidDensity ? kSolidDensity : mode;
    }

    BrushGhost(std::int32_t mode, Size minimum, Size maximum);

    // -1 failure (no ghost), 0 nothing changed, 1 the pictures were rebuilt. The zoom in
    // percent, the rotation in whole degrees.
    std::int32_t update(const PenShapeObj &tip, std::int32_t zoom, std::int32_t rotation,
                        bool force);
    bool isReady() const { return ready_ && tipValid_; }
    // The box the ghost takes centred on the point; false when not ready.
    bool getRect(Point at, Box &out) const;
    // Blends the ghost into the buffer centred on the point (cut to the buffer) and gives the
    // box it took; false when not ready or in mode 0.
    bool draw(Dib32 &buffer, Point at, Box &out);

    // Settings: each change makes the colouring be redone.
    void setMode(std::int32_t mode);
    void setShowCentre(bool on);
    void setCrossMax(std::int32_t value);

    std::int32_t mode() const { return mode_; }
    Size size() const { return size_; }
    const std::vector<std::uint8_t> &mask() const { return mask_; }
    const Dib32 &colourImage() const { return colourImage_; }

    std::uint32_t colour = 0;    // 0x00RRGGBB, the solid colour
    std::int32_t strength = 255; // 0..255, the opacity of mode 3

private:
    std::int32_t prepareTip(const PenShapeObj &tip, std::int32_t zoom, std::int32_t rotation,
                            bool force);
    bool tipChanged(const PenShapeObj &tip, std::int32_t zoom, std::int32_t rotation) const;
    std::int32_t setSize(std::int32_t width, std::int32_t height);
    bool renderDab();
    void extractCoverage();
    void extractOutline();
    void colourSolid(std::int32_t strength);
    void colourOutline();
    void computeBounds();
    bool drawTicks(std::int32_t gap, std::int32_t from, std::int32_t to, std::uint32_t colour);
    bool drawCross(std::int32_t half, std::int32_t from, std::int32_t to, std::uint32_t colour);
    void drawLine(Point a, Point b, std::int32_t from, std::int32_t to, std::uint32_t colour);

    bool ready_ = false;
    bool showCentre_ = false;
    std::int32_t crossMax_ = 10;
    std::int32_t mode_;
    Size minimum_;
    Size maximum_;
    Size size_;
    std::int64_t colouringKey_ = -1; // the colour last painted; kOutlineKey for the outline
    std::int32_t colouringStrength_ = 0;
    Box bounds_;
    std::vector<std::uint8_t> mask_;
    Dib32 colourImage_;
    std::int32_t lastZoom_ = 0;
    std::int32_t lastRotation_ = 0;
    PreviewPenShape tip_;
    bool tipValid_ = false;
    PenIconRenderer renderer_{nullptr};
};

} // namespace morvane
