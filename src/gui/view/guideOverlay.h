#pragma once

#include "core/tools/projectedGuide.h"
#include "gui/view/overlayDrawer.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The guide lines of a document as one view shows them: one projection per guide of the
// document's list, in the same order, clipped to the client rectangle; edits of the list go
// through here so that list and projections stay in step. Also the drawer that plots the
// visible pieces into the overlay canvas.
class GuideOverlay final : public OverlayDrawer {
public:
    // The document's list (not owned); the projections are dropped until reproject.
    void setList(std::vector<GuideLine> *list);
    std::vector<GuideLine> *list() const { return list_; }
    void setMap(const PaperWindowMap &map, bool valid) {
        map_ = map;
        mapValid_ = valid;
    }
    // A new clip rectangle: every projection is clipped again. True when it changed.
    bool setClip(const Rect &clip);
    const Rect &clip() const { return clip_; }
    // Projects every guide anew: the count, -1 without a display, a list or a clip.
    std::int32_t reproject();
    // Appends a guide to the list and projects it.
    bool addGuide(const GuideLine &guide);
    // Puts a guide at the front of the list (found first by hit tests): 1, or -1.
    std::int32_t insertGuide(const GuideLine &guide);
    bool removeGuide(std::int32_t index);
    // The first guide within tolerance paper pixels of a paper point; -1 when none.
    std::int32_t hitGuide(double x, double y, double tolerance) const;
    // The first guide within 5 window pixels of a window point; -1 when none.
    std::int32_t hitGuideAt(double x, double y, double scale) const;
    // Every guide of the list has its projection.
    bool allProjected() const;
    const std::vector<ProjectedGuide> &projected() const { return projected_; }
    // Forgets the last drawing (after any edit).
    void changed() { drawnCount_ = -1; }

    void setColor(std::uint32_t colorRef) { color_ = colorRef; }
    void setAlpha(std::uint8_t alpha) { alpha_ = alpha; }
    void setShown(bool shown) { shown_ = shown; }
    bool shown() const { return shown_; }
    std::uint32_t color() const { return color_; }

    // OverlayDrawer
    bool isReady() const override;
    bool isEnabled() const override { return shown_; }
    bool needsRedraw() const override;
    void invalidate() override { drawnCount_ = -1; }
    std::uint8_t alpha() const override { return alpha_; }
    std::int32_t render(QImage &image, std::uint32_t flags) override;

private:
    bool usable() const;

    std::vector<GuideLine> *list_ = nullptr;
    std::vector<ProjectedGuide> projected_;
    PaperWindowMap map_;
    bool mapValid_ = false;
    Rect clip_{};
    std::uint32_t color_ = 0xFF0000;
    std::uint8_t alpha_ = 255;
    bool shown_ = false;
    std::int32_t drawnCount_ = -1;
    struct {
        std::uint32_t color = 0;
        std::uint8_t alpha = 0;
        Rect clip{};
    } last_;
};

} // namespace morvane
