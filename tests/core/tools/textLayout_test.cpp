// Setting text: lines and columns, the union of coverages, texts that end in a lead byte, and a
// real face's glyph coverage against FreeType's own bitmap.
#include "core/tools/freeTypeFace.h"
#include "core/tools/textLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace morvane {
namespace {

// A font whose every glyph is a full 2 x 3 box one pixel right of the pen and three up, with an
// advance of 4; line height 10 and no leading. Codes listed in `missing` have no glyph.
class BoxFont : public GlyphSource {
public:
    explicit BoxFont(bool vertical) : vertical_(vertical) {}
    std::int32_t height() const override { return 10; }
    std::int32_t externalLeading() const override { return 0; }
    bool vertical() const override { return vertical_; }
    bool glyph(std::uint32_t code, GlyphBitmap &out) override {
        asked.push_back(code);
        if (code == 0xFFFF)
            return false;
        out.blackBoxX = 2;
        out.blackBoxY = 3;
        out.origin = {1, 3};
        out.cellIncX = 4;
        out.cellIncY = 0;
        out.levels.assign(static_cast<std::size_t>(out.pitch() * 3), 64);
        return true;
    }
    std::vector<std::uint32_t> asked;

private:
    bool vertical_;
};

struct Plane {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64 * 64, 0);
    CoveragePlane plane{pixels.data(), 64, 64, 64};
    std::uint8_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y * 64 + x)];
    }
};

TEST(TextLayout, GreyLevelsSpreadOverTheByte) {
    EXPECT_EQ(glyphLevelToByte(0), 0);
    EXPECT_EQ(glyphLevelToByte(1), 3);
    EXPECT_EQ(glyphLevelToByte(32), 127);
    EXPECT_EQ(glyphLevelToByte(64), 255);
    EXPECT_EQ(glyphLevelToByte(200), 255);
}

TEST(TextLayout, CarriageReturnStartsTheNextLineOrColumn) {
    struct Case {
        const char *name;
        bool vertical;
        std::int32_t lineSpacing;
        Point cAt; // where C's box starts
    } cases[] = {
        // Horizontal: the pen's y is the baseline; C one line pitch below A.
        {"horizontal", false, 0, {21, 27}},
        // Vertical: the box turned a quarter; C one pitch to the left of A.
        {"vertical", true, 0, {10, 21}},
        // A line spacing of -15 pulls the next line above the first.
        {"pulled up", false, -15, {21, 12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxFont font(c.vertical);
        Plane p;
        TextSetting s;
        s.origin = {20, 20};
        s.lineSpacing = c.lineSpacing;
        const TextRenderResult r = renderText(font, "AB\r\nC", s, &p.plane);
        EXPECT_EQ(r.glyphs, 3);
        EXPECT_EQ(font.asked, (std::vector<std::uint32_t>{'A', 'B', 'C'}));
        EXPECT_EQ(p.at(c.cAt.x, c.cAt.y), 255);
        EXPECT_EQ(p.at(c.cAt.x - 1, c.cAt.y), 0);
    }
}

TEST(TextLayout, SecondLineStartsAtTheOriginsX) {
    BoxFont font(false);
    Plane p;
    TextSetting s;
    s.origin = {5, 10};
    s.charSpacing = 2;
    const TextRenderResult r = renderText(font, "AB\rC", s, &p.plane);
    // A at x 6, B one advance plus spacing later at 12; C back at 6 one line lower.
    EXPECT_EQ(p.at(6, 7), 255);
    EXPECT_EQ(p.at(12, 7), 255);
    EXPECT_EQ(p.at(6, 17), 255);
    EXPECT_EQ(r.rect, (Box{6, 7, 8, 13}));
}

TEST(TextLayout, CoverageIsTheUnionScaledByDensity) {
    BoxFont font(false);
    Plane p;
    TextSetting s;
    s.origin = {0, 3};
    s.density = 128;
    s.charSpacing = -4; // every glyph over the first
    renderText(font, "AA", s, &p.plane);
    // 128 once, then 128 + 128 - 128 * 128 / 255 = 192.
    EXPECT_EQ(p.at(1, 0), 192);
}

TEST(TextLayout, DoubleByteCodesAndALeadByteAtTheEnd) {
    EXPECT_EQ(cp932Codes("\x82\xa0"
                         "a"),
              (std::vector<std::uint32_t>{0x82A0, 'a'}));
    EXPECT_EQ(cp932Codes("a\x82"), (std::vector<std::uint32_t>{'a', 0x82}));
    BoxFont font(false);
    TextSetting s;
    const TextRenderResult r = renderText(font, "a\x82", s, nullptr);
    EXPECT_EQ(r.glyphs, 0); // no plane: nothing drawn, nothing read beyond the text
    EXPECT_EQ(font.asked, (std::vector<std::uint32_t>{'a', 0x82}));
}

TEST(TextLayout, GlyphsOffThePlaneAreCutOrSkipped) {
    BoxFont font(false);
    Plane p;
    TextSetting s;
    s.origin = {-1, 2};
    const TextRenderResult r = renderText(font, "ab", s, &p.plane);
    EXPECT_EQ(r.glyphs, 2);
    EXPECT_EQ(r.rect, (Box{0, 0, 6, 2}));
    s.origin = {1000, 1000};
    EXPECT_EQ(renderText(font, "ab", s, &p.plane).glyphs, 0);
}

TEST(TextLayout, AGlyphWhoseBitmapDoesNotFitItsBoxIsLeftOut) {
    class Broken : public BoxFont {
    public:
        Broken() : BoxFont(false) {}
        bool glyph(std::uint32_t code, GlyphBitmap &out) override {
            BoxFont::glyph(code, out);
            out.levels.pop_back();
            return true;
        }
    } font;
    Plane p;
    TextSetting s;
    s.origin = {10, 10};
    EXPECT_EQ(renderText(font, "x", s, &p.plane).glyphs, 0);
}

// The face the program ships with for Japanese text.
const char *const kFace = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

TEST(FreeTypeFaceCoverage, GlyphLevelsMatchFreeTypesBitmap) {
    ASSERT_TRUE(std::filesystem::exists(kFace)) << kFace;
    for (const std::int32_t size : {12, 24, 96}) {
        SCOPED_TRACE(size);
        FreeTypeFace face;
        ASSERT_TRUE(face.open(kFace, 0, size, false, false, false));
        EXPECT_GE(face.height(), size);
        GlyphBitmap g;
        // "あ" as CP932.
        ASSERT_TRUE(face.glyph(0x82A0, g));
        std::int32_t w = 0, rows = 0;
        std::string reference;
        ASSERT_TRUE(face.referenceBitmap(0x3042, w, rows, reference));
        ASSERT_EQ(g.blackBoxX, w);
        ASSERT_EQ(g.blackBoxY, rows);
        ASSERT_EQ(g.levels.size(), static_cast<std::size_t>(g.pitch() * rows));
        for (std::int32_t y = 0; y < rows; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const std::int32_t ft = static_cast<unsigned char>(reference[y * w + x]);
                const std::int32_t ours = glyphLevelToByte(g.levels[y * g.pitch() + x]);
                ASSERT_LE(std::abs(ft - ours), 4) << x << "," << y;
            }
        EXPECT_GT(g.cellIncX, 0);
    }
}

TEST(FreeTypeFaceCoverage, VerticalGlyphsComeOutUpright) {
    ASSERT_TRUE(std::filesystem::exists(kFace)) << kFace;
    FreeTypeFace across, down;
    ASSERT_TRUE(across.open(kFace, 0, 24, false, false, false));
    ASSERT_TRUE(down.open(kFace, 0, 24, false, false, true));
    std::vector<std::uint8_t> a(64 * 64), b(64 * 64);
    CoveragePlane pa{a.data(), 64, 64, 64}, pb{b.data(), 64, 64, 64};
    TextSetting s;
    s.origin = {20, 40};
    const TextRenderResult ra = renderText(across, "\x82\xa0", s, &pa);
    s.origin = {30, 10};
    const TextRenderResult rb = renderText(down, "\x82\xa0", s, &pb);
    ASSERT_EQ(ra.glyphs, 1);
    ASSERT_EQ(rb.glyphs, 1);
    ASSERT_EQ(ra.rect.w, rb.rect.w);
    ASSERT_EQ(ra.rect.h, rb.rect.h);
    for (std::int32_t y = 0; y < ra.rect.h; ++y)
        for (std::int32_t x = 0; x < ra.rect.w; ++x)
            ASSERT_EQ(a[(ra.rect.y + y) * 64 + ra.rect.x + x],
                      b[(rb.rect.y + y) * 64 + rb.rect.x + x]);
}

// Glyphs are kept once made: asked again, a glyph is the same, a code without one stays
// without, and the face opened again at another size makes its glyphs at that size.
TEST(FreeTypeFaceCoverage, KeptGlyphsBelongToTheFaceAsOpened) {
    ASSERT_TRUE(std::filesystem::exists(kFace)) << kFace;
    FreeTypeFace face;
    ASSERT_TRUE(face.open(kFace, 0, 24, false, false, false));
    GlyphBitmap first, again;
    ASSERT_TRUE(face.glyph(0x82A0, first));
    ASSERT_TRUE(face.glyph(0x82A0, again));
    EXPECT_EQ(again.levels, first.levels);
    EXPECT_EQ(again.cellIncX, first.cellIncX);
    EXPECT_FALSE(face.glyph(0x8540, again)); // no character in CP932
    EXPECT_FALSE(face.glyph(0x8540, again));
    ASSERT_TRUE(face.open(kFace, 0, 96, false, false, false));
    GlyphBitmap large;
    ASSERT_TRUE(face.glyph(0x82A0, large));
    std::int32_t w = 0, rows = 0;
    std::string reference;
    ASSERT_TRUE(face.referenceBitmap(0x3042, w, rows, reference));
    EXPECT_EQ(large.blackBoxX, w);
    EXPECT_GT(large.blackBoxX, 2 * first.blackBoxX);
}

TEST(FreeTypeFaceCoverage, UnreadableFilesAndSizesAreRefused) {
    FreeTypeFace face;
    EXPECT_FALSE(face.open("/nonexistent.ttf", 0, 12, false, false, false));
    EXPECT_FALSE(face.open(kFace, 0, 0, false, false, false));
    EXPECT_FALSE(face.isOpen());
}

} // namespace
} // namespace morvane
