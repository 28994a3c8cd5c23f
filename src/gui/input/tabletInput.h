#pragma once

#include "gui/platform/tabletSample.h"
#include "gui/platform/wintabTablet.h"

#include <QObject>

#include <cstdint>

namespace morvane {

class CZarelView;
struct TabletLinearTrans;

// What the tablet handling needs of the main frame.
class TabletHost {
public:
    // The view that paints now, or null.
    virtual CZarelView *activePaintView() = 0;
    // The brush window switches to the pen end (true) or the eraser end; true when it did.
    virtual bool selectPenSide(bool pen) = 0;
    // The tool mode of the mode manager (1 is the brush).
    virtual std::int32_t currentMode() = 0;

protected:
    ~TabletHost() = default;
};

// The main frame's tablet side: an application event filter that turns Qt's tablet events
// into tablet samples, feeds the active view's brush stroke while the pen touches and
// switches the brush to the eraser end while the pen is turned over. Tablet events are not
// consumed, so the mouse events Qt makes of them still start and end the stroke. The tablet
// is the program's only while it is the active application: it is let go when another
// program comes to the front and taken up afresh when the program comes back.
class TabletInput : public QObject {
public:
    // tabletType bit 1: samples beyond the screen area are ignored.
    static constexpr std::int32_t kIgnoreOutside = 0x2;

    TabletInput(TabletHost &host, std::int32_t precision);
    ~TabletInput() override;

    // Installs the filter on the application with tablet-event compression off, and follows
    // the application's activation.
    void install();
    void setTabletType(std::int32_t type) { tabletType_ = type; }
    // The screen area samples must lie in (tabletType bit 1), in pixels.
    void setScreenArea(std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom);
    void setLinearTrans(const TabletLinearTrans *trans) { linearTrans_ = trans; }

    // One tablet event or proximity change; answers whether it was consumed (never for the
    // events themselves, see above). Ignored while the program is in the background.
    bool onTabletEvent(QEvent &event);
    // The application became active (the context is closed and opened again, so the pen's
    // state starts afresh) or inactive (the context is closed and tablet events are not read
    // until the next activation).
    void applicationStateChanged(Qt::ApplicationState state);
    // The latest sample for the end of a stroke, corrected like the painted ones.
    TabletSample getTabletSample() const;

    WintabTablet &tablet() { return tablet_; }
    const TabletSample &lastSample() const { return lastSample_; }
    bool eraserSwitched() const { return eraserSwitched_; }
    bool eraserRestorePending() const { return eraserRestorePending_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TabletSample corrected(TabletSample sample) const;
    bool outsideArea(const TabletSample &sample) const;

    TabletHost &host_;
    WintabTablet tablet_;
    TabletSample lastSample_;
    bool eraserSwitched_ = false;
    bool eraserRestorePending_ = false;
    std::int32_t tabletType_ = 0;
    std::int32_t area_[4] = {-32768, -32768, 32767, 32767};
    const TabletLinearTrans *linearTrans_ = nullptr;
    bool installed_ = false;
    bool inFront_ = false;
};

} // namespace morvane
