/*
 * Checks which row routine an area fill picks, what the routines do to a row of four planes, and
 * how fill parameters and coverage images are read and placed. The row tests build a PlaneRow from
 * samplePixels, call prepare with the row length, then fillRow, and compare the planes changed in
 * place with values computed from the untouched pixel list. The later tests write bytes at fixed
 * offsets, so they pin the layout as well as the values.
 */
#include "core/paper/shapes/areaFill.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/byteFields.h"
#include "core/base/channel.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace morvane {
namespace {

// Divides once, at the end, and truncates; w must lie within 0 to 255 or 255 - w wraps. mix(0,
// 192, 200) is 38400 / 255 = 150.
std::uint32_t mix(std::uint32_t d, std::uint32_t s, std::uint32_t w) {
    return ((255 - w) * d + w * s) / 255;
}
// Truncates the product before subtracting, so the result rounds up where mix rounds down:
// reduce(100, 200) is 100 - 78 = 22, but mix(100, 0, 200) is 21. Exact comparisons need the right
// one.
std::uint32_t reduce(std::uint32_t d, std::uint32_t w) {
    return d - d * w / 255;
}

// Rows with several conditions set fix which one wins. With the first two target flags set,
// erasing ends in None, yet a transparent-part request still gives TransparentColour.
TEST(AreaFill, RoutineFollowsProtectionsInOrder) {
    struct Case {
        FillTarget target;
        bool erase, transparentPart, selection;
        FillRoutine expected;
    } cases[] = {
        {{true, true, false}, true, false, false, FillRoutine::None},
        {{true, false, false}, true, false, false, FillRoutine::ColourOnly}, // no erasing
        {{false, false, true}, true, false, false, FillRoutine::Erase},
        {{false, true, true}, false, false, false, FillRoutine::SingleColour},
        {{false, true, false}, false, false, true, FillRoutine::AlphaOnly},
        {{false, false, false}, false, false, true, FillRoutine::Normal},
        {{true, true, false}, false, true, false, FillRoutine::TransparentColour},
        {{false, false, false}, false, true, true, FillRoutine::Refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseFillRoutine(c.target, c.erase, c.transparentPart, c.selection), c.expected)
            << int(c.expected);
}

// A layer row as four planes plus a border plane, with one pixel per combination below.
struct PlaneRow {
    explicit PlaneRow(const std::vector<std::array<std::uint8_t, 4>> &pixels)
        : n(std::int32_t(pixels.size())) {
        for (int k = 0; k < 4; ++k)
            for (const auto &p : pixels)
                planes[k].push_back(p[k]);
        border.assign(pixels.size(), 200);
    }
    // Refreshes the pointers on each call. They point into this object, so it must outlive their
    // use and no plane may be resized meanwhile.
    std::uint8_t *const *rows() {
        for (int k = 0; k < 4; ++k)
            pointers[k] = planes[k].data();
        return pointers;
    }
    std::int32_t n;
    std::vector<std::uint8_t> planes[4];
    std::vector<std::uint8_t> border;
    std::uint8_t *pointers[4] = {};
};

// Twelve pixels, four alphas times three colour values. 0 and 255 reach the ends of the formulas,
// 1 and 100 their truncation; the colour planes differ so that swapped planes show up.
std::vector<std::array<std::uint8_t, 4>> samplePixels() {
    std::vector<std::array<std::uint8_t, 4>> out;
    for (std::uint8_t a : {0, 1, 100, 255})
        for (std::uint8_t c : {0, 90, 255})
            out.push_back({c, std::uint8_t(255 - c), 17, a});
    return out;
}

// Every routine against its formula, with and without a selection row; the border plane is
// reduced by the weight each pixel received.
TEST(AreaFill, RowRoutinesFollowTheirFormulasAndReduceTheBorder) {
    const std::uint32_t colour = 0xFF4080C0;
    const std::uint32_t cb = 0xC0, cg = 0x80, cr = 0x40;
    const std::uint32_t alpha = 200;
    for (FillRoutine routine :
         {FillRoutine::Normal, FillRoutine::AlphaOnly, FillRoutine::ColourOnly,
          FillRoutine::SingleColour, FillRoutine::Erase, FillRoutine::TransparentColour,
          FillRoutine::None}) {
        for (bool withSelection : {false, true}) {
            const auto pixels = samplePixels();
            PlaneRow row(pixels);
            std::vector<std::uint8_t> selection(pixels.size());
            for (std::size_t i = 0; i < selection.size(); ++i)
                selection[i] = std::uint8_t(i * 23);
            LayerAreaFill fill(routine, colour, alpha, nullptr);
            ASSERT_TRUE(fill.prepare(row.n));
            fill.fillRow(row.rows(), withSelection ? selection.data() : nullptr, row.border.data(),
                         5, 7, row.n);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const auto &p = pixels[i];
                // A selection value scales the fill alpha and truncates: 115 * 200 / 255 = 90.
                const std::uint32_t q = withSelection ? selection[i] * alpha / 255 : alpha;
                std::array<std::uint32_t, 4> e = {p[0], p[1], p[2], p[3]};
                std::uint32_t weight = q;
                switch (routine) {
                case FillRoutine::Normal: {
                    // Adds q to the part still uncovered: 100 with q 200 gives 300 - 78 = 222.
                    // This comes before the colours because normalColourWeight takes the new
                    // alpha.
                    e[3] = p[3] + q - p[3] * q / 255;
                    weight = normalColourWeight(q, e[3]);
                    e[0] = mix(p[0], cb, weight);
                    e[1] = mix(p[1], cg, weight);
                    e[2] = mix(p[2], cr, weight);
                    break;
                }
                case FillRoutine::AlphaOnly:
                    e[3] = p[3] + q - p[3] * q / 255;
                    break;
                case FillRoutine::ColourOnly:
                    e[0] = mix(p[0], cb, q);
                    e[1] = mix(p[1], cg, q);
                    e[2] = mix(p[2], cr, q);
                    break;
                case FillRoutine::SingleColour:
                    // The three factors add up to 65536, so the shift leaves a brightness of 0 to
                    // 255. Here 7612736 >> 16 is 116 and alpha moves towards 139; a darker colour
                    // gives a more opaque pixel.
                    e[3] = mix(p[3], 255 - ((19595 * cr + 38469 * cg + 7472 * cb) >> 16), q);
                    break;
                case FillRoutine::Erase:
                    e[3] = reduce(p[3], q);
                    break;
                case FillRoutine::TransparentColour:
                    // Only pixels with alpha 0 take the colour, whatever the selection or fill
                    // alpha, and they stay transparent. Weight 255 brings their border to 0.
                    weight = p[3] == 0 ? 255 : 0;
                    if (p[3] == 0)
                        e = {cb, cg, cr, 0};
                    break;
                default:
                    weight = 0;
                    break;
                }
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(row.planes[k][i], e[k])
                        << int(routine) << " sel " << withSelection << " px " << i << " k " << k;
                ASSERT_EQ(row.border[i], reduce(200, weight))
                    << int(routine) << " sel " << withSelection << " px " << i;
            }
        }
    }
}

// At alpha 255 the formulas leave no remainder: a fill replaces colour and alpha outright, an
// erase clears alpha and keeps the colour. Null selection and border rows are accepted.
TEST(AreaFill, FullOpacityFillAndEraseWithFullSelection) {
    FillParams params;
    params.opacity = 1000;
    {
        PlaneRow row(samplePixels());
        LayerAreaFill fill(FillRoutine::Normal, 0xFF123456, params.areaAlpha(), nullptr);
        ASSERT_TRUE(fill.prepare(row.n));
        fill.fillRow(row.rows(), nullptr, nullptr, 0, 0, row.n);
        for (std::int32_t i = 0; i < row.n; ++i) {
            EXPECT_EQ(row.planes[0][i], 0x56);
            EXPECT_EQ(row.planes[1][i], 0x34);
            EXPECT_EQ(row.planes[2][i], 0x12);
            EXPECT_EQ(row.planes[3][i], 255);
        }
    }
    {
        const auto pixels = samplePixels();
        PlaneRow row(pixels);
        std::vector<std::uint8_t> selection(pixels.size(), 255);
        LayerAreaFill fill(FillRoutine::Erase, 0, params.areaAlpha(), nullptr);
        ASSERT_TRUE(fill.prepare(row.n));
        fill.fillRow(row.rows(), selection.data(), nullptr, 0, 0, row.n);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(row.planes[3][i], 0);
            EXPECT_EQ(row.planes[0][i], pixels[i][0]);
        }
    }
}

TEST(AreaFill, AlphaFromOpacity) {
    // The rows follow opacity * 255 / 1000 truncated, not rounded: 500 gives 127.5, so 127. The
    // largest value must be limited to 255 and not wrap in the product.
    struct Case {
        std::uint32_t opacity, area, shape;
    } cases[] = {
        {1000, 255, 255}, {999, 254, 254}, {500, 127, 127}, {0, 0, 0}, {0xFFFFFFFF, 255, 255}};
    for (const Case &c : cases) {
        FillParams p;
        p.opacity = c.opacity;
        EXPECT_EQ(p.areaAlpha(), c.area) << c.opacity;
        EXPECT_EQ(p.shapeAlpha(), c.shape) << c.opacity;
    }
}

TEST(AreaFill, FillParamsReadTheHead) {
    // Indexes sit at bytes 0 and 2, flags at 4, colour at 6 and opacity at 14. A length of 22 is
    // accepted, 21 refused.
    std::uint8_t body[22] = {};
    putU16(body, 3);
    putU16(body + 2, 1);
    putU16(body + 4, 25);
    putU32(body + 6, 0xFF102030);
    putU32(body + 14, 640);
    FillParams p;
    ASSERT_TRUE(FillParams::read(body, sizeof body, p));
    EXPECT_EQ(p.layerIndex, 3);
    EXPECT_EQ(p.maskIndex, 1);
    EXPECT_EQ(p.flags,
              FillParams::kPlain | FillParams::kIgnoreSelection | FillParams::kTransparentPart);
    EXPECT_EQ(p.colour, 0xFF102030u);
    EXPECT_EQ(p.opacity, 640u);
    EXPECT_FALSE(FillParams::read(body, 21, p));
}

std::vector<std::uint8_t> coverageBody(std::uint8_t bpp, Box place) {
    std::vector<std::uint8_t> body(CoverageImageParams::kBodySize, 0);
    body[5] = bpp;
    putI32(body.data() + 6, place.x);
    putI32(body.data() + 10, place.y);
    putI32(body.data() + 14, place.w);
    putI32(body.data() + 18, place.h);
    body[28] = 99;
    body[38] = 3;
    return body;
}

TEST(AreaFill, CoverageImageIsCheckedBeforeItIsRead) {
    // A 4 x 3 image at 8 bits needs 12 extra bytes. The 32-bit row brings the 48 bytes it would
    // need, so its depth alone refuses it. 0x10000 x 0x10000 wraps to 0 in 32 bits and would then
    // seem to fit in no bytes.
    struct Case {
        const char *name;
        std::uint8_t bpp;
        Box place;
        std::size_t extra;
        bool ok;
    } cases[] = {
        {"valid", 8, {1, 2, 4, 3}, 12, true},
        {"extra longer than needed", 8, {1, 2, 4, 3}, 100, true},
        {"extra one byte short", 8, {1, 2, 4, 3}, 11, false},
        {"32 bits per pixel", 32, {1, 2, 4, 3}, 48, false},
        {"1 bit per pixel", 1, {1, 2, 4, 3}, 12, false},
        {"zero width", 8, {1, 2, 0, 3}, 12, false},
        {"negative height", 8, {1, 2, 4, -3}, 12, false},
        {"product overflows 32 bits", 8, {0, 0, 0x10000, 0x10000}, 0, false},
        {"too wide", 8, {0, 0, 40000, 1}, 40000, false},
    };
    for (const Case &c : cases) {
        const std::vector<std::uint8_t> body = coverageBody(c.bpp, c.place);
        EXPECT_EQ(CoverageImageParams::parse(body.data()).fits(c.extra), c.ok) << c.name;
    }
    const std::vector<std::uint8_t> body = coverageBody(8, {1, 2, 4, 3});
    const CoverageImageParams p = CoverageImageParams::parse(body.data());
    EXPECT_EQ(p.alpha, 99);
    EXPECT_EQ(p.mode, 3);
    std::vector<std::uint8_t> written(CoverageImageParams::kBodySize, 0);
    p.write(written.data());
    EXPECT_EQ(written, body);
}

TEST(AreaFill, CoverageImagePlacedLeftOfTheMaskIsCutOnTheLeft) {
    Channel mask;
    ASSERT_TRUE(mask.create(6, 4, true));
    mask.fillAll(0);
    DibRefBMPIF target(&mask);
    CoverageImageParams p;
    p.bitsPerPixel = 8;
    // Covers columns -2 to 1, of which 0 and 1 are visible. Source rows still advance by 4 bytes,
    // so row 1 shows 3 and 4 and row 2 starts with 7.
    p.place = {-2, 1, 4, 2};
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(placeCoverageImage(target, p, pixels));
    EXPECT_EQ(*mask.getPixelPtr(0, 1), 3);
    EXPECT_EQ(*mask.getPixelPtr(1, 1), 4);
    EXPECT_EQ(*mask.getPixelPtr(0, 2), 7);
    EXPECT_EQ(*mask.getPixelPtr(2, 1), 0);
    EXPECT_EQ(*mask.getPixelPtr(0, 0), 0);
    p.place = {10, 10, 4, 2};
    EXPECT_FALSE(placeCoverageImage(target, p, pixels));
}

} // namespace
} // namespace morvane
