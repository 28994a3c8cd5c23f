// The hue window's ring part on screen, along a whole drag round the ring and over the pickers
// in both modes, against a model built here from the ring picture and the picker rule: the
// background, the grey disc, the picture halved and blended over them, the two markers and the
// mode button. Pixels on the disc's anti-aliased rim and under the markers are left out of the
// comparison; the markers and the button are checked at their centres.
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/uiCanvasPart.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

struct Rgb {
    double r, g, b;
};

Rgb rgbOf(std::uint32_t pixel) {
    return {double(pixel >> 16 & 0xFF), double(pixel >> 8 & 0xFF), double(pixel & 0xFF)};
}

Rgb over(Rgb dst, Rgb src, double alpha) {
    return {dst.r + (src.r - dst.r) * alpha, dst.g + (src.g - dst.g) * alpha,
            dst.b + (src.b - dst.b) * alpha};
}

bool near(Rgb want, std::uint32_t got, double tolerance) {
    const Rgb g = rgbOf(got);
    return std::abs(want.r - g.r) <= tolerance && std::abs(want.g - g.g) <= tolerance &&
           std::abs(want.b - g.b) <= tolerance;
}

// The display picture of a mode and hue: the ring picture with the picker painted in, each
// pixel the rounded mean of its 2 x 2 source pixels, channel by channel.
std::vector<std::uint32_t> modelPicture(bool hsvMode, std::int32_t hue) {
    constexpr int n = HueRingGeometry::kSource, m = n / 2;
    std::vector<std::uint32_t> source = makeHueRingPicture();
    paintHuePicker(source, hsvMode, hue);
    std::vector<std::uint32_t> out(std::size_t(m) * m);
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            const std::size_t a = std::size_t(2 * y) * n + std::size_t(2 * x);
            std::uint32_t v = 0;
            for (int c = 0; c < 32; c += 8) {
                const std::uint32_t sum = (source[a] >> c & 0xFF) + (source[a + 1] >> c & 0xFF) +
                                          (source[a + n] >> c & 0xFF) +
                                          (source[a + n + 1] >> c & 0xFF);
                v |= (sum + 2) / 4 << c;
            }
            out[std::size_t(y) * m + std::size_t(x)] = v;
        }
    return out;
}

class HueRingPictureTest : public ::testing::Test {
protected:
    QApplication &app_ = guiTestApp();
    AppProfile profile_;
    ColorSlots slots_;
    ColorWindows windows_{slots_, profile_};
    FakeToolFrame frame_;

    std::unique_ptr<HueWnd> make() {
        auto wnd = std::make_unique<HueWnd>(windows_);
        DockWndDefault d = windowDefaults(170, 204);
        d.index = HueWnd::kIndex;
        EXPECT_TRUE(wnd->createWindow(&frame_, nullptr, d));
        // Only a window on screen draws its parts.
        wnd->show();
        return wnd;
    }
    // What differs between the ring part's image and the model of the colours now: one line
    // per fault, empty when the part shows the model.
    std::string shown(HueWnd &hue) {
        const auto *part = dynamic_cast<const UICanvasPart *>(hue.parts.part(HueWnd::kRingPart));
        if (part == nullptr || !part->image().isValid())
            return "no ring image";
        const DibDC32 &image = part->image();
        const HueRingGeometry &g = hue.geometry();
        const std::int32_t hueNow = slots_.hls.hue;
        const std::vector<std::uint32_t> picture = modelPicture(hue.hsvMode(), hueNow);
        const double angle = hueNow / 65536.0 * std::numbers::pi / 180;
        const double markerRadius = g.inner() + 0.45 * (g.outer - g.inner());
        const PointF ringMarker{g.centre.x + 2 + markerRadius * std::cos(angle),
                                g.centre.y + 2 + markerRadius * std::sin(angle)};
        const PointF picker =
            hue.hsvMode() ? hueMarkerOfSquare(g, slots_.hsv) : hueMarkerOfTriangle(g, slots_.hls);
        const int buttonX = image.width - 16;
        const auto within = [](PointF c, double x, double y, double r) {
            return std::hypot(x - c.x, y - c.y) < r;
        };
        const Rgb background = rgbOf(0xF0F0F0), grey = rgbOf(0xAAAAAA);
        std::string faults;
        const auto fault = [&](const std::string &what) {
            if (faults.size() < 400)
                faults += what + "\n";
        };
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const double d = std::hypot(cx - (g.centre.x + 2), cy - (g.centre.y + 2));
                if (std::abs(d - g.outer) < 1 || within(ringMarker, cx, cy, 5.5) ||
                    within(picker, cx, cy, 5.5) || (x >= buttonX && y >= 2 && y < 18))
                    continue;
                Rgb want = d < g.outer ? over(background, grey, 33410.0 / 65536) : background;
                const int px = x - 2, py = y - 2;
                if (px >= 0 && py >= 0 && px < 150 && py < 150) {
                    const std::uint32_t p = picture[std::size_t(py) * 150 + std::size_t(px)];
                    want = over(want, rgbOf(p), (p >> 24) / 255.0);
                }
                if (!near(want, *image.pixel32(x, y), 3))
                    fault("pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        const auto centreIs = [&](PointF c, std::uint32_t colour, const char *what) {
            const int x = int(std::floor(c.x)), y = int(std::floor(c.y));
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                !near(rgbOf(colour), *image.pixel32(x, y), 3))
                fault(what);
        };
        centreIs(ringMarker, 0xFFFFFF, "the hue marker");
        centreIs(picker, slots_.foreground, "the picker marker");
        centreIs({buttonX + 6.5, 10.5}, 0x555555, "the mode button");
        return faults;
    }
    // A point of the ring at an angle in degrees, relative to the ring part.
    static Point onRing(const HueWnd &hue, double degrees) {
        const HueRingGeometry &g = hue.geometry();
        const double r = (g.inner() + g.outer) / 2, a = degrees * std::numbers::pi / 180;
        return {2 + static_cast<std::int32_t>(g.centre.x + r * std::cos(a)),
                2 + static_cast<std::int32_t>(g.centre.y + r * std::sin(a))};
    }
    // The faults along one session: a colour set from outside, a drag round the ring, a
    // drag over the inner picker, a colour of another hue.
    std::vector<std::string> session(HueWnd &hue) {
        std::vector<std::string> out;
        slots_.foreground = 0x3366CC;
        slots_.recomputeColorSpaces();
        windows_.foregroundEdited();
        out.push_back(shown(hue));
        auto &ring = const_cast<HueRingHandler &>(hue.ring());
        bool capture = false;
        ring.leftDown(onRing(hue, 10.5), &capture);
        EXPECT_TRUE(capture);
        for (const double a : {17.5, 80.5, 163.5, 250.5, 359.5})
            ring.drag(onRing(hue, a)), out.push_back(shown(hue));
        ring.buttonUp(onRing(hue, 300.5));
        out.push_back(shown(hue));
        const HueRingGeometry &g = hue.geometry();
        const Point inside{int(g.top.x) + 30, int(g.right.y) + 2};
        ring.leftDown(inside, &capture);
        ring.drag({inside.x - 12, inside.y + 20});
        out.push_back(shown(hue));
        ring.buttonUp({inside.x + 25, inside.y - 9});
        out.push_back(shown(hue));
        slots_.foreground = 0x808080;
        slots_.recomputeColorSpaces();
        windows_.foregroundEdited();
        out.push_back(shown(hue));
        return out;
    }
};

TEST_F(HueRingPictureTest, EveryStepShowsTheModelsPixels) {
    for (const bool hsvMode : {false, true}) {
        SCOPED_TRACE(hsvMode ? "HSV" : "HLS");
        profile_.palHueHSV = hsvMode;
        auto hue = make();
        ASSERT_EQ(hue->hsvMode(), hsvMode);
        for (const std::string &faults : session(*hue))
            EXPECT_EQ(faults, "");
    }
}

// A switch of mode brings the ring back under the old picker: the window shows the model of
// the new mode, both ways.
TEST_F(HueRingPictureTest, SwitchingTheModeRestoresTheRingUnderTheOldPicker) {
    profile_.palHueHSV = false;
    auto hue = make();
    session(*hue);
    hue->toggleMode();
    EXPECT_EQ(shown(*hue), "");
    hue->toggleMode();
    EXPECT_EQ(shown(*hue), "");
}

} // namespace
} // namespace morvane
