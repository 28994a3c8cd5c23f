#pragma once

#include "gui/platform/tabletSample.h"

#include <cstdint>

class QTabletEvent;

namespace morvane {

// A pressure given as a fraction of the device's full pressure (Qt's 0.0 .. 1.0) as 16.16
// pressure, 65536 = full: truncated towards zero and limited to 0..65536; a reading that is not
// finite is no pressure. The one place a tablet's pressure is converted.
std::int32_t fixedPressure(double fraction);

// Whether the desktop knows a pen: a stylus, an airbrush or a puck among the input devices.
bool penDeviceKnown();

// The tablet as the program sees it: the state of the pen (proximity, the last packet) fed
// from Qt's tablet events. The packet is kept in screen pixels with `precision` extra
// fraction bits, as a tablet context mapped onto the screen would deliver it.
class WintabTablet {
public:
    // precision: extra fraction bits of the packet coordinates, clamped to 0..7.
    explicit WintabTablet(std::int32_t precision);

    // Opens the context when the desktop knows a pen, as a tablet service would answer; without
    // one no context opens, so About reads "NOT Opened." and the reinitialisation finds nothing.
    bool open();
    // A tablet event came: the pen is there (plugged in after the context was asked for, or
    // not listed among the devices), so the context is open from now on.
    void penArrived() { contextOpen = loaded; }
    // Closes the context: no packet, not in proximity.
    void close();
    // Drops queued packets; Qt delivers every event, so there is nothing to drop.
    bool flushQueue() { return loaded && contextOpen; }

    // Takes a tablet event (press, move, release) as the current packet.
    void readPacket(const QTabletEvent &event);
    void setProximity(bool inside);
    // The current packet as a sample: 16.16 screen position and pressure 0..65536.
    TabletSample sample() const;
    // The pen is usable for the views: loaded and in proximity.
    bool isActive() const { return loaded && inProximity; }

    bool loaded = true;
    bool contextOpen = false;
    bool packetValid = false;
    bool inProximity = false;
    std::int32_t precision = 0;
    // The full pressure in the units of `pressure`: Qt reports a fraction, kept as 16.16.
    static constexpr std::int32_t kFullPressure = 65536;
    // The largest pressure the device reports, as the context would give it; 0 when it
    // reports none.
    std::int32_t pressureMax() const { return pressureAxis ? kFullPressure : 0; }

    // The last packet: position in screen pixels << precision; the pressure in 65536ths of the
    // full pressure, so a sample takes it as it stands.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t pressure = 0;
    std::int32_t twist = 0;
    std::int32_t altitude = 0; // negative while the eraser end is used
    std::int32_t azimuth = 0;
    bool pressureAxis = false; // the device of the last packet reports pressure
};

} // namespace morvane
