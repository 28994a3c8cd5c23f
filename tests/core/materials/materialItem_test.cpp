/*
 * Checks the three kinds of item on their own, without a list: textures and tones, which are grey,
 * and patterns, which are 32-bit colour. An item first gets its image through assignImage(),
 * setImage() or, for a tone, setTone(), which generates it from parameters. Zoom limits,
 * checksums, mirroring, colour replacement and corrections are then tested on that image. Expected
 * values are worked out from the input pixels or come from a second object built the same way.
 */
#include "core/materials/materialItem.h"

#include "core/materials/materialParamRecord.h"
#include "core/materials/screenTone.h"
#include "materialFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

namespace morvane {
namespace {

// Steps of 7 and 31 keep the pixels of the small images here distinct, so swapped rows or columns
// show. Larger images wrap at 256.
std::uint8_t ramp(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(x * 7 + y * 31);
}

ToneParams someTone(float dpi = 300.0f, std::int32_t lines = 35) {
    ToneParams p;
    p.shape = 0;
    p.dpi = dpi;
    p.lines = lines;
    p.border = 10;
    p.density = 10.0f;
    p.angle = 45.0f;
    return p;
}

TEST(MaterialItem, SerialCountersAreSeparateForPatterns) {
    TextureItem a;
    PatternItem between;
    ToneItem b;
    // Textures and tones draw from one counter. If the pattern made in between used it too, b
    // would be two ahead of a.
    EXPECT_EQ(b.serial, a.serial + 1);
    PatternItem next;
    EXPECT_EQ(next.serial, between.serial + 1);
}

TEST(MaterialItem, ZoomRanges) {
    struct Case {
        std::int32_t w, h, lo, hi;
    };
    // 800 / min(w, h), but never below 1: a zoom of 0 would give empty working images.
    for (const Case c : {Case{10, 20, 80, 500}, Case{8, 8, 100, 500}, Case{900, 1000, 1, 500}}) {
        Channel img;
        TextureItem t;
        ASSERT_TRUE(t.assignImage(greyImage(img, c.w, c.h, ramp), false));
        std::int32_t lo = 0, hi = 0;
        ASSERT_TRUE(t.getZoomRange(lo, hi));
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    struct ToneCase {
        float dpi;
        std::int32_t lines, lo, hi;
    };
    // Both upper limits bring the tone to 1200 dpi: 300 at 400% and 600 at 200%.
    for (const ToneCase c : {ToneCase{300.0f, 35, 40, 400}, ToneCase{600.0f, 100, 58, 200}}) {
        ToneItem t;
        ASSERT_TRUE(t.setTone(someTone(c.dpi, c.lines), nullptr, false));
        std::int32_t lo = 0, hi = 0;
        ASSERT_TRUE(t.getZoomRange(lo, hi));
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    // An item without an image has no range, so lo and hi are not read after this call.
    TextureItem empty;
    std::int32_t lo, hi;
    EXPECT_FALSE(empty.getZoomRange(lo, hi));
}

TEST(MaterialItem, CopyRulesBetweenKinds) {
    Channel img;
    greyImage(img, 6, 5, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(img, true));
    tex.offsetX = 3;
    tex.grayTile.brightness = 20;
    ToneItem tone;
    ASSERT_TRUE(tone.setTone(someTone(), nullptr, true));
    const ToneParams before = tone.tone;

    EXPECT_FALSE(tone.copyFrom(tex));
    EXPECT_FALSE(tex.copyFrom(tone));
    // A full copy between texture and tone is refused, but copyParams() carries over what the two
    // share, here offsetX and brightness, and leaves the tone's own parameters as they were.
    EXPECT_TRUE(tone.copyParams(tex));
    EXPECT_EQ(tone.offsetX, 3);
    EXPECT_EQ(tone.grayTile.brightness, 20);
    EXPECT_TRUE(tone.tone.equals(before));

    PatternItem pat;
    // Patterns do not exchange even the shared parameters with a grey item, in either direction.
    EXPECT_FALSE(pat.copyParams(tex));
    EXPECT_FALSE(tex.copyParams(pat));

    TextureItem copy;
    ASSERT_TRUE(copy.copyFrom(tex));
    EXPECT_TRUE(copy.hasImage);
    // A copy gets a serial of its own, while image and checksum match. equals() still holds
    // because it does not look at serials.
    EXPECT_NE(copy.serial, tex.serial);
    EXPECT_TRUE(copy.source.equals(tex.source));
    EXPECT_EQ(copy.checksum, tex.checksum);
    EXPECT_TRUE(copy.equals(tex));
}

TEST(MaterialItem, ChecksumIsTheCrcOfTheRows) {
    Channel img;
    greyImage(img, 5, 3, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(img, false));
    uLong crc = 0;
    // The sum is carried from row to row and takes just the 5 pixel bytes of each, so padding at
    // the end of a row never counts.
    for (std::int32_t y = 0; y < 3; ++y)
        crc = crc32(crc, img.getPixelPtr(0, y), 5);
    EXPECT_EQ(tex.checksum, crc);

    Dib32 colour;
    colourImage(colour, 2, 2, [](std::int32_t x, std::int32_t y) {
        // The factor runs from 1 to 4 without a carry between bytes: pixel (1, 1) is 0x04080C10.
        // The four planes therefore differ, and a wrong plane order changes the sum.
        return 0x01020304u * static_cast<std::uint32_t>(x + 2 * y + 1);
    });
    PatternItem pat;
    ASSERT_TRUE(pat.assignImage(colour, false));
    uLong pc = 0;
    // A pattern is summed plane by plane, blue first and alpha last, while the source image
    // interleaves the four bytes. Each row is therefore gathered from one byte per pixel before it
    // is summed.
    for (std::int32_t plane = 0; plane < 4; ++plane)
        for (std::int32_t y = 0; y < 2; ++y) {
            std::uint8_t row[2];
            for (std::int32_t x = 0; x < 2; ++x)
                row[x] = colour.getPixelPtr(x, y)[plane];
            pc = crc32(pc, row, 2);
        }
    EXPECT_EQ(pat.checksum, pc);

    ToneItem tone;
    ASSERT_TRUE(tone.setTone(someTone(), nullptr, false));
    // A tone has an image too, but its checksum stays 0.
    EXPECT_EQ(tone.checksum, 0u);
}

TEST(MaterialItem, MirrorImageHoldsFourMirroredQuadrants) {
    Channel img;
    greyImage(img, 3, 2, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(img, false));
    ASSERT_TRUE(tex.setMirrored(true));
    // Twice the 3 x 2 source each way. Column x reappears at 5 - x and row y at 3 - y, so pixel
    // (0, 0) is found in all four corners.
    ASSERT_EQ(tex.mirror.width, 6);
    ASSERT_EQ(tex.mirror.height, 4);
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x) {
            const std::uint8_t v = *img.getPixelPtr(x, y);
            EXPECT_EQ(*tex.mirror.getPixelPtr(x, y), v);
            EXPECT_EQ(*tex.mirror.getPixelPtr(5 - x, y), v);
            EXPECT_EQ(*tex.mirror.getPixelPtr(x, 3 - y), v);
            EXPECT_EQ(*tex.mirror.getPixelPtr(5 - x, 3 - y), v);
        }
    EXPECT_EQ(&tex.displayImage(), &tex.mirror);

    ToneItem tone;
    ASSERT_TRUE(tone.setTone(someTone(), nullptr, false));
    // Tones refuse mirroring, and the flag stays off.
    EXPECT_FALSE(tone.setMirrored(true));
    EXPECT_FALSE(tone.isMirrored());
}

TEST(MaterialItem, ToneStateFollowsItsParameters) {
    ToneItem tone;
    ASSERT_TRUE(tone.setTone(someTone(), nullptr, false));
    EXPECT_TRUE(tone.hasImage);
    // The name is made from the parameters: 35 lines, 45 degrees and 300 dpi can be read in it.
    EXPECT_EQ(tone.name, "円(網) 35L 10% 45D 10, 300dpi");
    // Shape 10 is not accepted, and updateState() reports that by returning false.
    tone.tone.shape = 10;
    EXPECT_FALSE(tone.updateState());

    // The generated image is the tone pattern read from (0, 0).
    ToneItem fresh;
    ASSERT_TRUE(fresh.setTone(someTone(600.0f, 60), nullptr, false));
    TonePattern pattern;
    ASSERT_TRUE(pattern.update(fresh.tone));
    std::uint8_t row[64];
    for (std::int32_t y = 0; y < 64; ++y) {
        ASSERT_TRUE(pattern.readRow(pattern.cell(), 0, y, row, 64));
        ASSERT_EQ(0, std::memcmp(row, fresh.source.getPixelPtr(0, y), 64)) << "row " << y;
    }
}

TEST(MaterialItem, EqualityIgnoresNamesSerialsAndUnusedColour) {
    Dib32 colour;
    colourImage(colour, 3, 3, [](std::int32_t x, std::int32_t y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 40 + y);
    });
    PatternItem a, b;
    ASSERT_TRUE(a.assignImage(colour, true));
    ASSERT_TRUE(b.assignImage(colour, true));
    a.setName("one");
    b.setName("two");
    EXPECT_TRUE(a.equals(b));
    a.replaceMode = b.replaceMode = PatternParams::kReplaceTransparent;
    // In transparent mode the replacement colour has no effect on the result, so a difference in
    // it does not make the patterns unequal. In foreground mode it does.
    a.replacementColour = 0x123456;
    EXPECT_TRUE(a.equals(b));
    a.replaceMode = b.replaceMode = PatternParams::kReplaceForeground;
    EXPECT_FALSE(a.equals(b));
    // Made equal again first, so that the anchor alone can cause the next mismatch.
    b.replacementColour = a.replacementColour;
    b.anchor = 2;
    EXPECT_FALSE(a.equals(b));

    ToneItem t1, t2;
    ASSERT_TRUE(t1.setTone(someTone(), nullptr, true));
    ASSERT_TRUE(t2.setTone(someTone(), nullptr, true));
    t2.grayTile.brightness = 30; // tones compare their parameters, not the corrections
    EXPECT_TRUE(t1.equals(t2));
    t2.tone.density = 11.0f;
    EXPECT_FALSE(t1.equals(t2));
}

TEST(MaterialItem, ResetKeepsAnchorPointAndColour) {
    PatternItem p;
    p.anchorX = 5;
    p.anchorY = 6;
    p.replacementColour = 0xABCDEF;
    p.anchor = 8;
    p.zoom = 250;
    p.setName("x");
    // The anchor choice, the zoom and the name return to their defaults, while the free point and
    // the colour survive.
    p.reset();
    EXPECT_EQ(p.anchorX, 5);
    EXPECT_EQ(p.anchorY, 6);
    EXPECT_EQ(p.replacementColour, 0xABCDEFu);
    EXPECT_EQ(p.anchor, 0);
    EXPECT_EQ(p.zoom, 100);
    EXPECT_TRUE(p.name.empty());
}

TEST(MaterialItem, AnchorPoints) {
    PatternItem p;
    // The box runs from (10, 20) to (20, 30) with the far edges excluded, so the last column is 19
    // and the middle one (10 + 19) / 2 = 14. Anchors count along the rows: 5 is the right column
    // of the middle row, (19, 24).
    const std::int32_t expected[9][2] = {{10, 20}, {14, 20}, {19, 20}, {10, 24}, {14, 24},
                                         {19, 24}, {10, 29}, {14, 29}, {19, 29}};
    for (std::int32_t a = 0; a < 9; ++a) {
        p.anchor = a;
        std::int32_t x, y;
        p.anchorPoint(10, 20, 20, 30, x, y);
        EXPECT_EQ(x, expected[a][0]) << a;
        EXPECT_EQ(y, expected[a][1]) << a;
        p.anchorPoint(0, 0, 1, 1, x, y); // a 1 x 1 image: every anchor names the one pixel
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    // The free point is returned as it stands, even outside the 5 x 5 box.
    p.anchor = PatternParams::kAnchorPoint;
    p.anchorX = -4;
    p.anchorY = 9;
    std::int32_t x, y;
    p.anchorPoint(0, 0, 5, 5, x, y);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 9);
}

TEST(MaterialItem, ColourReplacement) {
    // White corners, other colours inside; one white pixel with a different alpha.
    Dib32 colour;
    colourImage(colour, 4, 3, [](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (x == 1 && y == 1)
            return 0x80FFFFFFu;
        if (x == 2 && y == 1)
            return 0xFF102030u;
        return 0xFFFFFFFFu;
    });
    PatternItem p;
    ASSERT_TRUE(p.assignImage(colour, false));
    p.replaceMode = PatternParams::kReplaceTransparent;
    // Anchor 0 names pixel (0, 0), which makes white the key. Matching ignores alpha, so the white
    // pixel with alpha 0x80 is replaced as well. Only alpha drops to 0; the colour bytes stay
    // FFFFFF.
    p.anchor = 0;
    ASSERT_TRUE(p.replaceColour());
    Dib32 out;
    out.create(4, 3, true);
    ASSERT_TRUE(p.drawTile(0, 0, out, Box{0, 0, 4, 3}));
    EXPECT_EQ(pixel32(out, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(pixel32(out, 1, 1), 0x00FFFFFFu);
    EXPECT_EQ(pixel32(out, 2, 1), 0xFF102030u);

    PatternItem q;
    colourImage(colour, 2, 2, [](std::int32_t x, std::int32_t y) -> std::uint32_t {
        return (x == 1 && y == 1) ? 0x7F112233u : 0xFF000000u;
    });
    ASSERT_TRUE(q.assignImage(colour, false));
    q.replaceMode = PatternParams::kReplaceForeground;
    // Anchor 8 is the bottom right pixel, so 0x112233 is the key. Foreground mode swaps the colour
    // and keeps the alpha, turning 0x7F112233 into 0x7FAABBCC.
    q.anchor = 8;
    q.replacementColour = 0x00AABBCC;
    ASSERT_TRUE(q.replaceColour());
    ASSERT_TRUE(q.drawTile(0, 0, out, Box{0, 0, 2, 2}));
    EXPECT_EQ(pixel32(out, 1, 1), 0x7FAABBCCu);
    EXPECT_EQ(pixel32(out, 0, 0), 0xFF000000u);

    PatternItem none;
    EXPECT_FALSE(none.replaceColour());
}

TEST(MaterialItem, SetFromCommandRecords) {
    Channel img;
    greyImage(img, 16, 16, ramp);
    MaterialRec rec;
    rec.kind = 1;
    rec.flags = MaterialRec::kHasImage | MaterialRec::kInverted | MaterialRec::kMirrored;
    rec.offsetX = -7;
    rec.offsetY = 9;
    // Above the limit, so the item ends up at 500.
    rec.zoom = 1000;
    rec.brightness = -30;
    rec.contrast = 12;
    rec.serial = 4242;
    TextureItem tex;
    EXPECT_FALSE(tex.setImage(nullptr, rec)); // no image of its own yet
    ASSERT_TRUE(tex.setImage(&img, rec));
    EXPECT_EQ(tex.zoom, 500);
    EXPECT_EQ(tex.offsetX, -7);
    EXPECT_EQ(tex.offsetY, 9);
    EXPECT_TRUE(tex.isInverted());
    EXPECT_TRUE(tex.isMirrored());
    EXPECT_EQ(tex.grayTile.brightness, -30);
    EXPECT_EQ(tex.grayTile.contrast, 12);
    EXPECT_EQ(tex.serial, 4242);
    EXPECT_TRUE(tex.grayTile.tile.isValid()); // refreshed from the mirror image
    // The mirror image is twice the 16 pixel source, hence 32.
    EXPECT_EQ(tex.grayTile.tile.width, 32);
    rec.zoom = 10;
    // A null image now means keeping the one the item has. Zoom 10 is raised to the minimum, 800 /
    // 16 = 50.
    ASSERT_TRUE(tex.setImage(nullptr, rec));
    EXPECT_EQ(tex.zoom, 50);

    ToneItem tone;
    rec.zoom = 150;
    // The record still carries the mirrored flag, which a tone drops, while inversion, zoom and
    // serial are taken over.
    ASSERT_TRUE(tone.setToneRecord(someTone(), rec));
    EXPECT_FALSE(tone.isMirrored());
    EXPECT_TRUE(tone.isInverted());
    EXPECT_EQ(tone.zoom, 150);
    EXPECT_EQ(tone.serial, 4242);

    Dib32 colour;
    colourImage(colour, 8, 8, [](std::int32_t, std::int32_t) { return 0xFF336699u; });
    PatternRec prec;
    prec.material.zoom = 200;
    prec.material.serial = 77;
    prec.replaceMode = 3;
    prec.anchor = 6;
    prec.anchorX = 1;
    prec.anchorY = 2;
    prec.replacementColour = 0xFEDCBA;
    PatternItem pat;
    ASSERT_TRUE(pat.setImage(&colour, prec));
    EXPECT_EQ(pat.replaceMode, 3);
    EXPECT_EQ(pat.anchor, 6);
    EXPECT_EQ(pat.anchorX, 1);
    EXPECT_EQ(pat.anchorY, 2);
    EXPECT_EQ(pat.replacementColour, 0xFEDCBAu);
    EXPECT_EQ(pat.serial, 77);
    EXPECT_EQ(pat.zoom, 200);
}

TEST(MaterialItem, BrightnessBuildsTheGreyTile) {
    Channel img;
    greyImage(img, 4, 4,
              [](std::int32_t x, std::int32_t) { return static_cast<std::uint8_t>(x * 64); });
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(img, false));
    EXPECT_EQ(&tex.displayImage(), &tex.source);
    tex.grayTile.brightness = 50;
    // Builds the corrected tile from the source. displayImage() returned the source while
    // brightness was 0 and hands out this tile afterwards.
    tex.refresh();
    ASSERT_EQ(&tex.displayImage(), &tex.grayTile.tile);
    EXPECT_EQ(*tex.grayTile.tile.getPixelPtr(1, 0), 104); // brightness 50 maps 64 to 104
    EXPECT_EQ(*tex.grayTile.tile.getPixelPtr(0, 0), 0);
}

} // namespace
} // namespace morvane
