/*
 * Checks how masks grow and shrink by an elliptical element, in three layers that build on one
 * another. The column table that describes the element is pinned to literal values first. The
 * in-place dilate and erode on a bare 8-bit image are then compared with a slow reference that
 * reads that same table. Last, the mask list operation is driven through a fixture, which adds
 * names, rectangles in paper coordinates and refusals. The reference trusts the table, so a wrong
 * table shows up in the first test and not in the comparisons.
 */
#include "core/paper/masks/maskGrow.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace morvane {
namespace {

using test::Lcg;
using test::makeMask;
using test::maskAt;

// Entry i is the half height of column i - rx, so that column covers 2 * entry + 1 pixels. For
// radii 2, 2 this gives 3 + 3 + 5 + 3 + 3 = 17 pixels, the number the grow test further down
// counts.
TEST(EllipseHalfChords, MatchTheKnownElements) {
    struct Case {
        std::int32_t rx, ry;
        std::vector<std::int32_t> table;
    };
    const Case cases[] = {
        {1, 1, {0, 1, 0}},
        {2, 2, {1, 1, 2, 1, 1}},
        {3, 3, {1, 2, 2, 3, 2, 2, 1}},
        {4, 2, {0, 1, 1, 1, 2, 1, 1, 1, 0}},
        {2, 0, {0, 0, 0, 0, 0}},
        {0, 4, {4}},
    };
    for (const Case &c : cases) {
        // Filled with -1, which no expected table contains, so an entry left unwritten fails the
        // comparison.
        std::vector<std::int32_t> got(2 * static_cast<std::size_t>(c.rx) + 1, -1);
        ellipseHalfChords(got.data(), c.rx, c.ry);
        EXPECT_EQ(got, c.table) << c.rx << "," << c.ry;
    }
}

// The plain definition: the extreme over the element, pixels outside counting as 0.
std::vector<std::uint8_t> bruteForce(const std::vector<std::uint8_t> &in, std::int32_t w,
                                     std::int32_t h, std::int32_t rx, std::int32_t ry,
                                     bool dilate) {
    // Uses the production table on purpose: what is checked here is how the element is applied,
    // not its shape.
    std::vector<std::int32_t> chords(2 * static_cast<std::size_t>(rx) + 1);
    ellipseHalfChords(chords.data(), rx, ry);
    std::vector<std::uint8_t> out(in.size());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // The neutral start for each extreme: 0 cannot win a maximum and 255 cannot win a
            // minimum.
            std::uint8_t v = dilate ? 0 : 255;
            for (std::int32_t d = -rx; d <= rx; ++d)
                for (std::int32_t e = -chords[static_cast<std::size_t>(d + rx)];
                     e <= chords[static_cast<std::size_t>(d + rx)]; ++e) {
                    const std::int32_t sx = x + d, sy = y + e;
                    // A 0 from outside leaves a maximum alone but forces a minimum to 0. Erosion
                    // therefore eats in from the image border, while dilation does not notice it.
                    const std::uint8_t p = sx < 0 || sy < 0 || sx >= w || sy >= h
                                               ? 0
                                               : in[static_cast<std::size_t>(sy * w + sx)];
                    v = dilate ? std::max(v, p) : std::min(v, p);
                }
            out[static_cast<std::size_t>(y * w + x)] = v;
        }
    return out;
}

TEST(EllipseMorphology, EqualsTheDefinitionOnSmallImages) {
    // Includes elements that are flat in one direction, and several that are larger than the 1 x 1
    // image or taller than wide.
    const std::pair<std::int32_t, std::int32_t> radii[] = {{1, 0}, {1, 1}, {2, 2}, {3, 1},
                                                           {4, 2}, {0, 3}, {5, 5}, {2, 7}};
    const Size sizes[] = {{1, 1}, {13, 9}, {31, 17}, {8, 40}};
    Lcg g(77);
    for (const Size s : sizes)
        for (const auto &[rx, ry] : radii)
            for (bool dilate : {true, false}) {
                SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " r " << rx << "," << ry
                                                << (dilate ? " dilate" : " erode"));
                std::vector<std::uint8_t> in(static_cast<std::size_t>(s.w * s.h));
                // Sparse blobs and a solid band, so erosion has something to keep.
                for (std::int32_t y = 0; y < s.h; ++y)
                    for (std::int32_t x = 0; x < s.w; ++x) {
                        const std::uint32_t r = g.next() % 10;
                        // With a height of 9 the band is rows 3 to 5. Eight in ten of its pixels
                        // are 255; elsewhere seven in ten are 0. The remaining ones are random
                        // greys, so the extremes are tested on more than two levels.
                        in[static_cast<std::size_t>(y * s.w + x)] = y > s.h / 4 && y < s.h * 3 / 4
                                                                        ? (r < 8 ? 255 : g.byte())
                                                                        : (r < 7 ? 0 : g.byte());
                    }
                Channel image;
                ASSERT_TRUE(image.create(s.w, s.h, true));
                // The source is packed with s.w bytes per row. Copying row by row through
                // getPixelPtr needs no assumption about how the channel spaces its rows.
                for (std::int32_t y = 0; y < s.h; ++y)
                    std::copy_n(in.begin() + y * s.w, s.w, image.getPixelPtr(0, y));
                DibBMPIF adapter(&image, true);
                // Works in place on the channel behind the adapter. The untouched copy in the
                // vector is what the reference reads afterwards.
                ASSERT_TRUE(dilate ? dilateEllipse(adapter, rx, ry)
                                   : erodeEllipse(adapter, rx, ry));
                const auto expect = bruteForce(in, s.w, s.h, rx, ry, dilate);
                for (std::int32_t y = 0; y < s.h; ++y)
                    for (std::int32_t x = 0; x < s.w; ++x)
                        ASSERT_EQ(image.getPixelPtr(x, y)[0],
                                  expect[static_cast<std::size_t>(y * s.w + x)])
                            << x << "," << y;
            }
}

// Each refusal has a single cause: the colour image comes with valid radii, and the negative radii
// come with a usable grey image. Two zero radii count as success, unlike in the mask list's
// growShrink, which refuses them.
TEST(EllipseMorphology, RefusesWhatItCannotWorkOn) {
    Dib32 colour;
    ASSERT_TRUE(colour.create(4, 4, true));
    DibBMPIF wide(&colour, true);
    EXPECT_FALSE(dilateEllipse(wide, 1, 1));
    Channel grey;
    ASSERT_TRUE(grey.create(4, 4, true));
    DibBMPIF adapter(&grey, true);
    EXPECT_FALSE(dilateEllipse(adapter, -1, 1));
    EXPECT_FALSE(erodeEllipse(adapter, 1, -1));
    EXPECT_TRUE(dilateEllipse(adapter, 0, 0)); // nothing to do
}

// Mask 0 is the selection and starts without an image; a test gives it pixels through setSelection
// before it expects a result.
class GrowShrink : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({40, 30});
        list.createSelectionMask();
    }
    // The ASSERT inside leaves this helper only, so a failed replacement is recorded but the
    // calling test runs on.
    void setSelection(const Box &rect, const test::PixelFn &fn) {
        ASSERT_TRUE(list.replaceAt(0, makeMask(list, rect, fn), nullptr));
    }
    // Walks the mask's own rectangle in paper coordinates, so pixels grown to negative positions
    // are counted as well.
    std::int32_t count255(const Mask &m) {
        std::int32_t n = 0;
        const Box r = m.rect();
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x)
                n += maskAt(m, x, y) == 255;
        return n;
    }
    MaskList list;
};

TEST_F(GrowShrink, GrowingASinglePixelGivesTheElement) {
    setSelection({0, 0, 40, 30}, [](auto x, auto y) { return x == 20 && y == 15 ? 255 : 0; });
    // The result is a separate mask and the list keeps the single pixel. That is why the second
    // call yields the plain 2, 2 element and not one grown from the plus.
    auto plus = list.growShrink(0, 1, 1, true);
    ASSERT_TRUE(plus);
    EXPECT_EQ(count255(*plus), 5);
    EXPECT_EQ(maskAt(*plus, 20, 14), 255);
    // The diagonal neighbour stays clear because the outer columns of the 1, 1 element have half
    // height 0: 1 + 3 + 1 = 5 pixels.
    EXPECT_EQ(maskAt(*plus, 21, 14), 0);
    auto blob = list.growShrink(0, 2, 2, true);
    ASSERT_TRUE(blob);
    EXPECT_EQ(count255(*blob), 17);
    EXPECT_EQ(blob->name(), "選択範囲");
}

// Growing takes the maximum of the grey levels. The 128 beside a 255 is raised to 255, while the
// lone 128 spreads as 128 and is not turned into full coverage.
TEST_F(GrowShrink, GreyLevelsStayGrey) {
    setSelection({0, 0, 40, 30}, [](auto x, auto y) -> std::uint8_t {
        if (y == 10 && x == 10)
            return 128;
        if (y == 10 && x == 11)
            return 255;
        return y == 20 && x == 30 ? 128 : 0;
    });
    auto grown = list.growShrink(0, 1, 1, true);
    ASSERT_TRUE(grown);
    EXPECT_EQ(maskAt(*grown, 10, 10), 255);
    EXPECT_EQ(maskAt(*grown, 30, 21), 128);
}

TEST_F(GrowShrink, ShrinkingClearsTheBorderOfAFullMask) {
    setSelection({0, 0, 40, 30}, [](auto, auto) { return 255; });
    auto shrunk = list.growShrink(0, 3, 3, false);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->rect(), (Box{0, 0, 40, 30}));
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x) {
            // Pixels outside the mask count as 0, and the element reaches 3 along both axes, so x
            // = 2 already touches x = -1. What is left is 34 x 24 pixels, with square corners
            // despite the round element.
            const bool inside = x >= 3 && x < 37 && y >= 3 && y < 27;
            ASSERT_EQ(maskAt(*shrunk, x, y), inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(GrowShrink, ShrinkingANarrowAreaAwayKeepsTheName) {
    // The strip is 5 pixels wide and the element 7, so it fits nowhere. The call still returns a
    // mask, just one without content.
    setSelection({0, 0, 40, 30},
                 [](auto x, auto y) { return x >= 5 && x < 10 && y < 20 ? 255 : 0; });
    auto gone = list.growShrink(0, 3, 3, false);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->name(), "選択範囲");
    Box content;
    EXPECT_FALSE(gone->contentBounds(content));
}

TEST_F(GrowShrink, GrowingPastTheEdgeEnlargesTheRectangleAndMatchesTheDefinition) {
    Lcg g(5);
    std::vector<std::uint8_t> seeds(40 * 30);
    for (auto &v : seeds)
        v = g.next() % 29 == 0 ? g.byte() : 0;
    // Makes the growth reach exactly 4 to the left and 2 up, so the two origin checks below do not
    // depend on the random seeds.
    seeds[0] = 255; // touches the top-left corner
    setSelection({0, 0, 40, 30}, [&](auto x, auto y) { return seeds[y * 40 + x]; });
    auto grown = list.growShrink(0, 4, 2, true);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->rect().x, -4);
    EXPECT_EQ(grown->rect().y, -2);
    const Box r = grown->rect();
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(r.w * r.h));
    // Moves the seeds into the grown rectangle's own coordinates: paper (0, 0) becomes column 4,
    // row 2. The reference then has room for the growth that leaves the paper.
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            padded[static_cast<std::size_t>((y - r.y) * r.w + (x - r.x))] = seeds[y * 40 + x];
    const auto expect = bruteForce(padded, r.w, r.h, 4, 2, true);
    for (std::int32_t y = 0; y < r.h; ++y)
        for (std::int32_t x = 0; x < r.w; ++x)
            ASSERT_EQ(maskAt(*grown, r.x + x, r.y + y),
                      expect[static_cast<std::size_t>(y * r.w + x)])
                << x << "," << y;
}

TEST_F(GrowShrink, RefusesBadRadiiAndEmptyMasks) {
    EXPECT_FALSE(list.growShrink(0, 1, 1, true)); // the selection has no image
    setSelection({0, 0, 40, 30}, [](auto, auto) { return 0; });
    EXPECT_FALSE(list.growShrink(0, 1, 1, true)); // no content
    // From here on the mask has content, so each refusal below comes from the radii or the index.
    setSelection({0, 0, 40, 30}, [](auto x, auto) { return x < 20 ? 255 : 0; });
    EXPECT_FALSE(list.growShrink(0, 0, 0, true));
    // One zero radius does not settle the matter by itself: this shrink is refused, while the grow
    // by (kMaxRadius, 0) below succeeds.
    EXPECT_FALSE(list.growShrink(0, 0, 3, false));
    EXPECT_FALSE(list.growShrink(0, 1, -1, true));
    EXPECT_FALSE(list.growShrink(0, MaskList::kMaxRadius + 1, 1, true));
    EXPECT_FALSE(list.growShrink(0, 1, MaskList::kMaxRadius + 1, false));
    EXPECT_FALSE(list.growShrink(3, 1, 1, true));
    // Beyond the dialog's 50: the content reaches the whole radius out.
    auto wide = list.growShrink(0, MaskList::kMaxRadius, 0, true);
    ASSERT_NE(wide, nullptr);
    // The rectangle follows the content and not the old 40-wide mask: columns 0 to 19 plus the
    // radius on both sides. The rows stay as they were because the vertical radius is 0.
    EXPECT_EQ(wide->rect(), (Box{-MaskList::kMaxRadius, 0, 20 + 2 * MaskList::kMaxRadius, 30}));
    EXPECT_EQ(maskAt(*wide, -MaskList::kMaxRadius, 5), 255);
    EXPECT_EQ(maskAt(*wide, 19 + MaskList::kMaxRadius, 29), 255);
}

} // namespace
} // namespace morvane
