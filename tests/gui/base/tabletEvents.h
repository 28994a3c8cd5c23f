#pragma once

// Synthetic tablet events as the window system would deliver them, for tests that drive the
// tablet path of real widgets.
#include "gui/base/guiTestApp.h"

#include <QPointingDevice>
#include <QTabletEvent>

namespace morvane {

// The test devices live with the application (a static device would outlive it).
inline const QPointingDevice &tabletDevice(QPointingDevice::PointerType type,
                                           bool pressure = true) {
    using Cap = QInputDevice::Capability;
    const auto make = [](const char *name, qint64 id, QPointingDevice::PointerType t,
                         QInputDevice::Capabilities caps) {
        return new QPointingDevice(name, id, QInputDevice::DeviceType::Stylus, t, caps, 1, 2,
                                   QString(), QPointingDeviceUniqueId(), &guiTestApp());
    };
    static const QPointingDevice *pen =
        make("pen", 1, QPointingDevice::PointerType::Pen, Cap::Position | Cap::Pressure);
    static const QPointingDevice *eraser =
        make("eraser", 2, QPointingDevice::PointerType::Eraser, Cap::Position | Cap::Pressure);
    static const QPointingDevice *flat =
        make("flat", 3, QPointingDevice::PointerType::Pen, Cap::Position);
    if (!pressure)
        return *flat;
    return type == QPointingDevice::PointerType::Eraser ? *eraser : *pen;
}

inline QTabletEvent
tabletEvent(QEvent::Type type, QPointF global, double pressure,
            const QPointingDevice &dev = tabletDevice(QPointingDevice::PointerType::Pen),
            Qt::MouseButtons buttons = Qt::LeftButton) {
    return QTabletEvent(type, &dev, global, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                        type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
}

// The pen coming into or leaving the tablet's reach; Qt sends these to the application.
inline QTabletEvent proximityEvent(bool enter) {
    return QTabletEvent(enter ? QEvent::TabletEnterProximity : QEvent::TabletLeaveProximity,
                        &tabletDevice(QPointingDevice::PointerType::Pen), QPointF(), QPointF(), 0,
                        0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
}

} // namespace morvane
