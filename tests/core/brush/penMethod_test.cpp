/*
 * Exercises brushes, entries and sets in memory, without a file. Most cases start from a built-in
 * brush, change one thing and check what comparison, copying or index keeping makes of it. A set
 * owns entries and an entry owns brushes, while brushIndex, eraserIndex and the five places refer
 * to entries by number, so inserting, removing and moving have to adjust those numbers. Radii are
 * hundredths of a pixel, so 800 means 8.0 pixels.
 */
#include "core/brush/brushTextures_p.h"
#include "core/brush/penMethodSet.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/materialParamRecord.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Two calls with one seed give separate items with the same picture, which the texture collecting
// test relies on.
std::unique_ptr<TextureItem> texture(std::uint8_t seed) {
    Channel img;
    greyImage(img, 8, 8, [seed](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint8_t>(seed + x * 3 + y);
    });
    auto tex = std::make_unique<TextureItem>();
    EXPECT_TRUE(tex->assignImage(img, true));
    return tex;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller still gets a brush, but not a valid one.
PenMethodObj builtin(std::int32_t mode) {
    PenMethodObj b;
    EXPECT_TRUE(b.loadBuiltin(mode));
    return b;
}

TEST(PenMethodObj, FreshBrushIsInvalidAndCannotBeAssigned) {
    PenMethodObj fresh;
    PenMethodObj pen = builtin(0);
    EXPECT_FALSE(fresh.valid);
    EXPECT_NE(fresh.id, pen.id);
    // A refused assign must leave the target as it was, so name and validity are checked
    // afterwards.
    EXPECT_FALSE(pen.assign(fresh));
    EXPECT_EQ(pen.name, "ペン");
    EXPECT_TRUE(pen.valid);
}

TEST(PenMethodObj, CopiesGetNewIdsAndCompareEqual) {
    PenMethodObj a = builtin(13);
    a.setTexture(true, texture(5).get(), 2);
    PenMethodObj b(a);
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(b.equals(a));
    ASSERT_TRUE(b.texture);
    // The copy has a texture item of its own, so changing one brush's texture does not reach the
    // other.
    EXPECT_NE(b.texture.get(), a.texture.get());

    // Name and texture switch do not take part.
    b.name = "other";
    b.textureOn = 0;
    EXPECT_TRUE(b.equals(a));
    // Parameters, tip, texture mode and the texture itself do.
    b.params.spacing = 99;
    EXPECT_FALSE(b.equals(a));
    // Each field is put back before the next one changes; otherwise a later EXPECT_FALSE could
    // pass because of an earlier difference.
    b.params.spacing = a.params.spacing;
    b.tip.params.shape.radius += 1;
    EXPECT_FALSE(b.equals(a));
    b.tip.params.shape.radius = a.tip.params.shape.radius;
    b.textureMode = 1;
    EXPECT_FALSE(b.equals(a));
    b.textureMode = 2;
    // Mode -1 keeps the mode at 2, so the picture is the one thing that differs here.
    b.setTexture(true, texture(9).get(), -1);
    EXPECT_FALSE(b.equals(a));
}

TEST(PenMethodObj, WildcardsOfTheParameterBlock) {
    PenMethodParams a;
    PenMethodParams any = a;
    any.kind = -1;
    a.kind = 7;
    EXPECT_TRUE(a.matches(any));
    EXPECT_FALSE(any.matches(a)); // the kind wildcard counts only in the other block
    PenMethodParams p;
    // This wildcard works the other way round from the kind: -1 counts in the block that matches()
    // is called on, not in the argument.
    p.linePrecision = -1;
    PenMethodParams q;
    q.linePrecision = 3;
    EXPECT_TRUE(p.matches(q));
    EXPECT_FALSE(q.matches(p));
}

TEST(PenMethodObj, ModeLookup) {
    struct Case {
        std::int32_t kind;
        std::uint8_t variant;
        std::uint8_t pen;
        std::int32_t mode;
    };
    // Kind, variant and pen flag together select the mode. Kind 7 with variant 0 is mode 3 with
    // the pen flag and no mode without it. A kind of -1 is an ordinary key here, giving mode 5
    // with variant 1.
    const Case cases[] = {{0, 0, 1, 0}, {0, 0, 0, 1},  {7, 0, 0, -1},  {7, 0, 1, 3},
                          {3, 1, 0, 8}, {-1, 1, 0, 5}, {11, 0, 0, 15}, {12, 0, 0, -1}};
    for (const Case &c : cases) {
        PenMethodObj b;
        b.params.kind = c.kind;
        b.params.variant = c.variant;
        b.params.penFlag = c.pen;
        EXPECT_EQ(b.modeIndex(), c.mode) << c.kind << "," << int{c.variant} << "," << int{c.pen};
        EXPECT_EQ(b.hasValidMode(), c.mode >= 0);
    }
}

// The result of setTexture tells whether switch or mode changed, so false does not mean that
// nothing was stored.
TEST(PenMethodObj, TextureSwitchModeAndItem) {
    PenMethodObj b = builtin(0);
    PatternItem colour;
    Dib32 img;
    colourImage(img, 4, 4, [](std::int32_t, std::int32_t) { return 0xFF336699u; });
    PatternRec rec;
    ASSERT_TRUE(colour.setImage(&img, rec));
    // A colour pattern is never kept, but switch and mode still change.
    EXPECT_TRUE(b.setTexture(true, &colour, 1));
    EXPECT_FALSE(b.texture);
    EXPECT_EQ(b.textureMode, 1);
    // An item change alone does not count; mode -1 keeps the mode.
    EXPECT_FALSE(b.setTexture(true, texture(1).get(), -1));
    ASSERT_TRUE(b.texture);
    EXPECT_EQ(b.textureMode, 1);
    // Turning off keeps the item.
    EXPECT_TRUE(b.setTexture(false, nullptr, -1));
    EXPECT_TRUE(b.texture);

    // copyTexture from a brush without a texture drops the own item.
    PenMethodObj plain = builtin(1);
    EXPECT_TRUE(b.copyTexture(plain));
    EXPECT_FALSE(b.texture);
}

TEST(PenMethodObj, BuiltInBrushesCarryTheFullTable) {
    PenMethodObj pen = builtin(0);
    EXPECT_EQ(pen.tip.params.shape.radius, 800); // 8.0 pixels
    EXPECT_EQ(pen.params.density, 1000);
    EXPECT_EQ(pen.params.spacing, 50);
    EXPECT_EQ(pen.params.hardness, 140);
    EXPECT_EQ(pen.params.minRadius, 40);
    EXPECT_TRUE(pen.params.minRadiusSet);
    EXPECT_TRUE(pen.params.pressureRadius && pen.params.pressureDensity);
    EXPECT_EQ(pen.params.penFlag, 1);

    PenMethodObj wet = builtin(3);
    EXPECT_EQ(wet.name, "水彩+ぼかし");
    EXPECT_EQ(wet.params.kind, 7);
    EXPECT_EQ(wet.params.hardness, 200);
    EXPECT_EQ(wet.params.minRadius, 80);
    EXPECT_EQ(wet.tip.params.curve.type, 2);

    PenMethodObj clear = builtin(13);
    EXPECT_EQ(clear.params.modeOptions[3], 8); // its extended mode
    EXPECT_EQ(clear.params.kind, 9);

    // Tip radii in hundredths of a pixel, mode by mode: brush sizes, 8 to 24 pixels, not
    // discs that cover a whole paper.
    constexpr std::int32_t kRadii[] = {800,   1800, 1600, 2200, 1600, 1600, 2200, 1200,
                                       1200, 1800, 1200, 2400, 2400, 2000, 2200, 2200};
    // Looking up the mode of a built-in brush has to give back its own number, so no two modes may
    // share the same kind, variant and pen flag.
    for (std::int32_t m = 0; m < kPenMethodModeCount; ++m) {
        PenMethodObj b = builtin(m);
        EXPECT_EQ(b.modeIndex(), m);
        EXPECT_EQ(b.tip.params.shape.radius, kRadii[m]) << m;
        EXPECT_GT(b.params.density, 0) << m;
        EXPECT_GT(b.params.spacing, 0) << m;
    }

    // Numbers outside 0 to 15 are refused before anything in the brush changes, so it keeps its
    // old name.
    PenMethodObj kept = builtin(4);
    EXPECT_FALSE(kept.loadBuiltin(16));
    EXPECT_FALSE(kept.loadBuiltin(-1));
    EXPECT_EQ(kept.name, "ペン+境界");
}

TEST(PenMethodObj, SavedCopyFollowsUpdates) {
    PenMethodObj b = builtin(2);
    ASSERT_TRUE(b.makeSavedCopy());
    // This pointer is used again after updateSavedCopy, which therefore has to refresh the
    // existing copy in place and not replace it.
    PenMethodObj *saved = b.savedCopy.get();
    // A second call succeeds but keeps the first copy.
    EXPECT_TRUE(b.makeSavedCopy());
    EXPECT_EQ(b.savedCopy.get(), saved);
    b.params.density = 123;
    b.tip.params.shape.radius = 4321;
    EXPECT_FALSE(saved->equals(b));
    ASSERT_TRUE(b.updateSavedCopy());
    EXPECT_TRUE(saved->equals(b));
}

// A set of n entries holding built-in brushes 0..n-1.
void fill(PenMethodSet &set, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        PenMethodObj b = builtin(i);
        // insertNew returns the new entry's index, which equals the old count when appending. The
        // brush is a local that ends with each pass.
        ASSERT_EQ(set.insertNew(set.count(), &b), i);
    }
}

TEST(PenMethodSet, BuildDefaults) {
    PenMethodSet set;
    EXPECT_EQ(set.buildDefaults(), 16);
    ASSERT_EQ(set.count(), 16);
    EXPECT_EQ(set.brushIndex, 0);
    // Entries are built in mode order, so the eraser, mode 7, is entry 7.
    EXPECT_EQ(set.eraserIndex, 7);
    EXPECT_EQ(set.at(7)->current()->name, "消しゴム");
    EXPECT_EQ(set.at(10)->current()->name, "のばし");
    EXPECT_EQ(set.at(0)->current()->tip.radiusPixels(), 8.0f);
}

TEST(PenMethodSet, InsertRemoveAndMoveKeepTheIndices) {
    PenMethodSet set;
    fill(set, 5);
    set.brushIndex = 2;
    PenMethodObj b = builtin(6);
    EXPECT_EQ(set.insertNew(2, &b), 2); // at the current entry: the new one is current
    EXPECT_EQ(set.brushIndex, 2);
    EXPECT_EQ(set.insertNew(0, &b), 0); // before it: the old one stays current
    EXPECT_EQ(set.brushIndex, 3);
    // Two inserts made 7 entries, so 7 would still be accepted as an append and 8 is refused.
    EXPECT_EQ(set.insertNew(8, &b), -1);
    PenMethodObj invalid;
    EXPECT_EQ(set.insertNew(0, &invalid), -1);

    PenMethodSet one;
    fill(one, 1);
    one.brushIndex = one.eraserIndex = 0;
    EXPECT_FALSE(one.remove(1));
    EXPECT_TRUE(one.remove(0));
    // With the last entry gone there is nothing left to point at, and both indices become -1.
    EXPECT_EQ(one.brushIndex, -1);
    EXPECT_EQ(one.eraserIndex, -1);

    PenMethodSet m;
    fill(m, 6);
    m.brushIndex = 3;
    const std::string moved = m.at(1)->current()->name;
    // The target names the gap before an entry, counted before the move. Taking out entry 1 closes
    // its place, so gap 4 becomes index 3.
    EXPECT_EQ(m.move(1, 4), 3);
    EXPECT_EQ(m.brushIndex, 3);
    EXPECT_EQ(m.at(3)->current()->name, moved);
    m.brushIndex = 2;
    EXPECT_EQ(m.move(4, 1), 1);
    // The moved entry went in ahead of the current one, which shifts from 2 to 3.
    EXPECT_EQ(m.brushIndex, 3);
    // The gaps 2 and 3 lie on either side of entry 2. Moving there would change nothing, so both
    // calls return -1.
    EXPECT_EQ(m.move(2, 2), -1);
    EXPECT_EQ(m.move(2, 3), -1);
    EXPECT_EQ(m.move(6, 0), -1);
    EXPECT_EQ(m.move(0, 99), 5); // past the end moves to the end
}

// setSlots returns the number of values it took and points brushIndex at the entry of the active
// place. With four entries the highest number a place can hold is 3.
TEST(PenMethodSet, Slots) {
    PenMethodSet set;
    fill(set, 4);
    set.brushIndex = 1;
    set.eraserIndex = 2;
    const std::int32_t values[] = {3, 9};
    EXPECT_EQ(set.setSlots(0, values, 2), 2);
    EXPECT_EQ(set.slotIndex, 0);
    EXPECT_EQ(set.places[0].entry, 3);
    EXPECT_EQ(set.places[1].entry, 3); // limited to the last entry
    EXPECT_EQ(set.places[4].entry, 3);
    EXPECT_EQ(set.brushIndex, 3);
    // The active place never indexes past the five places: -1 is none, above 4 is 4.
    set.brushIndex = 1;
    EXPECT_EQ(set.setSlots(-3, values, 1), 1);
    EXPECT_EQ(set.slotIndex, -1);
    // Without an active place there is no entry to follow, so brushIndex keeps its value.
    EXPECT_EQ(set.brushIndex, 1);
    EXPECT_EQ(set.setSlots(7, values, 1), 1);
    EXPECT_EQ(set.slotIndex, 4);
    // Place 4 holds entry 3, and brushIndex follows it as soon as that place is active.
    EXPECT_EQ(set.brushIndex, 3);
    EXPECT_EQ(set.setSlots(0, values, 0), 0);
}

TEST(PenMethodSet, NamesUnnamedBrushesByMode) {
    PenMethodSet set;
    fill(set, 3);
    auto extra = std::make_unique<PenMethodEntry>();
    for (int i = 0; i < 2; ++i) {
        PenMethodObj b = builtin(2);
        b.name.clear();
        extra->insertCopy(&b);
    }
    PenMethodObj odd = builtin(0);
    odd.name.clear();
    odd.params.kind = 7; // pen flag 1 with kind 7 is a mode; variant 3 is not
    odd.params.variant = 3;
    extra->insertCopy(&odd);
    set.insertAt(set.count(), std::move(extra));
    // Counts the brushes that got a name. Those from fill already have one, and the existing 水彩 in
    // entry 2 does not use up a number. The brush without a valid mode stays unnamed.
    EXPECT_EQ(set.nameUnnamedFrom(0), 2);
    EXPECT_EQ(set.at(3)->at(0)->name, "水彩1");
    EXPECT_EQ(set.at(3)->at(1)->name, "水彩2");
    EXPECT_EQ(set.at(3)->at(2)->name, "");
}

TEST(PenMethodSet, MenuAndTextures) {
    PenMethodSet set;
    fill(set, 2);
    set.insertAt(2, std::make_unique<PenMethodEntry>());
    MenuModel menu;
    // The second argument is the index of the entry to be checked. The text shows the radius in
    // pixels, padded to four characters, and an entry without a brush appears as dashes.
    ASSERT_TRUE(set.buildMenu(menu, 1));
    ASSERT_EQ(menu.itemCount(), 3);
    EXPECT_EQ(menu.items()[0].text, "ペン ( 8.0)");
    EXPECT_EQ(menu.items()[1].id, 1301);
    EXPECT_TRUE(menu.items()[1].checked);
    EXPECT_FALSE(menu.items()[0].checked);
    EXPECT_EQ(menu.items()[2].text, "---");

    EXPECT_FALSE(set.hasTextures());
    set.at(0)->current()->setTexture(true, texture(4).get(), 1);
    set.at(1)->current()->setTexture(true, texture(4).get(), 2); // the same picture
    EXPECT_TRUE(set.hasTextures());
    ASSERT_TRUE(set.at(1)->current()->makeSavedCopy());
    set.at(1)->current()->savedCopy->setTexture(true, texture(8).get(), 2);

    MaterialItemList list;
    // Passed in as a place in the set and rewritten by the call, so it no longer names entry 1
    // afterwards.
    BrushPlace where{1, 0};
    EXPECT_EQ(collectBrushTextures(list, set, &where), 2); // shared once, plus the saved copy's
    EXPECT_EQ(where.entry, -1);
    EXPECT_EQ(where.brush, 0);
    BrushPlace none{-1, 5};
    // Works on the list that the first call filled and reports 0 this time.
    EXPECT_EQ(collectBrushTextures(list, set, &none), 0);
    EXPECT_EQ(none.brush, -1);
}

TEST(PenMethodEntry, IconsAreFittedIntoTheirBoxes) {
    PenMethodEntry entry;
    Dib32 picture;
    colourImage(picture, 300, 150,
                [](std::int32_t x, std::int32_t) { return x < 150 ? 0xFF0000FFu : 0xFFFF0000u; });
    ASSERT_TRUE(entry.setIcon(picture, 32, 32));
    // The stored picture is limited to 128 pixels a side with its proportions kept: 300 x 150
    // becomes 128 x 64.
    EXPECT_EQ(entry.storedIcon.width, 128);
    EXPECT_EQ(entry.storedIcon.height, 64);
    ASSERT_EQ(entry.displayIcon.width, 32);
    ASSERT_EQ(entry.displayIcon.height, 32);
    // In the 32 x 32 box the picture is 32 x 16, which leaves 8 empty rows above and below. Row 0
    // is therefore transparent, while row 16 crosses both colours.
    EXPECT_EQ(pixel32(entry.displayIcon, 16, 0), 0u); // the band above the centred picture
    EXPECT_EQ(pixel32(entry.displayIcon, 2, 16), 0xFF0000FFu);
    EXPECT_EQ(pixel32(entry.displayIcon, 30, 16), 0xFFFF0000u);
    // Asking for another size makes a new display icon from the stored picture; an entry without a
    // picture has nothing to make one from and returns false.
    EXPECT_TRUE(entry.ensureIcon(48, 48));
    EXPECT_EQ(entry.displayIcon.width, 48);
    PenMethodEntry bare;
    EXPECT_FALSE(bare.ensureIcon(32, 32));
}

} // namespace
} // namespace morvane
