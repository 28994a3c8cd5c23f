// The hue window's ring part on screen: the pixels of a whole drag round the ring and over the
// pickers, in both modes, against the fingerprints of the pictures the window showed when it
// rebuilt and converted its whole picture at every hue. The window now keeps its picture
// composed and updates only the picker's area, which must not change a pixel.
#include "gui/app/appProfile.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/uiCanvasPart.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace morvane {
namespace {

// FNV-1a over the part image's pixels.
std::uint64_t fingerprint(const DibDC32 &image) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            h = (h ^ *image.pixel32(x, y)) * 0x100000001B3ull;
    return h;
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
        return wnd;
    }
    static std::uint64_t shown(HueWnd &hue) {
        const auto *part = dynamic_cast<const UICanvasPart *>(hue.parts.part(HueWnd::kRingPart));
        return part != nullptr ? fingerprint(part->image()) : 0;
    }
    // A point of the ring at an angle in degrees, relative to the ring part.
    static Point onRing(const HueWnd &hue, double degrees) {
        const HueRingGeometry &g = hue.geometry();
        const double r = (g.inner() + g.outer) / 2, a = degrees * std::numbers::pi / 180;
        return {2 + static_cast<std::int32_t>(g.centre.x + r * std::cos(a)),
                2 + static_cast<std::int32_t>(g.centre.y + r * std::sin(a))};
    }
    // The fingerprints along one session: a colour set from outside, a drag round the ring, a
    // drag over the inner picker, a colour of another hue.
    std::vector<std::uint64_t> session(HueWnd &hue) {
        std::vector<std::uint64_t> out;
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

TEST_F(HueRingPictureTest, EveryStepShowsTheSamePixelsAsBefore) {
    struct Case {
        bool hsvMode;
        std::vector<std::uint64_t> want;
    };
    const Case cases[] = {
        {false,
         {0x65A40E96A9374C1Dull, 0x83F0814A2FC89528ull, 0x2376883324B41AFEull,
          0x2673EC5E4F3A4F36ull, 0x6C9C74F2B6ADA177ull, 0x516C39840A1A3EC4ull,
          0xF837EC502D39A528ull, 0x17BEDBA6481E6596ull, 0x0B9FFA67142712DEull,
          0xC05841B6AF9F7964ull}},
        {true,
         {0x9B6F32770E81D9B3ull, 0x6185496534222483ull, 0x86EF28A5F7BC6BE5ull,
          0x3FD182C5F5CB40CCull, 0x96FAE2E6C7D949D1ull, 0x16E7E356DC6918D5ull,
          0xA62FAB6BB149F3D2ull, 0x7494311B4314B067ull, 0x33D8B6DF9C4B5C87ull,
          0xEB23F31FC944C09Dull}},
    };
    for (const Case &c : cases) {
        profile_.palHueHSV = c.hsvMode;
        auto hue = make();
        ASSERT_EQ(hue->hsvMode(), c.hsvMode);
        const std::vector<std::uint64_t> got = session(*hue);
        EXPECT_EQ(got, c.want) << (c.hsvMode ? "HSV" : "HLS");
    }
}

// A window switched to the other mode shows what a window made in that mode shows.
TEST_F(HueRingPictureTest, SwitchingTheModeRestoresTheRingUnderTheOldPicker) {
    profile_.palHueHSV = false;
    auto switched = make();
    session(*switched);
    switched->toggleMode();
    const std::uint64_t afterSwitch = shown(*switched);
    auto fresh = make();
    EXPECT_EQ(afterSwitch, shown(*fresh));
    switched->toggleMode();
    profile_.palHueHSV = false;
    auto back = make();
    EXPECT_EQ(shown(*switched), shown(*back));
}

} // namespace
} // namespace morvane
