/*
 * Reads the coverage of the current mask, a paper texture or both, as rows and as single values,
 * and checks what comes back inside the mask, beside it and outside the paper. The source is
 * attached to a paper and a mask list, then goes through a fixed order: bind the current mask,
 * prepare the rows, choose the callbacks. Tests change the mask or the texture between such rounds
 * and look at the state, the cached rows and the values read.
 */
#include "core/paper/maskRowSource.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/paperLimits.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "core/paper/paperImageAdapters.h"
#include "support/maskFixture.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace morvane {
namespace {

using test::makeMask;

// A texture that reads one grey level everywhere.
class FlatTexture : public MaskTexture {
public:
    bool isActive() const override { return active; }
    void readRowA8(std::int32_t, std::int32_t, std::uint8_t *row, std::int32_t n) override {
        std::memset(row, level, static_cast<std::size_t>(n));
        ++reads;
    }
    bool active = true;
    std::uint8_t level = 128;
    int reads = 0;
};

class MaskRowSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({100, 100}, 72));
        masks.createSelectionMask();
        source.attach(&paper, &masks);
    }
    // The mask is just 10 x 10 in the corner of a 100 x 100 paper. Replacing it does not touch the
    // source; a test has to bind again before it reads.
    void selectCorner(std::uint8_t value) {
        masks.replaceAt(0, makeMask(masks, {0, 0, 10, 10}, [=](auto, auto) { return value; }),
                        nullptr);
    }
    // The result tells just whether a mask was bound. With a texture alone it is false although
    // the source is ready, so the callbacks are chosen by ready() and not by the result.
    bool bind(bool force = true) {
        const bool bound = source.bindCurrentMask(force);
        source.prepareRows(force);
        if (source.ready())
            source.selectCallbacks();
        return bound;
    }
    PaperLimits limits;
    Paper paper{&limits};
    MaskList masks{[this] { return paper.size(); }};
    // Keeps pointers to paper and masks, so it is declared after both and destroyed before them.
    MaskRowSource source;
};

TEST_F(MaskRowSourceTest, WithoutMaskImageValuesPass) {
    EXPECT_FALSE(bind());
    EXPECT_FALSE(source.ready());
    EXPECT_EQ(source.rowCallback(), &MaskRowSource::maskRow);
    EXPECT_EQ(source.valueCallback(), &MaskRowSource::passValue);
    EXPECT_EQ(source.value({5, 5}, 200), 200u);
    std::uint8_t row[4] = {9, 9, 9, 9};
    EXPECT_EQ(source.multiplyRow({0, 0}, 4, row), row);
    EXPECT_EQ(row[0], 9);
}

TEST_F(MaskRowSourceTest, CoverageIsZeroBesideTheMaskAndNoneOutsideTheArea) {
    selectCorner(128);
    ASSERT_TRUE(bind());
    EXPECT_EQ(source.state(), MaskRowSource::kMask);
    EXPECT_EQ(source.area(), (Box{0, 0, 100, 100}));
    ASSERT_NE(source.row({50, 5}), nullptr);
    EXPECT_EQ(*source.row({50, 5}), 0);
    EXPECT_EQ(*source.row({5, 5}), 128);
    EXPECT_EQ(source.row({150, 5}), nullptr);
    EXPECT_EQ(source.value({5, 5}, 255), 128u);
    EXPECT_EQ(source.value({150, 5}, 255), 0u);
    selectCorner(255);
    ASSERT_TRUE(bind());
    EXPECT_EQ(source.value({5, 5}, 200), 200u);
    std::uint8_t row[12] = {};
    std::memset(row, 200, sizeof row);
    // The row covers x 4..15. Indices 0..5 are x 4..9 inside the mask and keep 200 * 255 / 255;
    // index 6 is x 10 and drops to 0.
    ASSERT_EQ(source.multiplyRow({4, 3}, 12, row), row);
    EXPECT_EQ(row[5], 200);
    EXPECT_EQ(row[6], 0);
    // A row that reaches out of the area is cleared there and multiplied inside; one wholly
    // outside gives no row.
    std::memset(row, 200, sizeof row);
    ASSERT_EQ(source.multiplyRow({-1, 3}, 12, row), row);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 200);
    EXPECT_EQ(row[11], 0);
    std::memset(row, 200, sizeof row);
    // Index 6 is x 0, the first pixel inside both area and mask.
    ASSERT_EQ(source.multiplyRow({-6, 3}, 12, row), row);
    EXPECT_EQ(row[5], 0);
    EXPECT_EQ(row[6], 200);
    std::memset(row, 200, sizeof row);
    // x 94..99 are in the area but beside the mask, x 100..105 are outside the area. The row still
    // touches the area, so it comes back cleared and not as null.
    ASSERT_EQ(source.multiplyRow({94, 3}, 12, row), row);
    EXPECT_EQ(std::count(row, row + 12, 0), 12);
    EXPECT_EQ(source.multiplyRow({150, 3}, 12, row), nullptr);
    EXPECT_EQ(source.multiplyRow({5, 150}, 12, row), nullptr);
}

TEST_F(MaskRowSourceTest, CacheCapacityFollowsBrushAndRows) {
    // The expected values equal the largest of half the first argument, twice the second and 200:
    // 1000 from 2 * 500, 2500 from 5000 / 2, and 200 where the others give 5 and 100.
    EXPECT_EQ(MaskRowSource::cacheCapacity(300, 500), 1000);
    EXPECT_EQ(MaskRowSource::cacheCapacity(5000, 1000), 2500);
    EXPECT_EQ(MaskRowSource::cacheCapacity(10, 50), 200);
}

TEST_F(MaskRowSourceTest, RebindingWithoutChangeKeepsTheRows) {
    selectCorner(255);
    ASSERT_TRUE(bind());
    source.row({1, 1});
    source.row({1, 2});
    EXPECT_EQ(source.cache().cachedCount(), 2);
    EXPECT_TRUE(source.bindCurrentMask(false));
    EXPECT_TRUE(source.bindCurrentMask(false));
    EXPECT_EQ(source.cache().cachedCount(), 2);
    // A new mask in place is seen at the next bind.
    selectCorner(7);
    // An unforced bind notices that the mask object was exchanged and drops both cached rows;
    // otherwise the next read would still give 255.
    EXPECT_TRUE(source.bindCurrentMask(false));
    EXPECT_EQ(source.cache().cachedCount(), 0);
    EXPECT_EQ(*source.row({1, 1}), 7);
}

TEST_F(MaskRowSourceTest, TextureCombinesWithTheMaskAndLeavesCleanly) {
    FlatTexture texture;
    source.setTexture(&texture);
    ASSERT_FALSE(bind()); // no mask: the texture alone
    EXPECT_EQ(source.state(), MaskRowSource::kTexture);
    EXPECT_EQ(source.rowCallback(), &MaskRowSource::textureRow);
    EXPECT_EQ(*source.row({50, 50}), 128);

    selectCorner(255);
    ASSERT_TRUE(bind());
    EXPECT_EQ(source.state(), MaskRowSource::kMaskAndTexture);
    EXPECT_EQ(*source.row({5, 5}), 128);
    EXPECT_EQ(*source.row({50, 5}), 0);
    source.setMaskEnabled(false);
    // Switching the mask off or on shows in the row callback once the callbacks are chosen again.
    source.selectCallbacks();
    EXPECT_EQ(source.rowCallback(), &MaskRowSource::textureRow);
    source.setMaskEnabled(true);

    texture.active = false;
    // An unforced prepare has to see that the texture went inactive. The cached rows hold mask
    // times texture, 128 at (5, 5), so they must go before the mask alone can give 255.
    source.prepareRows(false);
    source.selectCallbacks();
    EXPECT_EQ(source.state(), MaskRowSource::kMask);
    EXPECT_EQ(source.cache().cachedCount(), 0);
    EXPECT_EQ(*source.row({5, 5}), 255);
    EXPECT_EQ(*source.row({99, 99}), 0);
}

TEST_F(MaskRowSourceTest, ThePapersOwnTextureTurnsOnOnceChosen) {
    // The paper starts with its default texture and tone, neither chosen: inactive. The ramp
    // repeats every 16 x 8 pixels.
    EXPECT_EQ(paper.texture().ownList().count(), 2);
    source.setTexture(&paper.maskTexture());
    bind();
    EXPECT_EQ(source.state(), MaskRowSource::kNothing);

    ASSERT_TRUE(paper.texture().setFromItem(*test::rampTexture()));
    EXPECT_TRUE(paper.maskTexture().isActive());
    selectCorner(255);
    ASSERT_TRUE(bind());
    EXPECT_EQ(source.state(), MaskRowSource::kMaskAndTexture);
    // The mask of 255 lets the texture through unchanged: (5, 3) gives 85 + 6 = 91, and (9, 9)
    // gives 153 + 2 = 155 because row 9 repeats row 1.
    for (const Point p : {Point{0, 0}, Point{5, 3}, Point{9, 9}})
        EXPECT_EQ(*source.row(p), p.x * 17 + (p.y % 8) * 2) << p.x << "," << p.y;
    EXPECT_EQ(*source.row({20, 3}), 0) << "beside the mask";
}

TEST_F(MaskRowSourceTest, TextureSuspensionRebindsAndRestores) {
    FlatTexture texture;
    source.setTexture(&texture);
    selectCorner(255);
    bind();
    {
        // Detaches the texture for this scope and puts it back at the end. Both steps rebind by
        // themselves, so the test reads rows without calling bind.
        MaskTextureSuspend suspend(source);
        EXPECT_EQ(source.texture(), nullptr);
        EXPECT_EQ(source.state(), MaskRowSource::kMask);
        EXPECT_EQ(*source.row({5, 5}), 255);
    }
    EXPECT_EQ(source.texture(), &texture);
    EXPECT_EQ(source.state(), MaskRowSource::kMaskAndTexture);
    EXPECT_EQ(*source.row({5, 5}), 128);
}

TEST_F(MaskRowSourceTest, ApplyToImageRestrictsAFilledImage) {
    selectCorner(255);
    ASSERT_TRUE(bind());
    Channel image;
    ASSERT_TRUE(image.create(20, 20, true));
    image.fillAll(100);
    DibBMPIF adapter(&image, true);
    // Goes in larger than the image and comes back clipped to it, as the area that was worked on.
    Box rect{-5, -5, 30, 30};
    ASSERT_TRUE(source.applyToImage(adapter, rect));
    EXPECT_EQ(rect, (Box{0, 0, 20, 20}));
    EXPECT_EQ(image.getPixelPtr(9, 9)[0], 100);
    EXPECT_EQ(image.getPixelPtr(10, 9)[0], 0);
}

TEST_F(MaskRowSourceTest, AdapterReadsStopAtTheAreaEdge) {
    selectCorner(255);
    ASSERT_TRUE(bind());
    MaskRowSourceBMPIF adapter(&source);
    EXPECT_TRUE(adapter.isValid());
    EXPECT_EQ(adapter.getRect(), (Box{0, 0, 100, 100}));
    std::uint8_t out[10] = {};
    // Of ten pixels asked for from x 97, just 97, 98 and 99 exist. In the next call the last
    // argument, 4, caps the read instead.
    EXPECT_EQ(adapter.readRow(97, 3, 10, out, 10), 3);
    EXPECT_EQ(adapter.readRow(0, 3, 10, out, 4), 4);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(adapter.readRow(0, 300, 10, out, 10), 0);

    std::uint8_t pixels[5 * 4] = {};
    PaperRowAccessor packed(5, 4, pixels, 96);
    // Rows are packed without padding: 3 * 5 + 2 = 17.
    EXPECT_EQ(packed.pixelAt(2, 3) - pixels, 17);
    EXPECT_EQ(packed.getDpi(), 96);
}

} // namespace
} // namespace morvane
