#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <string>

namespace morvane {

class DibCore;

// One step of the zoom menu: the scale in 16.16 (window pixels per paper pixel) and the label
// shown for it. The labels are rounded texts, not exact values.
struct ZoomLevel {
    std::int32_t scale;
    std::int32_t reserved;
    const char *label;
};

inline constexpr std::int32_t kZoomLevelCount = 20;
inline constexpr std::int32_t kZoomLevel100 = 9;
extern const ZoomLevel kZoomTable[kZoomLevelCount];

// The size of the rotated display image (the box): the bounding box of the paper scaled by
// scale and turned by the angle of (sin, cos), computed in single precision and truncated.
Size displayBoxSize(Size paper, float scale, float sin, float cos);

// What the display engine needs of the window that shows it. The canvas view implements it;
// tests give a plain object. Window coordinates are client pixels, 0 at the top left.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The window still exists.
    virtual bool hostAlive() const = 0;
    virtual Size hostClientSize() const = 0;
    // Total, page and line sizes of the scroll bars, in pixels.
    virtual void hostSetScrollSizes(Size total, Size page, Size line) = 0;
    // Moves the scroll bars to a device position (clamped by the window).
    virtual void hostScrollTo(Point position) = 0;
    // Repaints the whole client area at once, or invalidates it.
    virtual void hostRequestRedraw(bool now, bool erase) = 0;
    // Invalidates a window rectangle (mirrored by the window when it shows the paper flipped).
    virtual void hostInvalidateRect(const Rect &rect, bool erase) = 0;
    // Paints a window rectangle at once; ghost asks for the brush ghost to be drawn too.
    virtual void hostPaintNow(const Rect &rect, bool ghost) = 0;
    // The window mirrors the display left to right.
    virtual bool hostFlipped() const = 0;
};

// The geometry of a canvas view's display: where the paper lies in the window at a zoom scale
// and a rotation, the scroll bars derived from that placement, the mappings between window and
// paper pixels, and the zoom and rotation changes. Three spaces: paper pixels; layout pixels
// (the paper itself at the zoom scale, or when rotated the pixel grid of the rotated, scaled
// display image, the "box", at a layout scale of exactly 1.0); window pixels.
// Every rounding below is part of the contract: tools map mouse positions through it and the
// grid, guides and frames are projected through it.
class ViewLayout {
public:
    ViewLayout();
    virtual ~ViewLayout();
    ViewLayout(const ViewLayout &) = delete;
    ViewLayout &operator=(const ViewLayout &) = delete;

    // --- virtual operations -------------------------------------------------------------
    // Level clamped to 0..19; false when it is the current level. Keeps the paper point under
    // the anchor in place (or centres on the visible centre without one).
    virtual bool setZoomLevel(std::int32_t level, const Point *anchor);
    // The paper under the window rectangle fills the window in its tighter direction.
    virtual bool zoomToRect(const Box &r);
    // Scale limited to 655..0x100000; false when unchanged.
    virtual bool setFreeScale(std::int32_t scale, const Point *anchor, const Point *centre);
    virtual bool setRotation(double radians, const Point *anchor, const Point *centre);
    // Exact quarter turns: 1 turns the paper a quarter clockwise on screen.
    virtual bool setQuarterTurns(std::int32_t count, const Point *anchor);
    // Builds the rotated display image; the layout itself has none.
    virtual bool prepareRotatedImage() { return false; }
    // Rotated: true when the display image can be made, else the rotation goes back to 0.
    virtual bool validateRotation();
    // The box size when rotated and the display image exists.
    virtual bool getBoxSize(Size &out);
    virtual bool sourceReady() = 0;
    virtual bool querySourceSize(Size &out) = 0;
    virtual bool isLayoutConsistent();
    virtual bool hasSizes();
    // Back to the constructed state, except: background 0, line step (0, 0), no host; the clip
    // switch and the zoom text stay.
    virtual bool reset();
    virtual bool attachWindow(ViewHost *host);
    // The host's client size; true when it differs from clientSize.
    virtual bool queryClientSize(Size &out);
    virtual bool setClientSize(Size size);
    virtual void computeScrollSteps();
    virtual bool buildClipRegion();
    virtual void computeMargins();
    virtual void computeScrollExtent();
    virtual void clampOrigin();
    virtual bool computeVisible();
    virtual bool isWindowAlive();
    virtual bool needsScrollUpdate();
    virtual void requestRedraw(bool now, bool erase);
    virtual bool isReady() { return ready; }
    // Fills the visible part of the update rectangle white; the update becomes that part.
    virtual bool drawPaper(DibCore &target, Rect &update);

    // --- layout -------------------------------------------------------------------------
    // First layout at 100 %: false (suspended, not ready) unless the source, its size, the
    // window and a consistent layout are all there.
    bool init(ViewHost *host, std::uint32_t backgroundBgra);
    bool stepZoom(std::int32_t direction, const Point *anchor);
    // The zoom level the display is at, or for a free scale the nearest level (a tie goes to
    // the lower one; above the table the last).
    std::int32_t nearestZoomLevel() const;
    bool fitToWindow(bool noEnlarge, bool noShrink);
    // Places a paper point at the window centre.
    bool centreOn(Point paperPoint);
    // Centres the scroll range (or the paper when it is smaller than the window).
    bool relayout();
    // Moves by a change of the device scroll position; false when nothing moved.
    bool scrollBy(Point delta);
    bool refreshPaperSize();
    // Stores an angle in [0, 2 pi); true when it changed. Below 1/65536 degree counts as 0.
    bool setRotationRadians(double radians);
    // The origin an unrotated layout at this scale needs to show the same centre.
    Point unrotatedOrigin();
    // "  %4.1f°" of the clockwise angle (0..360, or -180..180 when signed), "  0°" unrotated.
    std::string rotationLabel(bool isSigned);
    // The layout pass: validate the rotation, clamp, compute the visible area and the scroll
    // sizes; then the host's scroll bars follow. False before init.
    bool layoutPass();
    bool isRotated() const { return rotationDeg != 0; }
    // s_L: 1.0 when rotated, the zoom scale otherwise.
    std::int32_t layoutScale() const { return isRotated() ? 0x10000 : scale; }
    // The visible paper in window pixels, left top right bottom.
    Rect visibleWindowRect() const {
        return Rect{paperPos.x, paperPos.y, paperPos.x + paperExtent.w, paperPos.y + paperExtent.h};
    }

    // --- mappings -----------------------------------------------------------------------
    Point rotatePoint(Point paperFixed);
    Point rotatePointInt(Point paper, bool roundDownX, bool roundDownY);
    Point unrotatePoint(Point layoutFixed);
    Point unrotatePointInt(Point layout, bool roundDownX, bool roundDownY);
    Point layoutToWindowInt(Point layout, bool roundDownX, bool roundDownY);
    Point paperToWindowInt(Point paper, bool roundDownX, bool roundDownY);
    // Four 16.16 paper points to 16.16 window points; without keepQuad the result is the
    // rectangle of corners 0 and 2.
    void paperQuadToView(const Point in[4], bool keepQuad, Point out[4]);
    // Paper corners top-left, top-right, bottom-right, bottom-left to window corners, each
    // rounded outwards.
    void paperRectToWindowQuad(const Point in[4], Point out[4]);
    // The paper pixel under a window point (the client centre when null).
    Point paperPointAt(const Point *window, bool roundDownX, bool roundDownY);
    Point viewToPaper(Point windowFixed);
    Box visiblePaperRect();
    void visibleCorners(Point out[4], bool inclusive);
    Box paperRectToBoxRect(const Box &r);

    // --- state, as the other parts of the view read it ---------------------------------
    bool ready = false;
    bool laidOut = false;
    bool suspended = true;
    bool useClipRegion = true;
    std::uint32_t background = 0; // B, G, R, A bytes
    std::int32_t zoomIndex = -2;  // -2 unset, -1 free scale, 0..19 a level
    std::int32_t scale = 0;
    std::int32_t invScale = 0;
    float scaleF = 0.0f;
    float invScaleF = 0.0f;
    std::string zoomText;
    std::int32_t rotationDeg = 0; // 16.16 degrees
    double rotationRad = 0.0;
    std::int32_t sin16 = 0;
    std::int32_t cos16 = 0x10000;
    float sinF = 0.0f;
    float cosF = 1.0f;
    ViewHost *view = nullptr;
    Rect clipRegion{}; // the visible paper, in window pixels
    Size clientSize{};
    Point paperPos{};
    Size paperExtent{};
    Size margin{};
    Size pageStep{};
    Size lineStep{1, 1};
    Size paperSize{};
    Point origin{};
    Size visibleCount{};
    Size visibleCountExtent{};
    Size scaledSize{};
    Size scrollTotal{};
    Point scrollPos{};

protected:
    // scaleF, invScaleF and invScale from scale.
    void updateScaleValues();
    // The layout size and scale of computeVisible: (box, 1.0) when rotated with a box.
    void layoutBasis(Size &size, std::int32_t &layoutScaleOut);
    // The box size when rotated and the box exists; paper size otherwise.
    Size layoutSize();
    // Sets a quarter-turn angle exactly.
    void setExactRotation(std::int32_t deg, double rad, std::int32_t sin, std::int32_t cos);
    // The origin kept when a rotation is switched off.
    void restoreUnrotatedOrigin(Point u);
};

} // namespace morvane
