/*
 * Keeps the grid, guide lines and brush snapping of one canvas view in step with its display. A
 * paper-to-window map is taken from the renderer, stored with the client size it belongs to, and
 * used to project both overlays; painting compares that pair with the display's present state and
 * projects anew when they differ. The grid settings feed two frames, one with the client size for
 * drawing and one with the paper size for the brush's snap. Guide lines live in the document's own
 * list, which the overlay edits through a pointer.
 */
#include "gui/view/viewGridGuides.h"

#include "core/app/brushStroke.h"
#include "core/base/percentTables.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace morvane {

// The map turns a paper point into window x = m[0]*x + m[1]*y + m[2] and y = m[3]*x + m[4]*y +
// m[5]. On false, out is left untouched, so its contents must not be used.
bool paperWindowMapOf(ViewRenderer &r, PaperWindowMap &out) {
    if (!r.isReady() || r.scale <= 0)
        return false;
    double *m = out.m;
    Size box;
    if (!r.isRotated() || !r.getBoxSize(box)) {
        // Rotated without its display image, the layout maps paper pixels one to one.
        const double s = r.isRotated() ? 1.0 : r.scale / 65536.0;
        // The scale is 16.16 fixed point and the origin is in paper pixels. With scale 131072
        // (2.0), origin.x 100 and paperPos.x 10, m[2] is -190, so paper x 100 lands at window x
        // 10, which is paperPos.x.
        m[0] = s;
        m[1] = 0;
        m[2] = r.paperPos.x - r.origin.x * s;
        m[3] = 0;
        m[4] = s;
        m[5] = r.paperPos.y - r.origin.y * s;
        return true;
    }
    // The rotated layout: the paper turned about its centre into the box, at layout scale 1.
    const double a = double{r.scaleF} * r.cosF;
    const double b = double{r.scaleF} * r.sinF;
    const double cx = r.paperSize.w / 2.0, cy = r.paperSize.h / 2.0;
    // Here the origin is in box pixels and is not scaled. The terms with cx and cy below cancel
    // for the paper's centre, so it lands exactly on (tx, ty), the box centre moved by origin and
    // paper position.
    const double tx = box.w / 2.0 - r.origin.x + r.paperPos.x;
    const double ty = box.h / 2.0 - r.origin.y + r.paperPos.y;
    m[0] = a;
    m[1] = b;
    m[2] = tx - a * cx - b * cy;
    m[3] = -b;
    m[4] = a;
    m[5] = ty + b * cx - a * cy;
    return true;
}

// Opacities are percentages used as table indexes, so the grid is validated and the guide value
// clamped before the lookups. A view without a document gives the overlay no list here, hence the
// null checks on list() further down.
ViewGridGuides::ViewGridGuides(CZarelView &view) : view_(view) {
    const ViewSettings &s = CZarelView::settings();
    grid_ = s.grid;
    grid_.validate();
    guideOpaque_ = std::clamp(s.guidelineOpaque, 1, 100);
    guideColor_ = s.guidelineColor;
    gridOverlay.setColor(grid_.color);
    gridOverlay.setAlpha(kByteOfPercent[static_cast<std::size_t>(grid_.opaque)]);
    guideOverlay.setColor(guideColor_);
    guideOverlay.setAlpha(kByteOfPercent[static_cast<std::size_t>(guideOpaque_)]);
    canvas.addPlane(&gridOverlay);
    if (!canvas.hasPlane(&guideOverlay))
        canvas.addPlane(&guideOverlay);
    if (CZarelDoc *doc = view.document())
        guideOverlay.setList(&doc->guides);
}

namespace {

// One lookup serves the views of the whole program. While it is null, handSnapToBrush leaves
// snapping inactive.
ViewGridGuides::BrushStrokeOf gBrushStrokeOf = nullptr;

} // namespace

// Installing a lookup does not hand over a snap by itself; a view picks it up at its next
// setSnapMode or applyGridSettings.
void ViewGridGuides::setBrushStrokeOf(BrushStrokeOf lookup) {
    gBrushStrokeOf = lookup;
}

GuideLine &ViewGridGuides::lastGuide() {
    static GuideLine last{0, 0, 0, 100};
    return last;
}

// Map, validity and client size are stored together because mapIsCurrent compares all three. The
// guide overlay is told of an invalid map too.
bool ViewGridGuides::updateMap() {
    mapValid_ = paperWindowMapOf(view_.renderer, map_);
    const QSize size = view_.viewport()->size();
    mappedSize_ = {size.width(), size.height()};
    guideOverlay.setMap(map_, mapValid_);
    return mapValid_;
}

bool ViewGridGuides::mapIsCurrent() const {
    PaperWindowMap now;
    const bool valid = paperWindowMapOf(view_.renderer, now);
    const QSize size = view_.viewport()->size();
    // Exact comparison of the doubles is enough: unchanged renderer values run through the same
    // arithmetic again. Two invalid maps count as equal, so a display that is not ready does not
    // cause a new projection at each paint.
    return valid == mapValid_ && Size{size.width(), size.height()} == mappedSize_ &&
           (!valid || std::equal(std::begin(now.m), std::end(now.m), std::begin(map_.m)));
}

GridBasis ViewGridGuides::clientFrame() const {
    GridBasis frame = GridBasis::fromSettings(grid_);
    const QSize size = view_.viewport()->size();
    frame.width = size.width();
    frame.height = size.height();
    return frame;
}

// Without a map the overlay is reset, so that no lines remain from an earlier layout.
bool ViewGridGuides::projectGrid() {
    if (!updateMap()) {
        gridOverlay.reset();
        return false;
    }
    return gridOverlay.project(clientFrame(), grid_.type, map_);
}

bool ViewGridGuides::updateGrid(CZarelView &view, bool notify, bool) {
    const bool valid = projectGrid();
    // A grid asked for before the layout was ready appears here, at the first projection that
    // leaves it visible.
    if (gridPending_ && valid && setGridShown(true))
        gridPending_ = false;
    if (notify && gridShown_)
        view.invalidateView();
    return valid;
}

bool ViewGridGuides::reprojectGuides(CZarelView &, bool resetClip) {
    updateMap();
    if (resetClip) {
        const QSize size = view_.viewport()->size();
        // The clip has to be in place before the guides are projected again below.
        guideOverlay.setClip(Rect{0, 0, size.width(), size.height()});
    }
    return guideOverlay.reproject() >= 0;
}

void ViewGridGuides::showGridWhenReady() {
    // setGridShown also answers false when the grid is already on, so gridShown_ is asked as well;
    // otherwise a visible grid would be left pending.
    gridPending_ = !(projectGrid() && (setGridShown(true) || gridShown_));
}

// True means the state changed. Switching on needs a visible projection, so projectGrid has to
// come first.
bool ViewGridGuides::setGridShown(bool on) {
    // Done before the early return: a grid still waiting for its layout is not shown yet, and
    // hiding it must cancel the wait.
    if (!on)
        gridPending_ = false;
    if (on == gridShown_)
        return false;
    if (on) {
        if (!gridOverlay.isVisible())
            return false;
        gridShown_ = true;
        gridOverlay.setShown(true);
        view_.invalidateView();
        return true;
    }
    gridShown_ = false;
    gridOverlay.setShown(false);
    if (guidesShown())
        view_.refreshOverlay(true, true);
    else
        view_.invalidateView();
    return true;
}

bool ViewGridGuides::applyGridSettings(const GridSettings &settings) {
    grid_ = settings;
    grid_.validate();
    gridOverlay.setColor(grid_.color);
    gridOverlay.setAlpha(kByteOfPercent[static_cast<std::size_t>(grid_.opaque)]);
    // The brush gets the new grid even while the grid is hidden, since snapping does not depend on
    // gridShown_.
    handSnapToBrush();
    if (!gridShown_)
        return true;
    const bool ok = projectGrid();
    view_.invalidateView();
    return ok;
}

bool ViewGridGuides::setGuideStyle(std::int32_t opaque, std::uint32_t color) {
    guideOpaque_ = std::clamp(opaque, 1, 100);
    // Drops the top byte, so 0xFF123456 is stored as 0x123456.
    guideColor_ = color & 0xFFFFFF;
    guideOverlay.setColor(guideColor_);
    guideOverlay.setAlpha(kByteOfPercent[static_cast<std::size_t>(guideOpaque_)]);
    guideOverlay.changed();
    if (guidesShown())
        view_.invalidateView();
    return true;
}

bool ViewGridGuides::setGuidesShown(bool on) {
    if (on == guidesShown())
        return false;
    guideOverlay.setShown(on);
    view_.refreshOverlay(true, true);
    return true;
}

bool ViewGridGuides::addGuide(const GuideLine &guide) {
    // A guide that could never be drawn or hit is not taken into the document.
    if (!guide.isUsable())
        return false;
    // The new guide is projected as it is added, so map and clip are renewed first, and guides
    // already listed are projected again if some are not.
    updateMap();
    const QSize size = view_.viewport()->size();
    guideOverlay.setClip(Rect{0, 0, size.width(), size.height()});
    if (!guideOverlay.allProjected() && guideOverlay.list() != nullptr &&
        !guideOverlay.list()->empty())
        guideOverlay.reproject();
    return guideOverlay.addGuide(guide);
}

bool ViewGridGuides::addGuideAndShow(const GuideLine &guide) {
    if (!addGuide(guide))
        return false;
    // One refresh either way: setGuidesShown does its own when it switches the guides on.
    if (guidesShown())
        view_.refreshOverlay(true, true);
    else
        setGuidesShown(true);
    if (CZarelDoc *doc = view_.document())
        doc->resetViewOverlays(&view_);
    return true;
}

bool ViewGridGuides::applyGuideRecord(const GuideHeader &header,
                                      const std::vector<GuideLine> &lines) {
    // All checks come before the first change, so a refused record leaves style and list as they
    // were.
    if (header.count == 0 || header.lineSize != GuideHeader::kLineSize ||
        lines.size() != header.count || guideOverlay.list() == nullptr)
        return false;
    // The record stores opacity as a byte; a percentage of 0 is raised to 1, the lowest the guides
    // take.
    guideOpaque_ = std::max<std::int32_t>(kPercentOfByte[header.colorNumber], 1);
    guideColor_ = header.color & 0xFFFFFF;
    guideOverlay.setAlpha(kByteOfPercent[static_cast<std::size_t>(guideOpaque_)]);
    guideOverlay.setColor(guideColor_);
    *guideOverlay.list() = lines;
    guideOverlay.setShown((header.flags & 1) != 0);
    view_.refreshOverlay(true, true);
    return true;
}

GuideHeader ViewGridGuides::guideHeader() const {
    GuideHeader h;
    const std::vector<GuideLine> *list = guideOverlay.list();
    // The count field has 16 bits. A list of 70000 is reported as 65535, where a plain cast would
    // wrap to 4464.
    h.count = list != nullptr
                  ? static_cast<std::uint16_t>(std::min<std::size_t>(list->size(), 0xFFFF))
                  : 0;
    h.flags = guidesShown() ? 1 : 0;
    h.colorNumber = kByteOfPercent[static_cast<std::size_t>(guideOpaque_)];
    h.color = guideColor_;
    return h;
}

void ViewGridGuides::handSnapToBrush() {
    GridBasis frame = GridBasis::fromSettings(grid_);
    // Snapping uses the paper's size, unlike clientFrame, so the snap frame does not change with
    // the window.
    const Size paper = view_.renderer.paperSize;
    frame.width = paper.w;
    frame.height = paper.h;
    if (gBrushStrokeOf == nullptr) {
        snapActive_ = false;
        return;
    }
    BrushStroke &stroke = gBrushStrokeOf(view_);
    const bool valid = stroke.setSnapGrid(snapMode_, grid_.type, frame);
    // Mode 0 is handed over too, but active needs a mode, an accepted grid and a ready smoother
    // together.
    snapActive_ = snapMode_ != 0 && valid && stroke.smoother().isReady();
}

bool ViewGridGuides::setSnapMode(std::int32_t mode) {
    if (gBrushStrokeOf != nullptr && gBrushStrokeOf(view_).isFiltered())
        return false;
    // Out-of-range modes are pulled to the nearest end: 7 becomes 3 and -2 becomes 0.
    snapMode_ = std::clamp(mode, 0, 3);
    handSnapToBrush();
    if (snapMode_ == 0)
        snapActive_ = false;
    return true;
}

void ViewGridGuides::prepareCanvas() {
    // The display may have been laid out anew without a word to the overlays (a frame shown
    // maximised, then laid out): lines projected through the old mapping would be drawn off.
    if (!mapIsCurrent()) {
        // Notify is false so that a grid already shown does not ask for another repaint from
        // inside this one.
        updateGrid(view_, false, false);
        reprojectGuides(view_, true);
    }
    const QSize size = view_.viewport()->size();
    gridOverlay.setShown(gridShown_);
    guideOverlay.setClip(Rect{0, 0, size.width(), size.height()});
    canvas.setSize(size.width(), size.height());
}

void ViewGridGuides::paint(QPainter &painter, const QRegion &region, bool mirrored) {
    prepareCanvas();
    if (canvas.render() < 0)
        return;
    // The rectangles of a QRegion do not overlap, so translucent lines are blended once per pixel.
    for (const QRect &r : region)
        canvas.composite(painter, r, mirrored);
}

} // namespace morvane
