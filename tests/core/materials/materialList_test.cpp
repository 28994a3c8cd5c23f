/*
 * Checks the list's own operations: inserting and moving by position, making items from images or
 * parameters, and copying items. Making an item gives back the index where it landed, and -1
 * stands for a refused position. The order tests use textures that differ only in offsetX, so
 * reading the offsets back shows the order. The clone tests work on single items and need no list.
 */
#include "core/materials/materialList.h"

#include "core/materials/materialFixtures.h"
#include "core/materials/materialParamRecord.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A uniform image, so the textures made from it differ in nothing but their offsets.
std::uint8_t flat(std::int32_t, std::int32_t) {
    return 60;
}

// A list of n textures whose offsetX tells them apart.
void fill(MaterialItemList &list, std::int32_t n) {
    Channel img;
    greyImage(img, 8, 8, flat);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t offsets[2] = {i, 0};
        // A failed ASSERT leaves this helper only; the calling test runs on with a shorter list.
        ASSERT_EQ(list.insertGreyTexture(list.count(), img, 100, offsets), i);
    }
}

std::vector<std::int32_t> order(const MaterialItemList &list) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < list.count(); ++i)
        out.push_back(list.at(i)->offsetX);
    return out;
}

TEST(MaterialItemList, InsertAndMovePositions) {
    MaterialItemList list;
    fill(list, 4);
    // With four items, positions 0 to 4 are accepted, and 4 appends.
    EXPECT_EQ(list.insertAt(5, std::make_unique<TextureItem>()), -1);
    EXPECT_EQ(list.insertAt(-1, std::make_unique<TextureItem>()), -1);
    auto extra = std::make_unique<TextureItem>();
    extra->offsetX = 9;
    EXPECT_EQ(list.insertAt(4, std::move(extra)), 4);
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{0, 1, 2, 3, 9}));

    MaterialItemList l4;
    fill(l4, 4);
    // The target is a gap counted before removal. Moving forward, the item lands one lower: gap 3
    // gives index 2, and gap 4 gives 3 below. Moving back to 0 needs no such shift.
    EXPECT_EQ(l4.moveItem(0, 3), 2);
    EXPECT_EQ(order(l4), (std::vector<std::int32_t>{1, 2, 0, 3}));
    EXPECT_EQ(l4.moveItem(3, 0), 0);
    EXPECT_EQ(order(l4), (std::vector<std::int32_t>{3, 1, 2, 0}));
    EXPECT_EQ(l4.moveItem(1, 4), 3);
    EXPECT_EQ(order(l4), (std::vector<std::int32_t>{3, 2, 0, 1}));
}

TEST(MaterialItemList, MakersSetZoomOffsetsAndImages) {
    MaterialItemList list;
    ToneParams tone = MaterialItemList::defaultTone(0);
    // A zoom of 10000 is cut to the upper end of the tone's range.
    EXPECT_EQ(list.insertTone(0, tone, 10000, nullptr), 0);
    std::int32_t lo, hi;
    ASSERT_TRUE(list.at(0)->getZoomRange(lo, hi));
    EXPECT_EQ(list.at(0)->zoom, hi);

    Dib32 white;
    colourImage(white, 9, 9, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
    const std::int32_t offsets[2] = {-4, 5};
    // Passing true inverts the grey, so white 255 is stored as 0.
    ASSERT_EQ(list.insertColourTexture(1, white, true, 1, offsets), 1);
    const auto *tex = static_cast<const TextureItem *>(list.at(1));
    EXPECT_EQ(tex->zoom, 800 / 9); // below the minimum: the minimum
    EXPECT_EQ(tex->offsetX, -4);
    EXPECT_EQ(tex->offsetY, 5);
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(*tex->source.getPixelPtr(x, y), 0);

    Dib32 grey;
    colourImage(grey, 8, 8, [](std::int32_t, std::int32_t) { return 0xFF406080u; });
    ASSERT_EQ(list.insertColourTexture(2, grey, false, 100, nullptr), 2);
    const auto *g = static_cast<const TextureItem *>(list.at(2));
    // The weights add up to 65536, so the shift by 16 divides by their sum. For 0x406080 this is
    // 5903520 >> 16 = 90.
    EXPECT_EQ(*g->source.getPixelPtr(3, 3), (19595 * 0x40 + 38469 * 0x60 + 7472 * 0x80) >> 16);

    ASSERT_EQ(list.insertPattern(3, grey, false, 100, nullptr), 3);
    EXPECT_EQ(list.at(3)->kind(), PatternParams::kPattern);
    // Three tones follow the four items, at 4 to 6, so index 5 is the second default.
    EXPECT_EQ(list.addDefaultTones(), 3);
    EXPECT_EQ(list.count(), 7);
    EXPECT_EQ(static_cast<const ToneItem *>(list.at(5))->tone.shape, 1);
}

TEST(MaterialItemList, ClonesAndGreyCopies) {
    TextureItem empty;
    // Neither an item without an image nor a null pointer can be cloned; the result is empty.
    EXPECT_FALSE(cloneMaterialItem(&empty));
    EXPECT_FALSE(cloneMaterialItem(nullptr));

    Channel img;
    greyImage(img, 8, 8, [](std::int32_t x, std::int32_t) { return static_cast<std::uint8_t>(x); });
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(img, true));
    tex.offsetY = 7;
    auto clone = cloneMaterialItem(&tex);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->equals(tex));
    EXPECT_NE(clone->serial, tex.serial);

    auto asTone = copyAsToneItem(tex);
    ASSERT_TRUE(asTone);
    EXPECT_EQ(asTone->offsetY, 7);
    EXPECT_TRUE(asTone->source.equals(tex.source));
    PatternItem pat;
    // Only grey items have a grey copy, so a pattern gives none.
    EXPECT_FALSE(cloneGreyItem(pat));
    auto grey = cloneGreyItem(tex);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->kind(), PatternParams::kTexture);
    EXPECT_EQ(grey->checksum, tex.checksum);

    MaterialRec rec;
    rec.zoom = 100;
    rec.serial = 31;
    // A texture needs an image from the caller. A tone, made further down from the same record,
    // generates its own.
    EXPECT_FALSE(newTextureItem(nullptr, rec));
    auto made = newTextureItem(&img, rec);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->serial, 31);
    auto tone = newToneItem(MaterialItemList::defaultTone(2), rec);
    ASSERT_TRUE(tone);
    EXPECT_TRUE(tone->hasImage);
}

} // namespace
} // namespace morvane
