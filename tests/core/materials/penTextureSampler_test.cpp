/*
 * Exercises the sampler that renders the active texture into a work image and serves rows of it to
 * pen dabs. The call order is prepare for the work size, setFromItem on the active texture,
 * rebuild, then readRow; an unchanged item is not rendered again. Random offsets are limited by
 * masks derived from the work size and the dab size.
 */
#include "core/materials/penTextureSampler.h"

#include "core/materials/materialFixtures.h"
#include "core/materials/textureMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

TEST(PenTextureSampler, DabMasksFollowTheFreeRange) {
    PenTextureSampler s(nullptr);
    ASSERT_TRUE(s.prepare(128, 100));
    s.setDabSize(60);
    // The free range is 128 - 60 = 68, and the largest power of two within it is 64, giving mask
    // 63. Vertically 100 - 60 = 40 gives 31.
    EXPECT_EQ(s.maskX(), 63);
    EXPECT_EQ(s.maskY(), 31);
    s.setDabSize(60);
    EXPECT_EQ(s.maskX(), 63);
    struct Case {
        std::int32_t dab, mask;
    };
    // With width 128, a dab of 124 leaves 4 free and mask 3. Below 4 the mask is 0, also when the
    // dab is larger than the work image.
    for (const Case c : {Case{0, 127}, Case{64, 63}, Case{96, 31}, Case{112, 15}, Case{120, 7},
                         Case{124, 3}, Case{125, 0}, Case{200, 0}}) {
        s.setDabSize(c.dab);
        EXPECT_EQ(s.maskX(), c.mask) << c.dab;
    }
}

TEST(PenTextureSampler, OffsetsComeFromTheGenerator) {
    PenTextureSampler s(nullptr);
    ASSERT_TRUE(s.prepare(256, 256));
    // The free range is 256 here, yet the mask stops at 127, as the expected offsets below show.
    s.setDabSize(0);
    // The generator starts at 0 and is advanced once by construction.
    std::uint32_t state = 1;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(s.randomizeOffset());
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The first step gives
        // 0x08088406, so the first x offset is 0x84 & 127 = 4. The order matters: x takes one step
        // and y the next.
        state = state * 134775813u + 1u;
        EXPECT_EQ(s.offsetX(), static_cast<std::int32_t>((state >> 8) & 127));
        state = state * 134775813u + 1u;
        EXPECT_EQ(s.offsetY(), static_cast<std::int32_t>((state >> 8) & 127));
    }
}

class SamplerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(active_.init());
        // Columns run from 10 to 150 in steps of 20, leaving room at both ends for the contrast
        // stretch.
        greyImage(img_, 8, 8, [](std::int32_t x, std::int32_t) {
            return static_cast<std::uint8_t>(10 + 20 * x);
        });
        ASSERT_TRUE(tex_.assignImage(img_, true));
    }
    Channel img_;
    TextureItem tex_;
    ActiveTexture active_;
};

TEST_F(SamplerTest, RendersOnlyWhenTheItemChanges) {
    PenTextureSampler s(&active_);
    ASSERT_TRUE(s.prepare(16, 8));
    EXPECT_FALSE(s.rebuild()); // nothing selected yet
    ASSERT_TRUE(active_.setFromItem(tex_));
    ASSERT_TRUE(s.rebuild());
    EXPECT_TRUE(s.isActive());
    EXPECT_EQ(s.renderCount(), 1);
    ASSERT_TRUE(s.rebuild());
    EXPECT_EQ(s.renderCount(), 1);
    // The work image holds ink density again (the drawn tile inverted back), and the span
    // 10..150 is stretched over the whole range.
    EXPECT_EQ(*s.workImage().getPixelPtr(0, 0), 0);
    EXPECT_EQ(*s.workImage().getPixelPtr(7, 0), 255);
    EXPECT_NE(s.serial(), 0u);

    // Rows for a dab reaching past the work image wrap around inside it.
    std::uint8_t row[40];
    // Row 9 wraps to 1 in the 16 by 8 work image. Column 14 + 2 wraps to 0, and 14 + 39 = 53 wraps
    // to 5.
    ASSERT_TRUE(s.readRow(14, 9, row, 40));
    EXPECT_EQ(row[0], *s.workImage().getPixelPtr(14, 1));
    EXPECT_EQ(row[2], *s.workImage().getPixelPtr(0, 1));
    EXPECT_EQ(row[39], *s.workImage().getPixelPtr(5, 1));

    tex_.offsetX = 3;
    ASSERT_TRUE(active_.setFromItem(tex_));
    EXPECT_FALSE(s.isCurrent());
    ASSERT_TRUE(s.rebuild());
    EXPECT_EQ(s.renderCount(), 2);
}

TEST_F(SamplerTest, StretchLeavesWideOrFlatImagesAlone) {
    PenTextureSampler s(&active_);
    ASSERT_TRUE(s.prepare(4, 1));
    // The accessor is const; the cast lets the test plant pixels without rendering.
    Channel &work = const_cast<Channel &>(s.workImage());
    work.fillAll(77);
    // A flat image has a span of zero, which could not be used as a divisor.
    EXPECT_FALSE(s.stretchContrast());
    const std::uint8_t wide[4] = {2, 100, 200, 251};
    std::memcpy(work.getPixelPtr(0, 0), wide, 4);
    EXPECT_FALSE(s.stretchContrast());
    EXPECT_EQ(*work.getPixelPtr(3, 0), 251);
    const std::uint8_t mid[4] = {10, 105, 150, 200};
    std::memcpy(work.getPixelPtr(0, 0), mid, 4);
    ASSERT_TRUE(s.stretchContrast());
    EXPECT_EQ(*work.getPixelPtr(0, 0), 0);
    // The span is 200 - 10 = 190, and integer division turns 127.5 into 127.
    EXPECT_EQ(*work.getPixelPtr(1, 0), 255 * 95 / 190);
    EXPECT_EQ(*work.getPixelPtr(3, 0), 255);
}

TEST_F(SamplerTest, DrawsTheToneAtTheFirstAttempt) {
    ToneItem tone;
    ToneParams p;
    p.shape = 1;
    p.dpi = 300.0f;
    p.lines = 30;
    p.density = 30.0f;
    ASSERT_TRUE(tone.setTone(p, nullptr, true));
    tone.zoom = 100;
    ASSERT_TRUE(active_.setFromItem(tone));
    PenTextureSampler s(&active_);
    ASSERT_TRUE(s.prepare(20, 20));
    ASSERT_TRUE(s.rebuild());
    std::int64_t ink = 0;
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 20; ++x)
            ink += *s.workImage().getPixelPtr(x, y);
    // One rebuild has to be enough to get ink into the work image; the exact dot pattern is not
    // checked.
    EXPECT_GT(ink, 0);
}

} // namespace
} // namespace morvane
