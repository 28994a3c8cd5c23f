/*
 * Turns Qt tablet events into a stored fixed-point packet and hands that packet out as a 16.16
 * sample. readPacket() fills the fields that sample() reads, so an event must be read before its
 * sample is taken. Closing or a proximity change only marks the packet invalid: the old numbers
 * stay in place, and sample() returns them whatever the flag says.
 */
#include "gui/platform/wintabTablet.h"

#include <QInputDevice>
#include <QPointingDevice>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Screen pixels << precision, kept inside the 16.16 range of a screen coordinate.
std::int32_t toCoordinate(double pixels, std::int32_t precision) {
    // With precision 7 the limit is 32767 * 128 = 4194176; sample() multiplies that by 512 to
    // 2147418112, which still fits 32 bits.
    const double limit = 32767.0 * static_cast<double>(1 << precision);
    const double v = std::floor(pixels * static_cast<double>(1 << precision));
    // The negated comparisons also catch NaN, which ends at the lower limit instead of reaching
    // the integer cast.
    if (!(v > -limit))
        return static_cast<std::int32_t>(-limit);
    if (!(v < limit))
        return static_cast<std::int32_t>(limit);
    return static_cast<std::int32_t>(v);
}

} // namespace

std::int32_t fixedPressure(double fraction) {
    // std::clamp would pass NaN through to the cast. Infinity gives 0 as well, not full pressure.
    if (!std::isfinite(fraction))
        return 0;
    // 65536 is a power of two: the product is exact, so only the truncation rounds.
    return static_cast<std::int32_t>(std::clamp(fraction, 0.0, 1.0) * WintabTablet::kFullPressure);
}

bool penDeviceKnown() {
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), [](const QInputDevice *device) {
        const QInputDevice::DeviceType type = device->type();
        return type == QInputDevice::DeviceType::Stylus ||
               type == QInputDevice::DeviceType::Airbrush || type == QInputDevice::DeviceType::Puck;
    });
}

WintabTablet::WintabTablet(std::int32_t precision) : precision(std::clamp(precision, 0, 7)) {}

bool WintabTablet::open() {
    contextOpen = loaded && penDeviceKnown();
    packetValid = false;
    return contextOpen;
}

void WintabTablet::close() {
    contextOpen = false;
    packetValid = false;
    inProximity = false;
}

void WintabTablet::readPacket(const QTabletEvent &event) {
    const QPointF at = event.globalPosition();
    x = toCoordinate(at.x(), precision);
    y = toCoordinate(at.y(), precision);
    const QPointingDevice *device = event.pointingDevice();
    pressureAxis =
        device == nullptr || device->capabilities().testFlag(QInputDevice::Capability::Pressure);
    // A device without pressure paints at full pressure while it touches.
    if (pressureAxis)
        pressure = fixedPressure(event.pressure());
    else
        pressure = event.type() == QEvent::TabletRelease || event.buttons() == Qt::NoButton
                       ? 0
                       : kFullPressure;
    // Tenths of a degree: a rotation of 12.5 is kept as 125.
    twist = static_cast<std::int32_t>(event.rotation() * 10.0);
    azimuth = 0;
    const bool eraser = event.pointerType() == QPointingDevice::PointerType::Eraser;
    // Only the sign carries information here; the pen's real tilt is not read.
    altitude = eraser ? -900 : 900;
    packetValid = true;
}

void WintabTablet::setProximity(bool inside) {
    packetValid = false;
    inProximity = inside;
}

TabletSample WintabTablet::sample() const {
    TabletSample s;
    // Multiplied rather than shifted because x and y can be negative.
    s.x = x * (1 << (16 - precision));
    s.y = y * (1 << (16 - precision));
    s.pressure = pressure;
    return s;
}

} // namespace morvane
