#pragma once

#include "core/fileio/docViewCallback.h"
#include "core/tools/gridBasis.h"
#include "gui/view/gridOverlay.h"
#include "gui/view/guideOverlay.h"
#include "gui/view/overlayCanvas.h"
#include "gui/view/viewInputHost.h"

#include <cstdint>
#include <vector>

class QPainter;
class QRegion;

namespace morvane {

class BrushStroke;
class CZarelView;
class ViewRenderer;

// The display's paper-to-window mapping of a display engine; false when it has none yet.
bool paperWindowMapOf(ViewRenderer &renderer, PaperWindowMap &out);

// The grid, the guides and the snapping switches of one canvas view: the view's grid settings
// and guide style, the grid and guide overlays with the canvas that blends them over the
// paper, and the snap mode handed to the view's brush. They follow every change of the
// display (the view calls updateGrid and reprojectGuides).
class ViewGridGuides final : public ViewOverlays {
public:
    explicit ViewGridGuides(CZarelView &view);

    // --- ViewOverlays -------------------------------------------------------------------
    bool updateGrid(CZarelView &view, bool notify, bool rebuild) override;
    bool reprojectGuides(CZarelView &view, bool resetClip) override;
    // The tool frames are the tools' own; the grid and guides keep none.
    void reprojectToolFrame(CZarelView &) override {}

    // --- grid ---------------------------------------------------------------------------
    // Projects the grid for the client size and the grid kind; true when it has lines.
    bool projectGrid();
    bool setGridShown(bool on);
    // Shows the grid now, or, while the view has no layout to project it through (a paper
    // being opened), as soon as it has one.
    void showGridWhenReady();
    // Takes a grid (the dialog, the document after loading a paper, the guide tool).
    bool applyGridSettings(const GridSettings &settings);
    const GridSettings &gridSettings() const { return grid_; }
    bool gridShown() const { return gridShown_; }
    // The kind the grid projection was last built for (0 none).
    std::int32_t builtKind() const { return gridOverlay.builtType(); }

    // --- guides -------------------------------------------------------------------------
    // Opacity percent 1..100 and colour 0x00BBGGRR.
    bool setGuideStyle(std::int32_t opaque, std::uint32_t color);
    std::int32_t guideOpaque() const { return guideOpaque_; }
    std::uint32_t guideColor() const { return guideColor_; }
    bool setGuidesShown(bool on);
    bool guidesShown() const { return guideOverlay.shown(); }
    // Appends a guide to the document's list, projected; false when it cannot be projected.
    bool addGuide(const GuideLine &guide);
    // Adds a guide and shows the guides; the document's other views follow.
    bool addGuideAndShow(const GuideLine &guide);
    // The document's sink for a loaded guide list: false (nothing changes) for a count of 0 or
    // a record size other than 16.
    bool applyGuideRecord(const GuideHeader &header, const std::vector<GuideLine> &lines);
    GuideHeader guideHeader() const;
    // The guide last entered in the guide dialog, one for the whole program run.
    static GuideLine &lastGuide();

    // --- snapping -----------------------------------------------------------------------
    // The brush stroke the brush input keeps for a view, which the snap is handed to; the
    // brush input installs it. Without one snapping is never active.
    using BrushStrokeOf = BrushStroke &(*)(CZarelView &view);
    static void setBrushStrokeOf(BrushStrokeOf lookup);
    // 0 switches snapping off; 1..3 the snap modes. Nothing while a stroke uses the filters.
    bool setSnapMode(std::int32_t mode);
    std::int32_t snapMode() const { return snapMode_; }
    bool snapActive() const { return snapActive_; }

    // --- painting -----------------------------------------------------------------------
    // Renders the overlays when they changed and blends them inside the region of the screen.
    void paint(QPainter &painter, const QRegion &region, bool mirrored);

    GridOverlay gridOverlay;
    GuideOverlay guideOverlay;
    OverlayCanvas canvas;

private:
    // The paper frame of the grid with the client size.
    GridBasis clientFrame() const;
    bool updateMap();
    // The overlays were projected through the display's present mapping and client size.
    bool mapIsCurrent() const;
    void prepareCanvas();
    void handSnapToBrush();

    CZarelView &view_;
    GridSettings grid_;
    bool gridShown_ = false;
    bool gridPending_ = false;
    std::int32_t guideOpaque_ = 50;
    std::uint32_t guideColor_ = 0xFF0000;
    std::int32_t snapMode_ = 0;
    bool snapActive_ = false;
    PaperWindowMap map_;
    bool mapValid_ = false;
    Size mappedSize_{};
};

} // namespace morvane
