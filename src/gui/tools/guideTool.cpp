// The guide tool: guides are moved, turned and deleted by dragging, added by the pop-up
// menu, and the grid's origin follows a dragged intersection.
#include "core/app/commandIds.h"
#include "core/tools/gridOrigin.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/viewTools.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"

#include <QMenu>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

// Turns a mouse drag into a change of one guide or of the grid's origin. A grab hit-tests the
// press, fills the view's ViewToolState and, for a guide, takes it out of the overlay; drag steps
// then touch just the preview, which drawGuideDrag paints. The drop works out the new paper
// position and puts the guide back or moves the origin, and endDrag clears the state. A grabbed
// guide lives in that state alone, so a drag has to end in dropGuide or cancelGuideDrag. The menu
// adds a guide without this state.
constexpr int kAddVertical = cmd::kAddVerticalGuide;
constexpr int kAddHorizontal = cmd::kAddHorizontalGuide;

// A client point as a paper point, paper pixels.
void toPaper(CZarelView &view, Point p, double &x, double &y) {
    // The renderer works in 16.16 fixed point: window pixel 10 goes in as 655360, and dividing the
    // result by 65536 keeps the fraction of a paper pixel.
    const Point f = view.renderer.viewToPaper({p.x * 65536, p.y * 65536});
    x = f.x / 65536.0;
    y = f.y / 65536.0;
}

double displayScale(const CZarelView &view) {
    return view.renderer.scale / 65536.0;
}

std::int32_t truncated(float v) {
    // Clamping before the cast keeps the value inside 32 bits and leaves room for the drag
    // distance dragGuide adds; NaN and infinities become 0.
    return std::isfinite(v) ? static_cast<std::int32_t>(std::fmax(-1e8f, std::fmin(v, 1e8f))) : 0;
}

// The foot of the perpendicular from p to the projected guide, truncated.
Point footOn(const ProjectedGuide &g, Point p) {
    const double dx = g.dx, dy = g.dy, px = g.px, py = g.py;
    if (dx != 0 && dy != 0) {
        // For a line through (0, 0) with direction (1, 1) and p at (4, 0), x is 4 / 2 = 2 and y
        // follows from the line as 2. The division by dx below is why this branch needs both
        // components non-zero.
        const double x =
            ((p.y - py) * dy * dx + px * dy * dy + dx * dx * p.x) / (dy * dy + dx * dx);
        const double y = (x - px) / dx * dy + py;
        return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
    // A horizontal line keeps the pointer's x and a vertical one its y. A zero direction is
    // treated as horizontal.
    if (dy == 0)
        return {p.x, static_cast<std::int32_t>(py)};
    return {static_cast<std::int32_t>(px), p.y};
}

// The common end of drop and cancel. Kind kNone stops further dragging and drawing, and index -1
// keeps a later cancel from inserting the guide again.
void endDrag(CZarelView &view) {
    ViewToolState &s = ViewToolState::of(view);
    s.guideKind = ViewToolState::kNone;
    s.guideIndex = -1;
    s.outline.clear();
    view.repaintOverlay();
    if (CZarelDoc *doc = view.document())
        doc->resetViewOverlays(&view);
}

bool insideClient(CZarelView &view, Point p) {
    const QSize size = view.viewport()->size();
    return p.x >= 0 && p.y >= 0 && p.x < size.width() && p.y < size.height();
}

// Converts press and drop to paper points before subtracting, so the shift is in paper pixels at
// whatever zoom. The guide's direction stays; view.pressPoint must still be the press that grabbed
// it.
void moveGuideResult(CZarelView &view, Point p) {
    ViewToolState &s = ViewToolState::of(view);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    toPaper(view, view.pressPoint, x0, y0);
    toPaper(view, p, x1, y1);
    s.guide.x = static_cast<float>(s.guide.x + (x1 - x0));
    s.guide.y = static_cast<float>(s.guide.y + (y1 - y0));
}

void rotateGuideResult(CZarelView &view, Point p) {
    ViewToolState &s = ViewToolState::of(view);
    // Distance is measured from the anchor on the guide, not from the press. With the anchor at
    // (100, 100), a drop at (105, 95) still counts as a click, while (106, 100) turns the guide;
    // rotateGuidePreview uses the same limit.
    if (std::abs(s.anchor.x - p.x) < 6 && std::abs(s.anchor.y - p.y) < 6) {
        // A Ctrl+click on a guide deletes it.
        s.guideIndex = -1;
        return;
    }
    double ax = 0, ay = 0, qx = 0, qy = 0;
    toPaper(view, s.anchor, ax, ay);
    toPaper(view, p, qx, qy);
    s.guide = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(qx - ax),
               static_cast<float>(qy - ay)};
}

void rotateGuidePreview(CZarelView &view, Point p) {
    ViewToolState &s = ViewToolState::of(view);
    const Point d{p.x - s.anchor.x, p.y - s.anchor.y};
    if (std::abs(d.x) <= 5 && std::abs(d.y) <= 5)
        return;
    // A copy, so s.projected stays as grabbed and clipToRect finds the other fields it works with.
    // Unless both ends come out of the clipping, the last outline remains.
    ProjectedGuide line = s.projected;
    line.px = static_cast<float>(s.anchor.x);
    line.py = static_cast<float>(s.anchor.y);
    line.dx = static_cast<float>(d.x);
    line.dy = static_cast<float>(d.y);
    if (line.clipToRect() == 2 && s.outline.size() >= 2) {
        s.outline[0] = {truncated(line.x0), truncated(line.y0)};
        s.outline[1] = {truncated(line.x1), truncated(line.y1)};
    }
}

} // namespace

namespace ViewTools {

bool grabGuide(CZarelView &view, Point p, bool ctrl) {
    ViewGridGuides &g = view.gridGuides();
    if (!g.guidesShown())
        return false;
    GuideOverlay &overlay = g.guideOverlay;
    const std::int32_t index = overlay.hitGuideAt(p.x, p.y, displayScale(view));
    if (index < 0)
        return false;
    ViewToolState &s = ViewToolState::of(view);
    s.guideIndex = index;
    // Both copies have to be taken before removeGuide, while the index still fits. The paper guide
    // is what gets inserted again, the projection feeds the preview.
    s.guide = (*overlay.list())[static_cast<std::size_t>(index)];
    s.projected = overlay.projected()[static_cast<std::size_t>(index)];
    s.outline = {{truncated(s.projected.x0), truncated(s.projected.y0)},
                 {truncated(s.projected.x1), truncated(s.projected.y1)}};
    // The kind is settled here, so letting go of Ctrl during the drag does not change a turn into
    // a move.
    s.guideKind = ctrl ? ViewToolState::kRotateGuide : ViewToolState::kMoveGuide;
    s.anchor = footOn(s.projected, p);
    overlay.removeGuide(index);
    view.invalidateView();
    return true;
}

bool grabGridPoint(CZarelView &view, Point p) {
    ViewGridGuides &g = view.gridGuides();
    if (!g.gridShown() || !g.gridOverlay.isVisible())
        return false;
    ViewToolState &s = ViewToolState::of(view);
    // Cleared first because an empty outline below means that neither grid line gave a segment,
    // and then nothing is grabbed.
    s.outline.clear();
    std::int32_t u = 0, v = 0;
    if (!g.gridOverlay.hitIntersection({static_cast<float>(p.x), static_cast<float>(p.y)}, &u, &v))
        return false;
    FloatPair a, b;
    // The indices cross over: v picks the line of the first family and u that of the second. Each
    // line found adds one pair of points.
    if (g.gridOverlay.lines().family1().segmentAt(v, a, b) == 2) {
        s.outline.push_back({truncated(a.x), truncated(a.y)});
        s.outline.push_back({truncated(b.x), truncated(b.y)});
    }
    if (g.gridOverlay.lines().family2().segmentAt(u, a, b) == 2) {
        s.outline.push_back({truncated(a.x), truncated(a.y)});
        s.outline.push_back({truncated(b.x), truncated(b.y)});
    }
    if (s.outline.empty())
        return false;
    s.guideKind = ViewToolState::kMoveGrid;
    // Press and current point start out equal, so the preview is drawn with no shift until the
    // pointer moves.
    view.pressPoint = p;
    s.current = p;
    return true;
}

bool dragGuide(CZarelView &view, Point p) {
    ViewToolState &s = ViewToolState::of(view);
    if (p == s.current || s.guideKind == ViewToolState::kNone)
        return true;
    if (s.guideKind == ViewToolState::kMoveGrid) {
        s.current = p;
    } else if (s.guideKind == ViewToolState::kRotateGuide) {
        rotateGuidePreview(view, p);
    } else if (s.outline.size() >= 2) {
        const std::int32_t dx = p.x - view.pressPoint.x, dy = p.y - view.pressPoint.y;
        // Computed from the grabbed projection each time rather than added to the last outline, so
        // rounding does not build up: an end at 12, pressed at 100 and dragged to 130, lands at
        // 42.
        s.outline[0] = {truncated(s.projected.x0) + dx, truncated(s.projected.y0) + dy};
        s.outline[1] = {truncated(s.projected.x1) + dx, truncated(s.projected.y1) + dy};
    }
    view.repaintOverlay();
    return true;
}

bool dropGuide(CZarelView &view, Point p) {
    ViewToolState &s = ViewToolState::of(view);
    if (!insideClient(view, p)) {
        // The guide already left the overlay in grabGuide, so skipping the insert below is what
        // deletes it.
        s.guideIndex = -1;
    } else if (s.guideKind == ViewToolState::kRotateGuide) {
        rotateGuideResult(view, p);
    } else {
        moveGuideResult(view, p);
    }
    if (s.guideIndex >= 0 && view.gridGuides().guideOverlay.insertGuide(s.guide) > 0)
        view.invalidateView();
    endDrag(view);
    return true;
}

bool dropGridPoint(CZarelView &view, Point p) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    toPaper(view, view.pressPoint, x0, y0);
    toPaper(view, p, x1, y1);
    // The grid was not taken out when grabbed, so a drop on the same paper point can leave the
    // settings alone.
    if (x1 != x0 || y1 != y0) {
        ViewGridGuides &g = view.gridGuides();
        g.applyGridSettings(movedGridOrigin(g.gridSettings(), x1 - x0, y1 - y0));
    }
    endDrag(view);
    return true;
}

void cancelGuideDrag(CZarelView &view) {
    ViewToolState &s = ViewToolState::of(view);
    // The drag steps leave s.guide untouched, so this puts the guide back where it was.
    if (s.guideKind != ViewToolState::kMoveGrid && s.guideIndex >= 0 &&
        view.gridGuides().guideOverlay.insertGuide(s.guide) > 0)
        view.invalidateView();
    endDrag(view);
}

void drawGuideDrag(CZarelView &view, QPainter &painter) {
    ViewToolState &s = ViewToolState::of(view);
    if (s.outline.size() < 2 || s.guideKind == ViewToolState::kNone)
        return;
    const ViewGridGuides &g = view.gridGuides();
    const bool grid = s.guideKind == ViewToolState::kMoveGrid;
    // The colour holds red in its lowest byte, so 0x0000FF is pure red.
    const std::uint32_t c = grid ? g.gridSettings().color : g.guideColor();
    painter.setPen(QPen(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                               static_cast<int>((c >> 16) & 0xFF)),
                        1));
    // A guide's outline already follows the pointer; the grid's stays as grabbed and is shifted
    // here.
    const QPoint shift =
        grid ? QPoint(s.current.x - view.pressPoint.x, s.current.y - view.pressPoint.y) : QPoint();
    for (std::size_t i = 0; i + 1 < s.outline.size(); i += 2)
        painter.drawLine(QPoint(s.outline[i].x, s.outline[i].y) + shift,
                         QPoint(s.outline[i + 1].x, s.outline[i + 1].y) + shift);
}

bool guideMenu(CZarelView &view, Point p) {
    double x = 0, y = 0;
    // Taken before the menu opens, so the guide goes through the point clicked, wherever the
    // pointer is when an item is chosen.
    toPaper(view, p, x, y);
    QMenu menu(&view);
    menu.addAction(QStringLiteral("ここに垂直線を追加(&V)"))->setData(kAddVertical);
    menu.addAction(QStringLiteral("ここに水平線を追加(&H)"))->setData(kAddHorizontal);
    const int chosen = menuRunner()(menu, view.viewport()->mapToGlobal(QPoint(p.x, p.y)));
    // The last two values are the direction: (0, 100) runs vertically, (100, 0) horizontally.
    GuideLine guide{static_cast<float>(x), static_cast<float>(y), 0, 100};
    if (chosen == kAddHorizontal)
        guide = {static_cast<float>(x), static_cast<float>(y), 100, 0};
    else if (chosen != kAddVertical)
        return false;
    return view.gridGuides().addGuideAndShow(guide);
}

} // namespace ViewTools

} // namespace morvane
