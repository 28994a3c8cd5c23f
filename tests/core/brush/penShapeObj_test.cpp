/*
 * Exercises a single pen tip: the built-in shapes, image tips with their zoom range, conversion
 * from a colour picture, copying and the text shown for it. A tip is generated from numbers until
 * an image is put in and makeImageTip succeeds, which sets the zoom limits from the image's sides.
 * Expected values are mostly worked out beside the check, or taken from zlib and printf as a
 * second opinion.
 */
#include "core/brush/penShapeObj.h"

#include "core/base/dib32.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <zlib.h>

namespace morvane {
namespace {

// Returns void because the ASSERT macros need it. A failure here ends only this helper, and the
// calling test runs on.
void fillImage(PenShapeObj &tip, std::int32_t w, std::int32_t h, std::uint8_t value = 0) {
    ASSERT_TRUE(tip.image.create(w, h, true));
    tip.image.fillAll(value);
    ASSERT_TRUE(tip.makeImageTip());
}

TEST(PenShapeObj, BuiltInTips) {
    struct Case {
        std::int32_t index;
        const char *name;
        std::int32_t type, radius, flattening, angle;
    };
    for (const Case c :
         {Case{0, "細線", 3, 100, 1000, 0}, Case{4, "ブラシ4", 5, 1500, 1000, 0},
          Case{5, "楕円", 2, 3000, 550, 1100}, Case{6, "長楕円", 2, 3000, 100, 900}}) {
        std::string name;
        const PenShapeDesc *d = getDefaultPenShape(c.index, &name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(d->curve.type, c.type);
        EXPECT_EQ(d->shape.radius, c.radius);
        EXPECT_EQ(d->shape.flattening, c.flattening);
        EXPECT_EQ(d->shape.angle, c.angle);
        EXPECT_EQ(d->options, (PenTipOptions{1, 1, 1, 0, 0}));
    }
    // The valid indices are 0 to 6; both neighbours of that range give null.
    EXPECT_EQ(getDefaultPenShape(7, nullptr), nullptr);
    EXPECT_EQ(getDefaultPenShape(-1, nullptr), nullptr);
}

TEST(PenShapeObj, ImageTipsGetAZoomRange) {
    struct Case {
        std::int32_t w, h, zoomMin, zoomMax, zoom;
    };
    // A 1 x 300 image can neither be drawn 2 pixels thin nor fit the largest size: its range
    // is empty and the zoom is the minimum.
    for (const Case c :
         {Case{1, 300, 200, 170, 200}, Case{40, 20, 10, 500, 100}, Case{2000, 4, 50, 25, 25}}) {
        PenShapeObj tip(nullptr);
        fillImage(tip, c.w, c.h);
        EXPECT_EQ(tip.zoomMin, c.zoomMin) << c.w;
        EXPECT_EQ(tip.zoomMax, c.zoomMax) << c.w;
        // The starting zoom of 100 is tested against the minimum first. For 1 x 300 it is raised
        // to 200 and stays there; for 2000 x 4 it passes the minimum of 50 and is cut to the
        // maximum of 25.
        EXPECT_EQ(tip.zoom, c.zoom) << c.w;
        EXPECT_EQ(tip.largerSide, std::max(c.w, c.h));
    }
    PenShapeObj thin(nullptr);
    fillImage(thin, 1, 300);
    EXPECT_FALSE(thin.setZoom(180));
    EXPECT_FALSE(thin.setZoomClamped(180));

    PenSizeLimits limits;
    limits.largestBrushSize = 500;
    EXPECT_EQ(limits.largestZoom(), 600);
    EXPECT_EQ(limits.largestSize(), 992);
    PenShapeObj big(nullptr);
    // The limits must be set before the image, because the zoom range is fixed when the image tip
    // is made. They are held by pointer and have to live as long as the tip uses them.
    big.limits = &limits;
    fillImage(big, 40, 20);
    EXPECT_EQ(big.zoomMax, 600);
    EXPECT_TRUE(big.setZoom(550));
    EXPECT_FALSE(big.setZoom(550)); // unchanged
    // setZoom refuses a value beyond the range, while setZoomClamped pulls it in: 2000 becomes
    // 600.
    EXPECT_FALSE(big.setZoom(601));
    EXPECT_TRUE(big.setZoomClamped(2000));
    EXPECT_EQ(big.zoom, 600);
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(big.imageSizeAt(33, w, h));
    EXPECT_EQ(w, 14); // 13.2 rounded up
    EXPECT_EQ(h, 7);
    // Half the larger side at that zoom: 40 * 0.5 / 2.
    EXPECT_FLOAT_EQ(big.radiusAt(50), 10.0f);
}

TEST(PenShapeObj, ImageFromColourIsGreyOverWhite) {
    Dib32 img;
    ASSERT_TRUE(img.create(3, 1, true));
    *img.pixel32(0, 0) = 0x00000000; // transparent: white
    *img.pixel32(1, 0) = 0xFF000000; // opaque black: full ink
    *img.pixel32(2, 0) = 0x80FF0000; // half-covered red
    PenShapeObj tip(nullptr);
    const std::int32_t serial = tip.serial;
    ASSERT_TRUE(tip.setImageFromDib32(img));
    EXPECT_TRUE(tip.hasImage());
    EXPECT_NE(tip.serial, serial);
    const std::int32_t grey = (19595 * 255) >> 16;
    EXPECT_EQ(*tip.image.getPixelPtr(0, 0), 255);
    EXPECT_EQ(*tip.image.getPixelPtr(1, 0), 0);
    // Red weighs in as grey 76. Ink is 255 - 76 = 179, and at coverage 128 of 255 it shrinks to
    // 89, leaving 166.
    EXPECT_EQ(*tip.image.getPixelPtr(2, 0), 255 - (255 - grey) * 128 / 255);

    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), tip.image.getPixelPtr(0, 0), 3));
    EXPECT_EQ(tip.checksum, crc);

    Dib32 empty;
    // A failed call does not keep the previous picture: the tip falls back to a generated one with
    // checksum 0 and zoom 100.
    EXPECT_FALSE(tip.setImageFromDib32(empty));
    EXPECT_EQ(tip.type, PenShapeObj::Generated);
    EXPECT_EQ(tip.checksum, 0u);
    EXPECT_EQ(tip.zoom, 100);
}

TEST(PenShapeObj, CopiesCompareEqual) {
    PenShapeObj generated(getDefaultPenShape(5, nullptr));
    generated.setName("楕円");
    PenShapeObj copy;
    EXPECT_FALSE(copy.valid);
    EXPECT_FALSE(copy.assign(PenShapeObj{})); // an invalid source changes nothing
    ASSERT_TRUE(copy.assign(generated));
    EXPECT_TRUE(copy.equals(generated));
    EXPECT_EQ(copy.name, "楕円");
    copy.name = "other";
    copy.zoom = 300; // generated tips compare without name, serial or zoom
    EXPECT_TRUE(copy.equals(generated));
    copy.params.options.coverage = 0;
    EXPECT_FALSE(copy.equals(generated));

    PenShapeObj image(nullptr);
    fillImage(image, 30, 20, 40);
    ASSERT_TRUE(image.setZoom(150));
    ASSERT_TRUE(image.iconImage.create(4, 4, true));
    image.iconFlag = 4 | 4 << 15;
    ASSERT_TRUE(copy.assign(image));
    EXPECT_TRUE(copy.equals(image));
    EXPECT_EQ(copy.serial, image.serial);
    EXPECT_EQ(copy.zoom, 150);
    // The icon picture is copied but its flag is reset to 0.
    EXPECT_EQ(copy.iconFlag, 0);
    EXPECT_TRUE(copy.iconImage.isValid());
    *copy.image.getPixelPtr(3, 3) = 41;
    // The change was made in the copy only. If both tips shared their pixels they would still
    // compare equal.
    EXPECT_FALSE(copy.equals(image));
    // Back to a generated tip: the image goes.
    ASSERT_TRUE(copy.assign(generated));
    EXPECT_FALSE(copy.image.isValid());
    EXPECT_EQ(copy.type, PenShapeObj::Generated);
}

// The label is the text printf's "%4.1f" of the radius in pixels gives (the radius's double
// rounded to a tenth, halves included as the double lies), or "%3d%%" of an image tip's zoom.
TEST(PenShapeObj, SizeLabelsAreWhatPrintfWrites) {
    PenShapeObj tip(getDefaultPenShape(1, nullptr));
    std::string label;
    char expected[48];
    // Up to 200 pixels every hundredth is tried, which includes each value ending in 5 that
    // rounding could get wrong. Beyond that the step of 997 still runs through all last digits.
    for (std::int32_t r = -2000; r <= 300000; r += (r < 20000 ? 1 : 997)) {
        tip.params.shape.radius = r;
        tip.sizeLabel(label);
        std::snprintf(expected, sizeof expected, "%4.1f", static_cast<double>(r) * 0.01);
        ASSERT_EQ(label, expected) << r;
    }
    fillImage(tip, 10, 10);
    for (const std::int32_t zoom : {1, 9, 10, 99, 100, 999, 1000, 12345, -5}) {
        // The zoom is set directly, past setZoom and its range, so that negative and very wide
        // numbers reach the label too.
        tip.zoom = zoom;
        tip.sizeLabel(label);
        std::snprintf(expected, sizeof expected, "%3d%%", zoom);
        EXPECT_EQ(label, expected) << zoom;
    }
}

TEST(PenShapeObj, LabelsAndNames) {
    PenShapeObj tip(getDefaultPenShape(1, nullptr));
    std::string label;
    tip.sizeLabel(label);
    EXPECT_EQ(label, "15.0");
    std::string first, second;
    tip.defaultName(first);
    tip.defaultName(second);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(first.rfind("円形 ", 0), 0u);
    EXPECT_NE(first, second);
    fillImage(tip, 10, 10);
    tip.sizeLabel(label);
    EXPECT_EQ(label, "100%");
    tip.defaultName(first);
    EXPECT_EQ(first.rfind("画像 ", 0), 0u);
}

} // namespace
} // namespace morvane
