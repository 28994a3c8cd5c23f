#pragma once

#include "core/base/box.h"
#include "core/tools/projectedGuide.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class QPainter;

namespace morvane {

class CZarelView;

// The pen tip as the pen-size tool sees it: an image tip scales by a zoom percent within its
// range, any other tip has a radius in hundredths of a pixel up to maxRadius.
struct PenTipSize {
    bool imageTip = false;
    std::int32_t radius = 1000;
    std::int32_t zoom = 100;
    std::int32_t minZoom = 1;
    std::int32_t maxZoom = 100;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t maxRadius = 100000;
};

// What the pen-size tool needs of the pen window: its current tip and the setter of its
// parameter 2 (the radius, or an image tip's zoom).
class PenSizeTarget {
public:
    virtual ~PenSizeTarget() = default;
    virtual bool currentTip(PenTipSize &out) = 0;
    // False when the window refuses the value.
    virtual bool setShapeParam(std::int32_t param, std::int32_t value) = 0;
};

// The drag state of mode 4 (scroll, rotate, pen size, guide) in one view.
struct ViewToolState {
    enum GuideDrag : std::int32_t { kNone = -1, kMoveGuide = 0, kRotateGuide = 1, kMoveGrid = 2 };

    Point current{};
    // The rotate tool's centre (a paper pixel), the guide tool's foot on the grabbed guide.
    Point anchor{};
    double pressRotation = 0.0;
    std::int32_t penStart = 0;
    std::int32_t guideKind = kNone;
    std::int32_t guideIndex = -1;
    GuideLine guide{};
    ProjectedGuide projected{};
    // The rubber band: the guide's two end points, or the grid's two segments.
    std::vector<Point> outline;

    static ViewToolState &of(CZarelView &view);
};

// The tools of mode 4: 0 scroll, 1 rotate, 2 pen size, 3 guides and the grid origin.
namespace ViewTools {
// Installs mode 4's handlers in the views' mode tables.
void install();
// Where the pen-size tool sets the radius (not owned; none: the tool does nothing).
void setPenSizeTarget(PenSizeTarget *target);
// Shows the guide tool's pop-up menu at a screen point: the chosen item's data, or 0. Tests
// answer in its place.
using MenuRunner = std::function<int(QMenu &menu, QPoint screen)>;
MenuRunner &menuRunner();

// The steps, for the handlers and the tests.
bool beginViewRotate(CZarelView &view);
bool dragViewRotate(CZarelView &view, Point point);
bool endViewRotate(CZarelView &view, const Point *point);
void cancelViewDrag(CZarelView &view, std::int32_t sub);
bool penSizePress(CZarelView &view, Point point);
bool dragPenSize(CZarelView &view, Point point);
void drawPenSizeCircle(CZarelView &view, QPainter &painter);
bool grabGuide(CZarelView &view, Point point, bool ctrl);
bool grabGridPoint(CZarelView &view, Point point);
bool dragGuide(CZarelView &view, Point point);
bool dropGuide(CZarelView &view, Point point);
bool dropGridPoint(CZarelView &view, Point point);
void cancelGuideDrag(CZarelView &view);
void drawGuideDrag(CZarelView &view, QPainter &painter);
bool guideMenu(CZarelView &view, Point point);
} // namespace ViewTools

} // namespace morvane
