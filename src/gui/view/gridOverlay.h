#pragma once

#include "core/tools/gridLines.h"
#include "core/tools/paperWindowMap.h"
#include "gui/view/overlayDrawer.h"

#include <cstdint>

namespace morvane {

// The grid of one view as drawn over the paper: the paper frame projected to the window, the
// visible segments of its line families, and the drawer that plots them into the overlay
// canvas in the grid colour and alpha.
class GridOverlay final : public OverlayDrawer {
public:
    // Back to no grid.
    void reset();
    // Projects a paper frame (its size the client size) of a grid type through the display:
    // true when the grid has lines to draw. Type 0 resets and answers false.
    bool project(const GridBasis &paperFrame, std::int32_t type, const PaperWindowMap &map);
    // Type not 0, usable frames and some segment to draw.
    bool isVisible() const;
    // Whether a window point lies on a grid intersection (within 0.2 grid units).
    bool hitIntersection(FloatPair point, std::int32_t *u = nullptr,
                         std::int32_t *v = nullptr) const;

    void setColor(std::uint32_t colorRef) { color_ = colorRef; }
    void setAlpha(std::uint8_t alpha) { alpha_ = alpha; }
    void setShown(bool shown) { shown_ = shown; }
    std::uint32_t color() const { return color_; }
    std::int32_t type() const { return lines_.type(); }
    // The kind the projection was last built for (0 none).
    std::int32_t builtType() const { return builtType_; }
    const GridBasis &paperFrame() const { return paperFrame_; }
    const GridLines &lines() const { return lines_; }

    // OverlayDrawer: enabled while shown.
    bool isReady() const override { return isVisible(); }
    bool isEnabled() const override { return shown_; }
    bool needsRedraw() const override;
    void invalidate() override { drawnCount_ = -1; }
    std::uint8_t alpha() const override { return alpha_; }
    std::int32_t render(QImage &image, std::uint32_t flags) override;

private:
    GridBasis paperFrame_;
    GridLines lines_;
    std::int32_t builtType_ = 0;
    std::uint32_t color_ = 0;
    std::uint8_t alpha_ = 255;
    bool shown_ = false;
    std::int32_t drawnCount_ = -1;
    struct {
        std::uint32_t color = 0;
        std::uint8_t alpha = 0;
        std::int32_t type = 0;
        GridBasis frame;
    } last_;
};

} // namespace morvane
