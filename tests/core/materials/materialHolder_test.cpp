/*
 * Checks that a holder's chosen index, its working copy and its menu entries stay in step with the
 * item list it points to. Most tests fill a list, choose an item, which builds the working copy,
 * and then read rows or fill images from that copy. Edits to a list item are followed by another
 * select(), rebuild() or setFromItem() before the result is read. Later tests lay one index space
 * over two holders and check working copies of zoomed items.
 */
#include "core/materials/materialHolder.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/menuModel.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/patternWork.h"
#include "core/materials/textureMaterial.h"
#include "core/materials/toneView.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Gives each pixel of an 8 x 8 image its own value, so a wrong offset shows: (2, 1) is 18. Larger
// images wrap at 256.
std::uint8_t pos(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(16 * y + x);
}

// The dpi is 300, and the zoom test below counts on it: at zoom 200 the working tone comes out at
// 600 dpi.
ToneParams tone600() {
    ToneParams p;
    p.shape = 0;
    p.dpi = 300.0f;
    p.lines = 30;
    p.border = 0;
    p.density = 40.0f;
    p.angle = 0.0f;
    return p;
}

// A texture holder over a list of three textures (offsetX 0, 1, 2) and one tone.
class HolderTest : public testing::Test {
protected:
    void SetUp() override {
        Channel img;
        greyImage(img, 8, 8, pos);
        for (std::int32_t i = 0; i < 3; ++i) {
            const std::int32_t offsets[2] = {i, 0};
            ASSERT_EQ(list_.insertGreyTexture(i, img, 100, offsets), i);
        }
        ASSERT_EQ(list_.insertTone(3, tone600(), 100, nullptr), 3);
    }
    // Declared before holder_, which takes its address: members are built in this order and
    // destroyed in reverse, so the list outlives the holder.
    MaterialItemList list_;
    ToneMaterial holder_{&list_, "tones"};
};

TEST_F(HolderTest, RemovingKeepsTheCurrentIndexInside) {
    ASSERT_TRUE(holder_.select(3));
    EXPECT_TRUE(holder_.isReady());
    // The chosen item is the last of four, so removing it moves the index from 3 to 2. The source
    // pointer is null until onListChanged() points it at the item that is now current.
    ASSERT_TRUE(holder_.removeAt(3));
    EXPECT_EQ(holder_.currentIndex(), 2);
    EXPECT_EQ(holder_.source(), nullptr);
    EXPECT_TRUE(holder_.onListChanged(MaterialObject::kItemRemoved, 3));
    EXPECT_EQ(holder_.source(), holder_.itemAt(2));

    MaterialItemList one;
    ToneMaterial single(&one, "one");
    ASSERT_EQ(single.insertTone(0, tone600(), 100, nullptr), 0);
    ASSERT_TRUE(single.select(0));
    // With the only item gone there is no index to fall back to, so it becomes -1 and the holder
    // is no longer ready.
    ASSERT_TRUE(single.removeAt(0));
    EXPECT_EQ(single.currentIndex(), -1);
    EXPECT_EQ(single.source(), nullptr);
    EXPECT_FALSE(single.isReady());
}

TEST_F(HolderTest, IndexQueriesAndMoves) {
    EXPECT_EQ(holder_.kindAt(3), PatternParams::kTone);
    EXPECT_EQ(holder_.kindAt(4), -1);
    EXPECT_TRUE(holder_.textureAt(0));
    EXPECT_FALSE(holder_.textureAt(3));
    EXPECT_TRUE(holder_.toneAt(3));
    EXPECT_FALSE(holder_.patternAt(3));
    EXPECT_EQ(holder_.moveItem(2, 3), -1); // before its own successor: nothing to do
    EXPECT_EQ(holder_.moveItem(2, 2), -1);
    // The target is a gap counted before the item is taken out: gap 4 is the end of the list, and
    // with item 0 gone the item lands at 4 - 1 = 3.
    EXPECT_EQ(holder_.moveItem(0, 4), 3);
    EXPECT_EQ(holder_.itemAt(3)->offsetX, 0);
    // The list still holds four items, so 4 is the last position an insert may use and 5 is
    // refused.
    EXPECT_EQ(holder_.insertAt(5, std::make_unique<TextureItem>()), -1);
    EXPECT_EQ(holder_.duplicateAt(0), 1);
    // The copy at 1 equals its original at 0, and the search by value reports the first match.
    EXPECT_EQ(holder_.indexOfEqual(*holder_.itemAt(1)), 0);
    EXPECT_EQ(holder_.indexOf(holder_.itemAt(2)), 2);
    EXPECT_TRUE(holder_.renameAt(0, "名前"));
    ASSERT_TRUE(holder_.select(0));
    ASSERT_TRUE(holder_.currentName());
    EXPECT_EQ(*holder_.currentName(), "名前");
}

TEST_F(HolderTest, ReplacementColoursOnlyForTheirModes) {
    // The items get modes 0, 1, 2 and 3. The first colour goes to mode 2 and the second to mode 3;
    // the result counts the two items that took one, and the others keep 0.
    for (std::int32_t i = 0; i < 4; ++i)
        holder_.itemAt(i)->replaceMode = i;
    EXPECT_EQ(holder_.setReplacementColours(0x111111, 0x222222), 2);
    EXPECT_EQ(holder_.itemAt(0)->replacementColour, 0u);
    EXPECT_EQ(holder_.itemAt(1)->replacementColour, 0u);
    EXPECT_EQ(holder_.itemAt(2)->replacementColour, 0x111111u);
    EXPECT_EQ(holder_.itemAt(3)->replacementColour, 0x222222u);
}

TEST_F(HolderTest, MenuEntriesFollowTheList) {
    MenuModel menu;
    menu.createPopup();
    menu.appendItem(1, "keep");
    // Ids are the base plus the item index. The entries go after "keep" here, so items()[3] is
    // item 2 with id 100 + 2 = 102, and it is checked because 2 was passed as the index to mark.
    EXPECT_EQ(holder_.fillMenu(menu, 100, true, 2), 4);
    ASSERT_EQ(menu.itemCount(), 5);
    EXPECT_EQ(menu.items()[0].id, 1);
    EXPECT_EQ(menu.items()[3].id, 102);
    EXPECT_TRUE(menu.items()[3].checked);
    // Passing false replaces the five entries instead of adding to them, which leaves four.
    EXPECT_EQ(holder_.fillMenu(menu, 200, false, -1), 4);
    EXPECT_EQ(menu.itemCount(), 4);
    MaterialItemList none;
    ToneMaterial empty(&none, "none");
    // An empty list adds nothing and, even with false, leaves the four entries from before in
    // place.
    EXPECT_EQ(empty.fillMenu(menu, 300, false, 0), 0);
    EXPECT_EQ(menu.itemCount(), 4);
}

TEST_F(HolderTest, TextureRowsFollowTheCurrentRoute) {
    ActiveTexture active;
    ASSERT_TRUE(active.init());
    std::uint8_t row[6];
    // Index -1: nothing to read.
    EXPECT_FALSE(active.readRowA8(0, 0, row, 6));
    // The row was never initialised, so the 255 has to come from the failed read itself.
    EXPECT_EQ(row[0], 255);

    auto *tex = static_cast<TextureItem *>(list_.at(1));
    // SetUp() gave this item offsetX 1, so the tile's origin now lies at (1, 2). Reading from
    // there starts at pos(0, 0) = 0, and the third pixel is pos(2, 0) = 2.
    tex->offsetY = 2;
    ASSERT_TRUE(active.setFromItem(*tex));
    EXPECT_EQ(active.currentIndex(), 0);
    ASSERT_TRUE(active.readRowA8(1, 2, row, 3));
    EXPECT_EQ(row[0], pos(0, 0));
    EXPECT_EQ(row[2], pos(2, 0));
    tex->setInverted(true);
    ASSERT_TRUE(active.setFromItem(*tex));
    ASSERT_TRUE(active.readRowA8(1, 2, row, 1));
    EXPECT_EQ(row[0], 255 - pos(0, 0));

    // The cast holds because SetUp() put the tone at index 3. A tone switches currentIndex() from
    // 0, the texture route, to 1.
    auto *tone = static_cast<ToneItem *>(list_.at(3));
    tone->offsetX = 3;
    ASSERT_TRUE(active.setFromItem(*tone));
    EXPECT_EQ(active.currentIndex(), 1);
    ASSERT_TRUE(active.readRowA8(3, 0, row, 6));
    // A second pattern built from the same parameters is the reference. With offsetX 3, reading at
    // x = 3 must match the reference read from x = 0.
    TonePattern ref;
    ASSERT_TRUE(ref.update(tone->tone));
    std::uint8_t expect[6];
    ASSERT_TRUE(ref.readRow(ref.cell(), 0, 0, expect, 6));
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + 6),
              std::vector<std::uint8_t>(expect, expect + 6));
}

TEST_F(HolderTest, ApplyRowsMultipliesByTheTexture) {
    ActiveTexture active;
    ASSERT_TRUE(active.init());
    Channel half;
    // A uniform 128 makes the result independent of where the tile falls.
    greyImage(half, 8, 8, [](std::int32_t, std::int32_t) { return 128; });
    TextureItem t;
    ASSERT_TRUE(t.assignImage(half, true));
    ASSERT_TRUE(active.setFromItem(t));

    Dib32 img;
    colourImage(img, 4, 2, [](std::int32_t, std::int32_t) { return 0xFF405060u; });
    DibBMPIF adapter(&img, true);
    // Only alpha is scaled: 255 * 128 / 255 = 128 = 0x80, and the colour bytes 405060 stay. The
    // box at (10, 10) further down misses the 4 x 2 image, so that call returns false.
    ASSERT_TRUE(active.applyRows(Box{0, 0, 4, 2}, adapter, multiplyAlphaA8, nullptr));
    EXPECT_EQ(pixel32(img, 3, 1), 0x80405060u);
    EXPECT_FALSE(active.applyRows(Box{10, 10, 4, 2}, adapter, multiplyAlphaA8, nullptr));

    Channel grey;
    greyImage(grey, 3, 1, [](std::int32_t, std::int32_t) { return 200; });
    DibBMPIF greyAdapter(&grey, true);
    ASSERT_TRUE(active.applyRows(Box{0, 0, 3, 1}, greyAdapter, multiplyRowA8, nullptr));
    // The integer division cuts 100.39 to 100.
    EXPECT_EQ(*grey.getPixelPtr(0, 0), 200 * 128 / 255);
}

TEST_F(HolderTest, ToneFillsDrawTheWorkingTone) {
    ASSERT_TRUE(holder_.select(3));
    Channel grey;
    grey.create(10, 4, true);
    ASSERT_TRUE(holder_.fillImage(grey));
    Dib32 colour;
    colour.create(10, 4, true);
    ASSERT_TRUE(holder_.fillImage(colour));
    for (std::int32_t x = 0; x < 10; ++x) {
        const std::uint8_t v = *grey.getPixelPtr(x, 2);
        // The grey image holds the complement of the colour image. Multiplying by 0x010101 repeats
        // the value in the three colour bytes: v = 55 gives 200, so the pixel is 0xFFC8C8C8.
        EXPECT_EQ(pixel32(colour, x, 2), 0xFF000000u | (0x010101u * (255u - v)));
    }
    ASSERT_TRUE(holder_.select(0));
    ASSERT_TRUE(holder_.fillImage(grey));
    EXPECT_EQ(*grey.getPixelPtr(1, 1), 255 - pos(1, 1)); // texture tiles draw inverted
}

TEST(PatternHolder, WorkingCopyFollowsTheSource) {
    ActivePattern active;
    Dib32 colour;
    // Column 0 is opaque white and becomes the key colour. The rest has alpha 0xC0, so scaled
    // coverage can be told from coverage that was merely kept.
    colourImage(colour, 10, 9, [](std::int32_t x, std::int32_t) -> std::uint32_t {
        return x == 0 ? 0xFFFFFFFFu : 0xC0102030u;
    });
    ASSERT_EQ(active.insertPattern(0, colour, false, 100, nullptr), 0);
    auto *src = active.patternAt(0);
    // Set before select(), so that the working copy is built with the replacement already applied.
    src->replaceMode = PatternParams::kReplaceTransparent;
    src->offsetX = 1;
    ASSERT_TRUE(active.select(0));
    ASSERT_TRUE(active.isReady());
    EXPECT_EQ(active.working().serial, src->serial);

    // The transparent key colour: the pen row keeps the colour bytes, coverage drops to 0.
    std::uint8_t coverage[3] = {255, 255, 200};
    std::uint8_t out[12];
    // With offsetX 1, x = 1 reads column 0, the key. The coverage array is both input and output,
    // each value scaled by the pixel's alpha: 255 becomes 0xC0, and 200 becomes 200 * 192 / 255 =
    // 150.
    ASSERT_TRUE(active.readPenRow(1, 0, 3, coverage, out));
    EXPECT_EQ(coverage[0], 0);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(coverage[1], 0xC0);
    EXPECT_EQ(coverage[2], 200 * 0xC0 / 255);

    // Only the offset changed: parameters are copied without rebuilding the image.
    src->offsetX = 5;
    ASSERT_TRUE(active.rebuild());
    EXPECT_EQ(active.working().offsetX, 5);

    // An inverted pattern reads inverted colour with its alpha.
    src->setInverted(true);
    ASSERT_TRUE(active.rebuild());
    std::uint8_t b[1], g[1], r[1], a[1];
    std::uint8_t *const rows[4] = {b, g, r, a};
    // With offsetX 5, x = 6 reads column 1, colour 0x102030. Blue 0x30 inverts to 0xCF while alpha
    // stays 0xC0. The row pointers are ordered blue, green, red, alpha.
    ASSERT_TRUE(active.readRow(6, 0, rows, 1));
    EXPECT_EQ(b[0], 255 - 0x30);
    EXPECT_EQ(a[0], 0xC0);

    // Shares the list of active but takes only patterns, so choosing the grey texture inserted at
    // 1 fails.
    PatternMaterial refusing(&active.ownList(), "p");
    ASSERT_EQ(active.insertGreyTexture(1, Channel{}, 100, nullptr), -1);
    Channel grey;
    greyImage(grey, 8, 8, pos);
    ASSERT_EQ(active.insertGreyTexture(1, grey, 100, nullptr), 1);
    EXPECT_FALSE(refusing.select(1));
    EXPECT_FALSE(refusing.rebuild());
    EXPECT_FALSE(refusing.readRow(0, 0, rows, 1));
    // The buffer held 0xC0 from the earlier read, so the failed read has written 255 over it.
    EXPECT_EQ(a[0], 255);
}

TEST(MatiereToneView, MapsOneIndexSpaceOverTwoHolders) {
    MaterialItemList fl, sl;
    ToneMaterial first(&fl, "F"), second(&sl, "S");
    for (std::int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(fl.insertTone(i, tone600(), 100, nullptr), i);
    for (std::int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(sl.insertTone(i, tone600(), 100, nullptr), i);
    MatiereTone view(&first, &second);
    EXPECT_EQ(view.count(), 5);
    // The first holder covers view indices 0 to 2 and the second 3 and 4, so 4 is the second
    // list's item 4 - 3 = 1. The tones are alike, so indexOf() can only tell them apart by
    // address.
    EXPECT_EQ(view.itemAt(4), sl.at(1));
    EXPECT_EQ(view.indexOf(sl.at(1)), 4);
    EXPECT_EQ(view.itemAt(-1), fl.at(0));
    EXPECT_FALSE(view.isValidIndex(6));
    EXPECT_EQ(view.itemAt(6), nullptr);
    // View index 4 belongs to the second list, and a move from the first list to it is refused.
    // Removing or duplicating view item 3 is refused too, and both counts stay.
    EXPECT_EQ(view.moveItem(1, 4), -1);
    EXPECT_FALSE(view.removeAt(3));
    EXPECT_EQ(fl.count(), 3);
    EXPECT_EQ(sl.count(), 2);
    EXPECT_EQ(view.duplicateAt(3), -1);
    // itemAt(-1) returned an item above, but -1 is not accepted as a choice.
    EXPECT_FALSE(view.select(-1));
    ASSERT_TRUE(view.select(4));
    EXPECT_EQ(second.currentIndex(), 1);
    EXPECT_TRUE(view.isReady());
    EXPECT_EQ(view.selectIn(&second, 0), 3);

    MenuModel menu;
    // The menu gets three tones, a separator and two tones. The separator takes no id, so
    // items()[5] is view item 4 with id 2004. The result, 2, matches the second holder's entries,
    // not the six in the menu.
    EXPECT_EQ(view.fillMenu(menu, 2000, true, 4), 2);
    ASSERT_EQ(menu.itemCount(), 6);
    EXPECT_EQ(menu.items()[2].id, 2002);
    EXPECT_TRUE(menu.items()[3].separator);
    EXPECT_EQ(menu.items()[5].id, 2004);
    EXPECT_TRUE(menu.items()[5].checked);
    EXPECT_FALSE(menu.items()[4].checked);

    MaterialItemList el;
    ToneMaterial emptyFirst(&el, "E");
    // With nothing in the first holder, view index 0 is already the second holder's item 0.
    MatiereTone onlySecond(&emptyFirst, &second);
    ASSERT_TRUE(onlySecond.select(0));
    EXPECT_EQ(second.currentIndex(), 0);
}

TEST(MatiereToneView, NewItemsClearingAndSetFilesReachOnlyTheLibrary) {
    MaterialItemList fl, sl;
    ToneMaterial first(&fl, "F"), second(&sl, "S");
    ASSERT_EQ(fl.insertTone(0, tone600(), 100, nullptr), 0);
    ASSERT_EQ(sl.insertTone(0, tone600(), 100, nullptr), 0);
    MatiereTone view(&first, &second);
    // Appending at the view's end (past the extended tones) appends to the library.
    EXPECT_EQ(view.insertTone(view.count(), tone600(), 100, nullptr), 1);
    EXPECT_EQ(view.insertCopy(view.count(), *fl.at(0)), 2);
    EXPECT_EQ(fl.count(), 3);
    EXPECT_EQ(sl.count(), 1);
    EXPECT_EQ(view.setItems(), &fl);
    // fl now holds three tones, so view index 3 is the tone in sl. Clearing removes the three from
    // fl, leaves sl alone and drops the extended choice.
    ASSERT_TRUE(view.select(3));
    EXPECT_TRUE(view.extendedChosen());
    EXPECT_EQ(view.clear(), 3);
    EXPECT_EQ(fl.count(), 0);
    EXPECT_EQ(sl.count(), 1);
    EXPECT_FALSE(view.extendedChosen());
    EXPECT_GT(view.addDefaults(), 0);
    EXPECT_EQ(sl.count(), 1);
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST(ZoomedWorkingItems, FollowTheSourceZoom) {
    MaterialItemList list;
    ToneMaterial holder(&list, "zoom");
    Channel img;
    greyImage(img, 101, 33, pos);
    ASSERT_EQ(list.insertGreyTexture(0, img, 50, nullptr), 0);
    ASSERT_EQ(list.at(0)->zoom, 50);
    ASSERT_TRUE(holder.select(0));
    ASSERT_TRUE(holder.isReady());
    // Half of 101 x 33 is 50.5 x 16.5, and both sides are cut down.
    EXPECT_EQ(holder.textureWork().source.width, 50);
    EXPECT_EQ(holder.textureWork().source.height, 16);
    const Channel *image = &holder.textureWork().source;
    // Kept to compare addresses: if the next select() built a new image, its first pixel would
    // normally lie elsewhere.
    const std::uint8_t *firstPixel = image->getPixelPtr(0, 0);
    // Only the offsets changed: the working image is kept and the offsets copied.
    list.at(0)->offsetX = 12;
    ASSERT_TRUE(holder.select(0));
    EXPECT_EQ(holder.textureWork().offsetX, 12);
    EXPECT_EQ(holder.textureWork().source.getPixelPtr(0, 0), firstPixel);

    ToneParams p = tone600();
    ASSERT_EQ(list.insertTone(1, p, 200, nullptr), 1);
    ASSERT_EQ(list.at(1)->zoom, 200);
    ASSERT_TRUE(holder.select(1));
    ASSERT_TRUE(holder.isReady());
    // A tone is zoomed through its dpi: 300 * 200 / 100 = 600.
    EXPECT_EQ(holder.toneWork().tone.dpi, 600.0f);
    EXPECT_EQ(holder.toneWork().serial, list.at(1)->serial);
    std::uint8_t row[4];
    EXPECT_TRUE(holder.readToneRow(0, 0, row, 4));
}

TEST(ZoomedWorkingItems, PatternsAreReplacedThenScaled) {
    ActivePattern active;
    Dib32 colour;
    colourImage(colour, 10, 7, [](std::int32_t x, std::int32_t) -> std::uint32_t {
        return x < 5 ? 0xFFFFFFFFu : 0xFF204060u;
    });
    ASSERT_EQ(active.insertPattern(0, colour, false, 100, nullptr), 0);
    auto *src = active.patternAt(0);
    src->zoom = 250;
    src->replaceMode = PatternParams::kReplaceTransparent;
    ASSERT_TRUE(active.select(0));
    ASSERT_TRUE(active.isReady());
    // 250% of 10 x 7 is 25 x 17.5, cut to 25 x 17. The two corners read below lie far from the
    // colour edge near x = 12.5, where scaling could mix their alphas.
    EXPECT_EQ(active.working().planes.box(), (Box{0, 0, 25, 17}));
    EXPECT_EQ(active.working().serial, src->serial);
    // The white half was made transparent before scaling; the source keeps its image.
    EXPECT_EQ(*active.working().planes.entryAt(3)->getPixelPtr(0, 0), 0);
    EXPECT_EQ(*active.working().planes.entryAt(3)->getPixelPtr(24, 16), 255);
    EXPECT_EQ(*src->planes.entryAt(3)->getPixelPtr(0, 0), 255);
}

} // namespace
} // namespace morvane
