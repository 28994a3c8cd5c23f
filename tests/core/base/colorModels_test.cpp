/*
 * Checks conversions between 8-bit RGB and two hue-based colour models with fixed expected values.
 * Components carry 16 fractional bits: hue is in degrees, so 0x780000 is 120, and the other two
 * run up to 0xFF0000, which is 255. Each conversion fills its output argument and also returns the
 * result, which lets the tests convert there and back and compare directly.
 */
#include "core/base/hlsColor.h"
#include "core/base/hsvColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

TEST(HlsColor, KnownConversionsAndRoundTrips) {
    struct Case {
        Rgb8 rgb;
        HlsColor hls;
        Rgb8 back;
    };
    // Lightness is the mean of the largest and smallest channel, so pure red gives 127.5, or
    // 0x7F8000. The way back can lose one level to truncation, as 128 returning as 127 shows, so
    // the expected result is listed separately.
    const std::vector<Case> cases = {
        {{255, 0, 0}, {0, 0x7F8000, 0xFF0000}, {255, 0, 0}},
        {{128, 64, 32}, {0x13FFEC, 0x4FFFB0, 0x98FF67}, {127, 63, 32}},
        {{10, 20, 30}, {0xD20000, 0x13FFEC, 0x7F8000}, {9, 19, 29}},
        {{200, 200, 200}, {0, 0xC80000, 0}, {200, 200, 200}},
    };
    for (const auto &c : cases) {
        HlsColor hls;
        rgbToHls(c.rgb, hls);
        EXPECT_EQ(hls, c.hls) << int(c.rgb.red) << "," << int(c.rgb.green);
        Rgb8 back;
        EXPECT_EQ(hlsToRgb(hls, back), c.back) << int(c.rgb.red) << "," << int(c.rgb.green);
    }
    HlsColor h;
    EXPECT_EQ(rgbToHls({0, 255, 0}, h).hue, 0x780000);
    EXPECT_EQ(rgbToHls({0, 0, 255}, h).hue, 0xF00000);
    EXPECT_EQ(rgbToHls({255, 255, 0}, h).hue, 0x3C0000);
}

TEST(HlsColor, HuesOutsideTheCircleFold) {
    // The same colour at hue 30, 390 and -330 degrees.
    Rgb8 a, b, c;
    hlsToRgb({0x1E0000, 0x7F8000, 0xFF0000}, a);
    // 0x1680000 is 360 degrees, one full turn.
    hlsToRgb({0x1E0000 + 0x1680000, 0x7F8000, 0xFF0000}, b);
    hlsToRgb({0x1E0000 - 0x1680000, 0x7F8000, 0xFF0000}, c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a, (Rgb8{255, 127, 0}));
}

TEST(HsvColor, KnownConversionsAndRoundTrips) {
    struct Case {
        Rgb8 rgb;
        HsvColor hsv;
    };
    // Unlike the other model, these colours return exactly. For (128, 64, 32) the saturation is
    // 255 * 96 / 128 = 191.25, or 0xBF4000. Greys and black have no hue, and it is set to 0.
    const std::vector<Case> cases = {
        {{255, 0, 0}, {0, 0xFF0000, 0xFF0000}},
        {{0, 255, 0}, {0x780000, 0xFF0000, 0xFF0000}},
        {{0, 0, 255}, {0xF00000, 0xFF0000, 0xFF0000}},
        {{255, 255, 0}, {0x3C0000, 0xFF0000, 0xFF0000}},
        {{128, 64, 32}, {0x140028, 0xBF4000, 0x800000}},
        {{90, 90, 90}, {0, 0, 0x5A0000}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        HsvColor hsv;
        EXPECT_EQ(rgbToHsv(c.rgb, hsv), c.hsv) << int(c.rgb.red) << "," << int(c.rgb.green);
        Rgb8 back;
        EXPECT_EQ(hsvToRgb(hsv, back), c.rgb) << int(c.rgb.red) << "," << int(c.rgb.green);
    }
    HsvColor hsv;
    rgbToHsv({10, 20, 30}, hsv);
    EXPECT_EQ(hsv.hue, 0xD20000);
    EXPECT_EQ(hsv.value, 0x1E0000);
    Rgb8 back;
    EXPECT_EQ(hsvToRgb(hsv, back), (Rgb8{10, 20, 30}));
}

TEST(HsvColor, HueFolding) {
    struct Case {
        std::int32_t hue;
        Rgb8 rgb;
    };
    // Hue -30 folds to 330, where blue sits halfway and 127.5 truncates to 127. A hue of exactly
    // 360 must count as 0.
    const std::vector<Case> cases = {
        {0x1E0000, {255, 127, 0}},
        {-0x1E0000, {255, 0, 127}},
        {0x1680000, {255, 0, 0}},
        {2 * 0x1680000, {255, 0, 0}},
    };
    for (const auto &c : cases) {
        Rgb8 out;
        EXPECT_EQ(hsvToRgb({c.hue, 0xFF0000, 0xFF0000}, out), c.rgb) << c.hue;
    }
    Rgb8 grey;
    // With zero saturation the hue has no effect, and the value 0x400000 gives 64 in each channel.
    EXPECT_EQ(hsvToRgb({0x123456, 0, 0x400000}, grey), (Rgb8{64, 64, 64}));
}

} // namespace
} // namespace morvane
