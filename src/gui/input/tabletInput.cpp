#include "gui/input/tabletInput.h"

#include "gui/input/brushInput.h"
#include "gui/input/tabletLinearTrans.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QTabletEvent>
#include <QWidget>

namespace morvane {

TabletInput::TabletInput(TabletHost &host, std::int32_t precision)
    : host_(host), tablet_(precision) {
    // The first activation opens the first context; a program already in front opens it now.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        applicationStateChanged(Qt::ApplicationActive);
}

TabletInput::~TabletInput() {
    if (installed_ && qApp != nullptr)
        qApp->removeEventFilter(this);
}

void TabletInput::install() {
    // Every packet counts for the stroke: no merging of queued tablet moves.
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    if (!installed_ && qApp != nullptr) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                &TabletInput::applicationStateChanged);
        installed_ = true;
    }
}

void TabletInput::applicationStateChanged(Qt::ApplicationState state) {
    tablet_.close();
    inFront_ = state == Qt::ApplicationActive;
    if (inFront_)
        tablet_.open();
}

void TabletInput::setScreenArea(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
    area_[0] = left;
    area_[1] = top;
    area_[2] = right;
    area_[3] = bottom;
}

bool TabletInput::eventFilter(QObject *watched, QEvent *event) {
    // A tablet event reaches the top-level window once and is then forwarded to the widget
    // under the pen, and on to its parents while ignored: take it at the window. Proximity
    // events go to the application object.
    const QEvent::Type type = event->type();
    const bool proximity =
        type == QEvent::TabletEnterProximity || type == QEvent::TabletLeaveProximity;
    const bool packet =
        type == QEvent::TabletPress || type == QEvent::TabletMove || type == QEvent::TabletRelease;
    if (proximity || (packet && watched->isWindowType()))
        onTabletEvent(*event);
    return false;
}

bool TabletInput::outsideArea(const TabletSample &s) const {
    const std::int32_t x = s.x >> 16;
    const std::int32_t y = s.y >> 16;
    return x < area_[0] || y < area_[1] || x >= area_[2] || y >= area_[3];
}

TabletSample TabletInput::corrected(TabletSample sample) const {
    if (linearTrans_ != nullptr && linearTrans_->enabled) {
        sample.x = linearTrans_->x.apply(sample.x);
        sample.y = linearTrans_->y.apply(sample.y);
    }
    return sample;
}

bool TabletInput::onTabletEvent(QEvent &event) {
    // Behind another program the pen is that program's: no context, nothing read.
    if (!inFront_)
        return false;
    tablet_.penArrived();
    if (!tablet_.contextOpen)
        return false;
    bool packetRead = false;
    switch (event.type()) {
    case QEvent::TabletEnterProximity:
        tablet_.setProximity(true);
        break;
    case QEvent::TabletLeaveProximity:
        tablet_.setProximity(false);
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        tablet_.readPacket(static_cast<const QTabletEvent &>(event));
        packetRead = true;
        break;
    default:
        return false;
    }
    CZarelView *view = host_.activePaintView();
    const bool inStroke = view != nullptr && BrushInput::of(*view).stroke().isStrokeActive();
    // The pen left: back to the pen end, but never in the middle of a stroke.
    if (eraserSwitched_ && (!tablet_.inProximity || !tablet_.loaded || eraserRestorePending_)) {
        if (inStroke) {
            eraserRestorePending_ = true;
        } else {
            host_.selectPenSide(true);
            eraserSwitched_ = false;
            eraserRestorePending_ = false;
        }
    }
    if (!packetRead || view == nullptr)
        return true;
    const TabletSample sample = tablet_.sample();
    if ((tabletType_ & kIgnoreOutside) != 0 && outsideArea(sample))
        return true;
    lastSample_ = sample;
    if (sample.pressure >= 1) {
        if (host_.currentMode() != Mode::kBrush)
            return true;
        if (!inStroke) {
            const QPoint at =
                view->viewport()->mapFromGlobal(QPoint(sample.x >> 16, sample.y >> 16));
            if (!view->viewport()->rect().contains(at))
                return true;
        }
        BrushInput::of(*view).tabletPaint(corrected(sample));
        return true;
    }
    if (tablet_.altitude < 0 && !inStroke && !eraserSwitched_ && host_.selectPenSide(false)) {
        eraserSwitched_ = true;
        eraserRestorePending_ = false;
    }
    return true;
}

TabletSample TabletInput::getTabletSample() const {
    TabletSample s = lastSample_;
    const TabletSample polled = tablet_.sample();
    // A fresh reading outside the screen area is not believed: the last accepted one ends
    // the stroke.
    if (tablet_.packetValid && !((tabletType_ & kIgnoreOutside) != 0 && outsideArea(polled)))
        s = polled;
    return corrected(s);
}

} // namespace morvane
