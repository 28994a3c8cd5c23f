/*
 * Combines masks with each other and with images, and moves mask content, checking the results
 * pixel by pixel. Masks are filled from functions of position, so the test can work out any
 * expected value again from the original masks. combineMasks and setFromImage return a new mask
 * and leave the list as it was, while applyMaskTo puts the result into the list and hands back the
 * former mask. The rectangle of a result matters as much as its pixels and is checked in each
 * group.
 */
#include "core/paper/masks/maskCombine.h"
#include "core/paper/paperImageAdapters.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane {
namespace {

using test::Lcg;
using test::makeMask;
using test::maskAt;

// d is the destination, s the source. With d 200 and s 90, adding gives 200, subtracting 110 and
// intersecting 70 (70.6 cut off). Subtracting stops at 0 instead of wrapping round.
std::uint8_t combineRef(std::int32_t op, std::uint8_t d, std::uint8_t s) {
    switch (op) {
    case kMaskAdd:
        return std::max(d, s);
    case kMaskSubtract:
        return s >= d ? 0 : static_cast<std::uint8_t>(d - s);
    case kMaskIntersect:
        return static_cast<std::uint8_t>(d * s / 255);
    default:
        return 0;
    }
}

// Deterministic, position-dependent pixels with many 0 and 255 values among the greys.
std::uint8_t pattern(std::uint32_t seed, std::int32_t x, std::int32_t y) {
    // The generator is seeded anew from the position, so a pixel's value does not depend on the
    // order in which pixels are asked for. Two of the six outcomes of v force 0 and 255, the
    // values where the modes change their behaviour.
    Lcg g(seed ^ static_cast<std::uint32_t>(x * 7919 + y * 104729));
    const std::uint32_t v = g.next() % 6;
    return v == 0 ? 0 : v == 1 ? 255 : g.byte();
}

struct CombineCase {
    const char *name;
    Box dst;
    Box src;
};

class MaskCombineTable : public ::testing::TestWithParam<CombineCase> {};

TEST_P(MaskCombineTable, MasksMatchPerPixelReferenceForEveryMode) {
    const CombineCase &c = GetParam();
    for (std::int32_t op : {kMaskAdd, kMaskSubtract, kMaskIntersect}) {
        SCOPED_TRACE(op);
        MaskList list;
        list.setPaperSize({96, 80});
        ASSERT_EQ(list.createSelectionMask(), 0);
        auto dst = makeMask(list, c.dst, [](auto x, auto y) { return pattern(1, x, y); });
        auto src = makeMask(list, c.src, [](auto x, auto y) { return pattern(2, x, y); });
        ASSERT_TRUE(dst && src);
        ASSERT_TRUE(list.replaceAt(0, std::move(dst), nullptr));
        ASSERT_EQ(list.insertAt(1, std::move(src)), 1);

        auto result = list.combineMasks(1, 0, op);
        ASSERT_TRUE(result);
        // The result covers both rectangles even when they lie apart or off the paper:
        // OverhangsTopLeft gives {-20, -9, 116, 89}.
        const Box expectRect = unionOfBoxes(c.dst, c.src);
        EXPECT_EQ(result->rect(), expectRect);
        const Mask &d = *list.at(0), &s = *list.at(1);
        for (std::int32_t y = expectRect.y; y < expectRect.y + expectRect.h; ++y)
            for (std::int32_t x = expectRect.x; x < expectRect.x + expectRect.w; ++x) {
                // Beside the source rectangle the destination stays as it is, in an intersection
                // too. The combination of a mask with an image below differs: there an
                // intersection is limited to the image's rectangle.
                const bool inSrc =
                    x >= c.src.x && x < c.src.x + c.src.w && y >= c.src.y && y < c.src.y + c.src.h;
                const std::uint8_t dv = maskAt(d, x, y);
                const std::uint8_t expect = inSrc ? combineRef(op, dv, maskAt(s, x, y)) : dv;
                ASSERT_EQ(maskAt(*result, x, y), expect) << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, MaskCombineTable,
    ::testing::Values(CombineCase{"Inside", {0, 0, 96, 80}, {10, 12, 30, 20}},
                      CombineCase{"SameRect", {0, 0, 96, 80}, {0, 0, 96, 80}},
                      CombineCase{"OverhangsTopLeft", {0, 0, 96, 80}, {-20, -9, 50, 40}},
                      CombineCase{"OverhangsBottomRight", {0, 0, 96, 80}, {70, 66, 70, 30}},
                      CombineCase{"Disjoint", {0, 0, 40, 40}, {60, 50, 20, 20}},
                      CombineCase{"DstOffPaper", {-70, -3, 140, 90}, {5, 5, 64, 64}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MaskCombine, ImageCombinationKeepsTheSelectionBeyondTheImage) {
    // The existing mask is the source, the new image the destination. Adding and subtracting
    // keep every pixel of the existing mask that the image does not cover; an intersection
    // is empty there.
    const Box rect{8, 6, 40, 30};
    const Box existingRect{0, 0, 30, 48};
    // The buffer begins at (0, 0) and not at the corner of rect, so image and paper positions
    // agree. It is 48 wide and 36 high, up to the far corner of rect.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.x + rect.w) * (rect.y + rect.h));
    const std::int32_t stride = rect.x + rect.w;
    for (std::int32_t y = 0; y < rect.y + rect.h; ++y)
        for (std::int32_t x = 0; x < stride; ++x)
            pixels[static_cast<std::size_t>(y * stride + x)] = pattern(3, x, y);
    PaperRowAccessor image(stride, rect.y + rect.h, pixels.data());
    for (std::int32_t op : {kMaskAdd, kMaskSubtract, kMaskIntersect}) {
        SCOPED_TRACE(op);
        MaskList list;
        list.setPaperSize({64, 48});
        list.createSelectionMask();
        auto existing =
            makeMask(list, existingRect, [](auto x, auto y) { return pattern(4, x, y); });
        list.replaceAt(0, std::move(existing), nullptr);
        auto result = list.setFromImage(0, op, image, rect);
        ASSERT_TRUE(result);
        // Joined, the two rectangles give {0, 0, 48, 48}; an intersection has nothing to keep
        // beyond rect.
        const Box area = op == kMaskIntersect ? rect : unionOfBoxes(rect, existingRect);
        EXPECT_EQ(result->rect(), area);
        for (std::int32_t y = area.y; y < area.y + area.h; ++y)
            for (std::int32_t x = area.x; x < area.x + area.w; ++x) {
                const bool inImage =
                    x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
                const std::uint8_t n =
                    inImage ? pixels[static_cast<std::size_t>(y * stride + x)] : 0;
                const std::uint8_t e = maskAt(*list.at(0), x, y);
                // Subtracting takes the image away from the existing mask, so e stands first. For
                // the other two modes the order makes no difference.
                const std::uint8_t expect =
                    op == kMaskSubtract ? combineRef(op, e, n) : combineRef(op, n, e);
                ASSERT_EQ(maskAt(*result, x, y), expect) << x << "," << y;
            }
    }
}

TEST(MaskCombine, RefusesWhatItCannotRead) {
    MaskList list;
    list.setPaperSize({32, 32});
    list.createSelectionMask(); // empty selection
    std::vector<std::uint8_t> pixels(32 * 32, 200);
    PaperRowAccessor image(32, 32, pixels.data());
    const Box rect{0, 0, 32, 32};
    for (std::int32_t op : {kMaskAdd, kMaskSubtract, kMaskIntersect})
        EXPECT_FALSE(list.setFromImage(0, op, image, rect)) << op;
    EXPECT_FALSE(list.setFromImage(0, 7, image, rect));
    EXPECT_FALSE(list.setFromImage(5, kMaskReplace, image, rect));
    // The same row 5 that was just refused for replacing is accepted here, since a new mask needs
    // no existing one.
    auto fresh = list.setFromImage(5, kMaskNew, image, rect);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(maskAt(*fresh, 31, 31), 200);

    list.insertAt(1, makeMask(list, {0, 0, 32, 32}, [](auto, auto) { return 90; }));
    EXPECT_FALSE(list.applyMaskTo(1, 1, kMaskSubtract, nullptr)); // a mask from itself
    EXPECT_FALSE(list.combineMasks(1, 0, kMaskIntersect));        // into the empty selection
    EXPECT_FALSE(list.combineMasks(1, 0, kMaskSubtract));
    // The refused calls have not given the selection an image.
    EXPECT_FALSE(list.at(0)->hasImage());
    EXPECT_FALSE(list.combineMasks(1, 0, kMaskReplace));
}

TEST(MaskCombine, AddingToAnEmptySelectionCopiesTheMaskUnderTheSelectionsName) {
    MaskList list;
    list.setPaperSize({32, 32});
    list.createSelectionMask();
    // x runs from 4 to 13, so the values stay at 130 or less and fit a byte; x 9 gives the 90
    // checked below.
    auto stored = makeMask(list, {4, 4, 10, 10}, [](auto x, auto) { return x * 10; });
    stored->setName("マスク 1");
    list.insertAt(1, std::move(stored));
    std::unique_ptr<Mask> old;
    ASSERT_TRUE(list.applyMaskTo(1, 0, kMaskAdd, &old));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->hasImage());
    // The pixels come from the stored mask, but the row goes on under its own name.
    EXPECT_EQ(list.at(0)->name(), "選択範囲");
    EXPECT_EQ(list.at(0)->rect(), (Box{4, 4, 10, 10}));
    EXPECT_EQ(maskAt(*list.at(0), 9, 5), 90);
}

struct MoveCase {
    const char *name;
    Point offset;
};

class MaskCopyOf : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MaskCopyOf, MovesTheContentAndCoversThePaper) {
    const Point d = GetParam().offset;
    MaskList list;
    list.setPaperSize({50, 40});
    const Box content{10, 8, 12, 9};
    auto src = makeMask(list, {0, 0, 50, 40}, [&](auto x, auto y) -> std::uint8_t {
        // Values run from 19 to 38, so content never looks like the zero around it, and a shift
        // wrong by one column or row changes what is read.
        return x >= content.x && x < content.x + content.w && y >= content.y &&
                       y < content.y + content.h
                   ? static_cast<std::uint8_t>(1 + x + y)
                   : 0;
    });
    src->setName("選択範囲");
    auto moved = Mask::copyOf(list, d, *src);
    ASSERT_TRUE(moved);
    const Box shifted{content.x + d.x, content.y + d.y, content.w, content.h};
    // The canvas has to hold the content at its old and its new place as well as the paper. A move
    // by (-30, -20) puts the content at {-20, -12, 12, 9} and gives {-20, -12, 70, 52}.
    EXPECT_EQ(moved->rect(), unionOfBoxes(unionOfBoxes(content, shifted), Box{0, 0, 50, 40}));
    EXPECT_EQ(moved->name(), "選択範囲");
    const Box r = moved->rect();
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        for (std::int32_t x = r.x; x < r.x + r.w; ++x)
            ASSERT_EQ(maskAt(*moved, x, y), maskAt(*src, x - d.x, y - d.y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Offsets, MaskCopyOf,
                         ::testing::Values(MoveCase{"None", {0, 0}}, MoveCase{"Right", {5, 0}},
                                           MoveCase{"UpLeftOffPaper", {-30, -20}},
                                           MoveCase{"FarDownRight", {100, 70}},
                                           MoveCase{"OddBlockShift", {63, -65}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MaskCopyOfEmpty, AllZeroMaskUsesItsRectangleAsContent) {
    MaskList list;
    list.setPaperSize({20, 20});
    auto src = makeMask(list, {-5, 0, 30, 20}, [](auto, auto) { return 0; });
    auto moved = Mask::copyOf(list, {3, 0}, *src);
    ASSERT_TRUE(moved);
    // With no nonzero pixel to bound the content, the whole rectangle stands for it. It spans
    // -5..24, moved by 3 it spans -2..27, together -5..27, which is 33 wide.
    EXPECT_EQ(moved->rect(), (Box{-5, 0, 33, 20}));
}

} // namespace
} // namespace morvane
