#pragma once

#include "core/app/brushStroke.h"
#include "core/base/box.h"
#include "gui/input/brushInputClip.h"
#include "gui/platform/tabletSample.h"

#include <cstdint>
#include <functional>

namespace morvane {

class CZarelView;
class TabletInput;

// The settings the brush input reads (ini file and registry, brush and tool sections).
struct BrushInputSettings {
    // Quarter pixels, the low 16 bits signed; the Rev values apply while the view is flipped.
    std::int32_t mouseAdjustX = 0, mouseAdjustY = 0, mouseAdjustRevX = 0, mouseAdjustRevY = 0;
    std::int32_t tabletAdjustX = 0, tabletAdjustY = 0, tabletAdjustRevX = 0, tabletAdjustRevY = 0;
    // The pressure range that maps onto 0..1, in 1024ths.
    std::int32_t tabletPrsMapMin = 0;
    std::int32_t tabletPrsMapMax = 1024;
    bool brushGhostCsrOnly = true;
    bool toolRBtnSpuit = false;
    // The current stroke type's row of the tool options.
    StrokeFilterParams strokeSettings{2, 5, 0, 0, 0};
};

// The brush mode of one canvas view: mouse presses, moves and releases (or the tablet's
// packets, through the main frame) become the document's stroke commands, through the
// view's grid snap.
class BrushInput {
public:
    // Input bits of the view: the left press was left to the tablet; the stroke's points come
    // from the tablet.
    static constexpr std::uint32_t kTabletArmed = 0x10000;
    static constexpr std::uint32_t kTabletUsed = 0x20000;

    // Where a view's strokes go instead of the view's document (tests; null refuses every
    // stroke). Without a provider the strokes go to the document.
    using TargetProvider = std::function<StrokeCommandTarget *(CZarelView &)>;

    static BrushInputSettings &settings();
    static void setTargetProvider(TargetProvider provider);
    static void setTablet(TabletInput *tablet);
    // Installs the brush mode's handlers in the view's mode tables.
    static void installHandlers();
    // The brush state of a view, made on first use and dropped with the view.
    static BrushInput &of(CZarelView &view);

    // A client point (16.16 paper point, full pressure) with the mouse adjustment.
    StrokePoint mouseToStrokePoint(Point client) const;
    // A 16.16 screen position as a 16.16 client position with the tablet adjustment.
    Point tabletToWindow(Point screen) const;
    // A tablet sample as a stroke point: client position to paper, pressure through the
    // pressure map.
    StrokePoint tabletToStrokePoint(const TabletSample &sample) const;
    // A tablet sample with the pen touching (the main frame's road while the brush is the
    // tool): begins or continues the stroke when the press was left to the tablet.
    bool tabletPaint(const TabletSample &sample);

    bool beginStroke(const StrokePoint &point);
    bool press(Point client);
    bool move(Point client);
    bool release(const Point *client);

    BrushStroke &stroke() { return stroke_; }
    bool lastStrokeTablet() const { return lastStrokeTablet_; }

private:
    explicit BrushInput(CZarelView &view);
    std::int32_t activeLayer() const;
    bool tabletInUse() const;
    void prepare();
    // The pointer's path goes on to p: the points of it inside the commands' range begin the
    // stroke (when the press was beyond that range) or continue it. False when none was used.
    bool follow(const StrokePoint &p);
    // The path ends at p: the stroke, when one was begun, ends at its last point inside the
    // range.
    bool finishPath(const StrokePoint &p);

    CZarelView &view_;
    BrushStroke stroke_;
    StrokeLimitClip clip_;
    // The press was beyond the commands' range: the stroke begins where the path comes in.
    bool awaitingBegin_ = false;
    // The last point handed to the stroke.
    StrokePoint lastSent_;
    bool lastStrokeTablet_ = false;
};

} // namespace morvane
