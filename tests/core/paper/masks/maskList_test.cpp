/*
 * Exercises the mask list as a container and the masks in it: placement, numbering, moving,
 * copying, replacing, cropping, and the info, thumbnail and preview a mask provides. The fixture
 * starts with the selection at index 0, which has no image, so it also serves as the case that
 * image operations must refuse. Expected indices follow from the calls before them, so the order
 * of steps within a test matters. Pixel checks use paper coordinates, whatever rectangle a mask
 * covers.
 */
#include "core/paper/masks/maskList.h"

#include "core/paper/layers/layerCache.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

// Reads the names in list order, so one comparison checks both the order and the naming.
std::vector<std::string> names(const MaskList &list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.count(); ++i)
        out.push_back(list.at(i)->name());
    return out;
}

class MaskListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({64, 48});
        ASSERT_EQ(list.createSelectionMask(), 0);
    }
    MaskList list;
};

TEST_F(MaskListTest, AddingPlacesAndNamesMasks) {
    EXPECT_EQ(names(list), (std::vector<std::string>{"選択範囲"}));
    const Box rect{0, 0, 64, 48};
    // The first argument is the index to insert after; -1 and 5 lie outside the list and put the
    // mask at the end. Inserting after 0 pushes "マスク 1" from index 1 to 2, hence the order 2, 1, 3
    // below.
    EXPECT_EQ(list.addMask(-1, &rect), 1);
    EXPECT_EQ(list.addMask(0, nullptr), 1);
    EXPECT_EQ(list.addMask(5, nullptr), 3);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"選択範囲", "マスク 2", "マスク 1", "マスク 3"}));
    for (std::int32_t i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.at(i)->index(), i);
    // Index 2 is the mask that was added with a rectangle. The rectangle is what gives it an
    // image, and its pixels start at 0.
    EXPECT_TRUE(list.at(2)->hasImage());
    EXPECT_EQ(maskAt(*list.at(2), 10, 10), 0);
    // Removing a mask never gives its number back.
    ASSERT_TRUE(list.detachAt(3, nullptr));
    EXPECT_EQ(list.addMask(5, nullptr), 3);
    EXPECT_EQ(list.at(3)->name(), "マスク 4");

    MaskList empty;
    EXPECT_EQ(empty.addMask(7, nullptr), 0);
}

TEST_F(MaskListTest, MovingAMaskShiftsTheOthersAndKeepsTheOutlineWithItsMask) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.addMask(i, nullptr), i + 1);
    // The replacement brings its own name, so "マスク 2" disappears and two entries read "選択範囲". The
    // hasImage checks below tell them apart.
    list.replaceAt(2, makeMask(list, {0, 0, 64, 48}, [](auto x, auto) { return x < 9 ? 255 : 0; }),
                   nullptr);
    LayerCacheCtx ctx;
    ASSERT_TRUE(list.loadDrawMask(2, ctx, nullptr));
    // The mask at 0 goes to 2 and those between slide down, which carries the outlined mask from 2
    // to 1.
    EXPECT_EQ(list.moveMask(0, 2), 2);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"マスク 1", "選択範囲", "選択範囲", "マスク 3"}));
    EXPECT_EQ(list.at(2)->index(), 2);
    EXPECT_EQ(list.outlineIndex(), 1);
    EXPECT_TRUE(list.at(1)->hasImage());
    EXPECT_EQ(list.moveMask(3, 1), 1);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"マスク 1", "マスク 3", "選択範囲", "選択範囲"}));
    EXPECT_EQ(list.outlineIndex(), 2);
    EXPECT_EQ(list.moveMask(2, 0), 0);
    EXPECT_EQ(list.outlineIndex(), 0);
    // Refused are a move onto itself and a position outside 0 to 3 on either side.
    for (auto [from, to] : {std::pair{0, 0}, {-1, 2}, {1, 4}, {4, 1}})
        EXPECT_EQ(list.moveMask(from, to), -1) << from << " " << to;
    // Removing a mask below the outline's keeps the outline on its mask too.
    ASSERT_TRUE(list.moveMask(0, 3) == 3 && list.detachAt(1, nullptr));
    EXPECT_EQ(list.outlineIndex(), 2);
    EXPECT_TRUE(list.at(2)->hasImage());
}

// Default names draw on the same counter as addMask, which has already used 1. The two refused
// indices use up no number, so the counter stays at 3.
TEST_F(MaskListTest, RenamingToTheDefaultTakesTheNextNumber) {
    ASSERT_EQ(list.addMask(0, nullptr), 1);
    EXPECT_TRUE(list.renameToDefault(0));
    EXPECT_TRUE(list.renameToDefault(1));
    EXPECT_EQ(names(list), (std::vector<std::string>{"マスク 2", "マスク 3"}));
    EXPECT_FALSE(list.renameToDefault(2));
    EXPECT_FALSE(list.renameToDefault(-1));
    EXPECT_EQ(list.nameCounter(), 3);
}

TEST_F(MaskListTest, DuplicatesAndCopiesCarryPixelsAndNames) {
    auto stored =
        makeMask(list, {-8, 4, 30, 20}, [](auto x, auto y) { return (x * 3 + y) & 0xFF; });
    stored->setName("マスク 1");
    ASSERT_EQ(list.insertAt(1, std::move(stored)), 1);
    EXPECT_EQ(list.duplicate(1, list.count()), 2);
    const Mask &copy = *list.at(2);
    EXPECT_EQ(copy.name(), "マスク 1 (コピー)");
    EXPECT_EQ(copy.rect(), (Box{-8, 4, 30, 20}));
    // The pattern gives (-15 + 10) & 0xFF = 251 here, at a position left of the paper, so the copy
    // must include the part that lies outside.
    EXPECT_EQ(maskAt(copy, -5, 10), maskAt(*list.at(1), -5, 10));
    // A copy counts as a mask of its own and gets its own serial, although pixels and rectangle
    // match.
    EXPECT_NE(copy.serial(), list.at(1)->serial());
    EXPECT_EQ(list.duplicate(1, -1), -1);
    EXPECT_EQ(list.duplicate(1, 9), -1);
    EXPECT_EQ(list.duplicate(0, 1), -1); // the selection has no image
    EXPECT_FALSE(list.copyMask(0));
    EXPECT_EQ(list.count(), 3);
}

TEST_F(MaskListTest, InfoReportsRectangleThumbnailAndMemory) {
    MaskInfo info;
    info.requestFlags = MaskInfo::kWantMemory;
    ASSERT_TRUE(list.at(0)->getInfo(info));
    EXPECT_EQ(info.rect, Box{});
    // Without an image there is no aspect to keep, so the box is the full thumbnail.
    EXPECT_EQ(info.thumbBox, (Box{0, 0, 32, 32}));
    EXPECT_EQ(info.memory, 0);
    EXPECT_EQ(*info.name, "選択範囲");

    auto mask = makeMask(list, {0, 0, 64, 48}, [](auto x, auto) { return x < 32 ? 255 : 0; });
    ASSERT_TRUE(mask->getInfo(info));
    EXPECT_EQ(info.rect, (Box{0, 0, 64, 48}));
    // Half scale leaves 8 of the 32 rows free, 4 above and 4 below.
    EXPECT_EQ(info.thumbBox, (Box{0, 4, 32, 24})); // 64 x 48 fitted into 32 x 32
    EXPECT_GT(info.memory, 0);
    // The thumbnail read below was handed out by the getInfo call before this update; it is not
    // fetched again.
    ASSERT_TRUE(mask->updateThumbnail(mask->rect()));
    ASSERT_NE(info.thumbnail, nullptr);
    EXPECT_EQ(info.thumbnail->getPixelPtr(2, 10)[0], 255);
    EXPECT_EQ(info.thumbnail->getPixelPtr(30, 10)[0], 0);
    const std::string renamed = "新しい名前";
    // The info holds a pointer to the name, so the string has to live until setInfo has run.
    info.name = &renamed;
    mask->setInfo(info);
    EXPECT_EQ(mask->name(), "新しい名前");
}

TEST_F(MaskListTest, ReplaceAndExchangeHandTheOldMasksOut) {
    auto mask = makeMask(list, {0, 0, 64, 48}, [](auto, auto) { return 9; });
    // Kept for the identity checks: after the move the unique_ptr no longer points to the mask.
    Mask *raw = mask.get();
    std::unique_ptr<Mask> old;
    EXPECT_FALSE(
        list.replaceAt(3, makeMask(list, {0, 0, 8, 8}, [](auto, auto) { return 1; }), &old));
    ASSERT_TRUE(list.replaceAt(0, std::move(mask), &old));
    EXPECT_EQ(list.at(0), raw);
    EXPECT_FALSE(old->hasImage());

    OwnedMaskList other;
    // The other list is still empty while this one holds a mask. With one mask on each side the
    // exchange goes through and swaps ownership.
    EXPECT_FALSE(list.exchangeAll(other));
    other.masks.push_back(std::move(old));
    ASSERT_TRUE(list.exchangeAll(other));
    EXPECT_EQ(other.masks[0].get(), raw);
    EXPECT_FALSE(list.at(0)->hasImage());
}

TEST_F(MaskListTest, CroppingKeepsThePaperPartInPlace) {
    // Reaches past the paper on all four sides. If the crop forgot the 20, 10 offset, values would
    // be off by 30 and the comparison would fail.
    auto mask = makeMask(list, {-20, -10, 100, 70}, [](auto x, auto y) { return (x + y) & 0xFF; });
    list.replaceAt(0, std::move(mask), nullptr);
    std::unique_ptr<Mask> old;
    ASSERT_TRUE(list.cropToPaper(0, &old));
    EXPECT_EQ(list.at(0)->rect(), (Box{0, 0, 64, 48}));
    EXPECT_EQ(list.at(0)->name(), "選択範囲");
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {17, 29}})
        EXPECT_EQ(maskAt(*list.at(0), x, y), maskAt(*old, x, y));
}

TEST_F(MaskListTest, ImageIndicesListOnlyMasksWithImages) {
    std::vector<std::int32_t> out;
    EXPECT_EQ(list.collectImageIndices(out, true), 0);
    const Box rect{0, 0, 8, 8};
    list.addMask(0, &rect);
    list.addMask(1, nullptr);
    list.addMask(2, &rect);
    EXPECT_EQ(list.collectImageIndices(out, false), 2);
    // The result is filled up with -1, so the return value, not the vector's size, tells how many
    // indices are real.
    EXPECT_EQ(out, (std::vector<std::int32_t>{1, 3, -1, -1, -1, -1}));
    list.replaceAt(0, makeMask(list, rect, [](auto, auto) { return 1; }), nullptr);
    // Now masks 0, 1 and 3 have images. Passing true leaves one of them out, passing false counts
    // all three.
    EXPECT_EQ(list.collectImageIndices(out, true), 2);
    EXPECT_EQ(list.collectImageIndices(out, false), 3);
}

TEST_F(MaskListTest, PreviewKeepsTheMaskAspect) {
    auto mask = makeMask(list, {0, 0, 40, 10}, [](auto x, auto) { return x < 20 ? 200 : 100; });
    Channel image;
    // Halving 40 x 10 fills the width of 20 and needs only 5 rows. Preview column 2 stands for
    // mask column 4, column 15 for column 30.
    ASSERT_TRUE(mask->renderPreview(image, {20, 20}));
    // Only the mask's own rows: nothing below it is left unwritten.
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.getPixelPtr(2, 2)[0], 200);
    EXPECT_EQ(image.getPixelPtr(15, 4)[0], 100);
    EXPECT_FALSE(list.at(0)->renderPreview(image, {20, 20}));
}

TEST_F(MaskListTest, FillReachesImageAndThumbnail) {
    const Box rect{0, 0, 64, 48};
    ASSERT_EQ(list.addMask(0, &rect), 1);
    Mask &mask = *list.at(1);
    // No updateThumbnail call follows, so fill itself must bring the thumbnail up to date.
    // Thumbnail row 5 is inside the picture, which starts at row 4.
    ASSERT_TRUE(mask.fill(255));
    EXPECT_EQ(maskAt(mask, 63, 47), 255);
    EXPECT_EQ(mask.thumbnail().getPixelPtr(5, 5)[0], 255);
    // 255 ^ 255 is 0, and (9, 9) is the last pixel of the 10 x 10 square.
    ASSERT_TRUE(mask.xorRect({0, 0, 10, 10}, 255));
    EXPECT_EQ(maskAt(mask, 9, 9), 0);
    EXPECT_FALSE(list.at(0)->fill(1));
}

} // namespace
} // namespace morvane
