#pragma once

#include "core/base/hlsColor.h"
#include "core/base/hsvColor.h"

#include <cstdint>
#include <vector>

namespace morvane {

// A float made integer as the processor's truncating conversion does: toward zero, and
// INT32_MIN (its "indefinite" value) for NaN and for values outside the int32 range.
std::int32_t truncToInt(double v);

struct PointF {
    double x = 0;
    double y = 0;
};

// The geometry of the hue ring at a display size: the HLS triangle (left edge vertical), the
// ring's centre and outer radius, and the HSV square's pick rectangle. Source pictures are
// 300 x 300; the ring part draws its picture at offset (2, 2).
struct HueRingGeometry {
    static constexpr std::int32_t kSource = 300;
    PointF top, right, bottom, centre;
    double outer = 0;
    std::int32_t squareX = 0, squareY = 0, squareW = 0, squareH = 0;

    // The geometry for a display picture of w x h.
    static HueRingGeometry forSize(std::int32_t w, std::int32_t h);
    // Inner radius of the ring.
    double inner() const { return right.x - centre.x; }
};

// What a press at a point of the ring part starts: 0 nothing, 1 the inner picker, 2 the ring.
std::int32_t hueRingPressMode(const HueRingGeometry &g, std::int32_t px, std::int32_t py);
// The hue in degrees (0 up to 360) of a part point, around the ring's centre.
double hueRingAngle(const HueRingGeometry &g, std::int32_t px, std::int32_t py);

// The colour values of the three pick rules.
struct HuePick {
    std::uint32_t foreground = 0; // 0x00RRGGBB
    HsvColor hsv;
    HlsColor hls;
};
// The colour of HLS values (the hue kept in the HSV values too), and of HSV values likewise.
HuePick huePickFromHls(const HlsColor &hls);
HuePick huePickFromHsv(const HsvColor &hsv);
// Ring: a new hue (degrees) with the lightness and saturation of hls.
HuePick pickHueRing(double degrees, const HlsColor &hls);
// Triangle (HLS mode) at a part point, for the hue the picker shows.
HuePick pickHueTriangle(const HueRingGeometry &g, std::int32_t px, std::int32_t py,
                        std::int32_t renderedHue);
// Square (HSV mode) at a part point, for the hue the picker shows.
HuePick pickHueSquare(const HueRingGeometry &g, std::int32_t px, std::int32_t py,
                      std::int32_t renderedHue);
// The picker marker's centre (part coordinates) for the current values.
PointF hueMarkerOfTriangle(const HueRingGeometry &g, const HlsColor &hls);
PointF hueMarkerOfSquare(const HueRingGeometry &g, const HsvColor &hsv);

// The source pixels the inner picker of a mode may paint: columns x0 up to x1 and rows y0 up
// to y1, the ends excluded. Every other pixel keeps the ring picture's.
struct HuePickerArea {
    std::int32_t x0, y0, x1, y1;
};
HuePickerArea huePickerArea(bool hsvMode);

// Paints the inner picker for a hue (16.16 degrees) into a 300 x 300 picture of B, G, R, A
// pixels (0xAARRGGBB): the triangle of lightness and saturation, or the square of saturation
// and value; painted pixels are opaque.
void paintHuePicker(std::vector<std::uint32_t> &picture, bool hsvMode, std::int32_t hue);
// The ring picture of a mode (our own art): transparent, with an anti-aliased ring of the
// fully saturated hues between radius 108 and 145 around (146.5, 146.5), red at 3 o'clock and
// the hue growing clockwise.
std::vector<std::uint32_t> makeHueRingPicture();

} // namespace morvane
