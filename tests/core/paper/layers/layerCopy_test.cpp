/*
 * Exercises a layer stack as it makes, copies, converts, moves, crops and scales layers, and as it
 * turns descriptions and bitmaps into them. A new layer goes directly above the given row, so
 * adding at index 0 of a one-layer list gives row 1, while an empty list gives row 0. Tests build
 * a stack, run one operation, then look at pixels, names, dirty boxes and any replaced layers
 * handed back. RationedList lets a test limit how many copies succeed, to check that a failed
 * operation leaves the same objects in place.
 */
#include "support/layerStackFixture.h"
#include "support/rationedList.h"

#include "core/base/blkPlanes.h"
#include "core/base/bmp.h"
#include "core/base/channel.h"
#include "core/blend/blendModeTable.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "core/view/reducedBlockImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace morvane {
namespace {

using test::names;
using test::objects;
using test::pixelAt;
using test::RationedList;

class LayerCopies : public ::testing::Test {
protected:
    void SetUp() override { list.setPaperSize({100, 80}); }

    // A normal layer over the paper with one opaque red square at (10, 10)-(20, 20).
    std::int32_t addPainted(std::int32_t index) {
        // The returned row, not the index passed in, is where the layer ended up. The check below
        // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        const std::int32_t row = list.addLayer(index, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal);
        EXPECT_GE(row, 0);
        list.at(row)->fillChannels({10, 10, 10, 10}, 0xFFFF0000, 15);
        return row;
    }

    // Folder F (row 1) holding two painted layers, above a painted bottom layer.
    void buildFolderStack() {
        // Rows come out as 0 the bottom layer, 1 the folder, 2 and 3 its contents. Depth 1 is what
        // places a layer in the folder, so it is set by hand on both layers before renumber brings
        // the stack's numbering up to date.
        addPainted(0);
        ASSERT_EQ(list.addFolder(0, 255, true, 0, nullptr), 1);
        ASSERT_EQ(addPainted(1), 2);
        list.at(2)->setDepth(1);
        ASSERT_EQ(addPainted(2), 3);
        list.at(3)->setDepth(1);
        list.renumber();
    }

    PaperLimits limits;
    RationedList list{&limits};
};

TEST_F(LayerCopies, NewLayersHoldTheNeutralColourOfTheirMode) {
    struct Case {
        std::int32_t mode;
        std::uint32_t pixel;
    };
    // Alpha is 0 in each expected value: the layer looks empty, yet its colour bytes already
    // depend on the blend mode.
    const Case cases[] = {{0, 0x00FFFFFF}, {1, 0x00FFFFFF}, {5, 0x00808080}, {3, 0x00000000}};
    for (const Case &c : cases) {
        const std::int32_t row = list.addLayer(0, {0, 0, 100, 80}, c.mode, 255, kLayerTypeNormal);
        ASSERT_GE(row, 0);
        EXPECT_EQ(pixelAt(*list.at(row), 50, 40), c.pixel) << "mode " << c.mode;
    }
}

TEST_F(LayerCopies, AddPositionsAndNames) {
    // An index past the end is no error for a layer: 5 in an empty list gives row 0, and 7 over
    // three layers gives row 3. A folder in an empty list is refused, and that refusal uses up no
    // number, as the first folder made is still called 1.
    EXPECT_EQ(list.addFolder(0, 255, true, -1, nullptr), -1) << "a folder needs a row";
    EXPECT_EQ(list.addLayer(5, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal), 0);
    list.addLayer(0, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal);
    list.addLayer(1, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal);
    EXPECT_EQ(list.addLayer(7, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal), 3);
    EXPECT_EQ(list.at(3)->name(), "レイヤ 4");
    EXPECT_EQ(list.addFolder(3, 255, true, -1, nullptr), 4);
    EXPECT_EQ(list.at(4)->name(), "フォルダ 1");
}

TEST_F(LayerCopies, DescriptionsMakeLayersOrAreRefused) {
    addPainted(0);
    list.addFolder(0, 255, true, 0, nullptr); // row 1, empty folder
    LayerDesc d;
    d.index = 0;
    d.rect = {0, 0, 100, 80};
    d.color = 0x00FFFFFF; // the neutral colour of mode 0: no fill
    d.name = "ベタ";
    struct Case {
        const char *what;
        void (*change)(LayerDesc &);
        bool made;
    };
    // Each change is applied to a fresh copy of d, so cases do not build on one another. Row 0 is
    // a painted layer and row 1 an empty folder; index and depth together decide whether a new row
    // lands inside that folder or beside it.
    const Case cases[] = {
        {"single colour with bits 8 and 4",
         [](LayerDesc &x) {
             x.flags |= LayerDesc::kSingleColor;
             x.colorBits = 8;
             x.alphaBits = 4;
         },
         false},
        {"single-colour flag with a zero bit field is a normal layer",
         [](LayerDesc &x) {
             x.flags |= LayerDesc::kSingleColor;
             x.colorBits = 8;
         },
         true},
        {"depth without a folder below", [](LayerDesc &x) { x.depth = 1; }, false},
        {"into the empty folder",
         [](LayerDesc &x) {
             x.index = 1;
             x.depth = 1;
         },
         true},
        {"a folder above the empty folder",
         [](LayerDesc &x) {
             x.index = 1;
             x.depth = 0;
             x.flags |= LayerDesc::kFolder;
         },
         true},
        {"blend mode out of range", [](LayerDesc &x) { x.blendMode = 200; }, false},
        {"canvas larger than any paper", [](LayerDesc &x) { x.rect.w = 70000; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LayerDesc desc = d;
        c.change(desc);
        const auto before = names(list);
        const std::int32_t row = list.addLayerFromDesc(desc);
        if (!c.made) {
            EXPECT_EQ(row, -1);
            // A refusal must leave no trace, so the names are compared as well as the -1.
            EXPECT_EQ(names(list), before);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.at(row)->name(), "ベタ");
        EXPECT_EQ(list.at(row)->depth(), desc.depth);
        // Taking the new row out again restores the two-row stack that the next case's index and
        // depth refer to.
        list.removeAt(row);
        list.renumber();
    }
}

TEST_F(LayerCopies, DescriptionColourFillsSingleColourLayers) {
    addPainted(0);
    LayerDesc d;
    d.rect = {0, 0, 100, 80};
    d.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    d.colorBits = 8;
    d.alphaBits = 8;
    d.color = 0x00336699;
    const std::int32_t row = list.addLayerFromDesc(d);
    ASSERT_EQ(row, 1);
    const LayerBase &layer = *list.at(row);
    EXPECT_EQ(layer.type(), kLayerTypeSingleColor);
    // The colour is stored with alpha 0: the layer knows its ink but nothing is drawn yet. Its
    // colour is protected, so 8, the alpha bit of the channel mask, is all that may be written.
    EXPECT_EQ(layer.color(), 0x00336699u);
    EXPECT_EQ(layer.attrs().colorProtect, 255);
    EXPECT_EQ(pixelAt(layer, 5, 5), 0x00336699u);
    EXPECT_EQ(layer.writableChannels(), 8);
}

// A reader makes the layers of many descriptions first (side by side) and adds them later in
// their order: the stack comes out as when each description is added as it comes, default
// names counted in the order of adding.
TEST_F(LayerCopies, LayersMadeBeforehandAreAddedAsTheirDescriptionsAsk) {
    std::vector<LayerDesc> descs(3);
    descs[0].rect = {0, 0, 100, 80}; // no name: the next default name
    descs[1].rect = {-10, 0, 120, 80};
    descs[1].blendMode = 5;
    descs[1].color = 0x00808080;
    descs[1].name = "overlay";
    descs[2].rect = {0, 0, 100, 80};
    descs[2].flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    descs[2].colorBits = 8;
    descs[2].alphaBits = 8;
    descs[2].color = 0x00336699;
    RationedList made{&limits};
    made.setPaperSize({100, 80});
    // Both lists start with one default-named layer, so their name counters agree before the
    // comparison begins.
    for (LayerList *l : {static_cast<LayerList *>(&list), static_cast<LayerList *>(&made)})
        ASSERT_EQ(l->addLayer(0, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal), 0);
    std::vector<std::unique_ptr<LayerBase>> layers;
    for (const LayerDesc &d : descs) {
        layers.push_back(made.makeLayerFromDesc(d));
        ASSERT_NE(layers.back(), nullptr);
    }
    for (std::size_t i = 0; i < descs.size(); ++i) {
        LayerDesc d = descs[i];
        // One index serves both lists because they have equal counts at the top of each round. It
        // points at the top row, so description i lands on row i + 1.
        d.index = static_cast<std::uint16_t>(list.count() - 1);
        ASSERT_EQ(list.addLayerFromDesc(d), static_cast<std::int32_t>(i + 1));
        // The list takes ownership of the layer made earlier, which leaves layers[i] null.
        ASSERT_EQ(made.addLayerFromDesc(d, std::move(layers[i])), static_cast<std::int32_t>(i + 1));
    }
    EXPECT_EQ(names(made), names(list));
    // The first description has no name, so this shows that the number is given on adding: the
    // layer was made before it had a place in the stack, and row 0 already holds the first default
    // name.
    EXPECT_EQ(made.at(1)->name(), "レイヤ 2");
    for (std::int32_t row = 1; row < 4; ++row) {
        SCOPED_TRACE(row);
        const LayerBase &a = *list.at(row), &b = *made.at(row);
        EXPECT_EQ(b.type(), a.type());
        EXPECT_EQ(b.rect(), a.rect());
        EXPECT_EQ(b.color(), a.color());
        EXPECT_EQ(b.attrs().blendMode, a.attrs().blendMode);
        EXPECT_EQ(pixelAt(b, 50, 40), pixelAt(a, 50, 40));
    }
    LayerDesc folder = descs[0];
    folder.flags |= LayerDesc::kFolder;
    EXPECT_EQ(made.makeLayerFromDesc(folder), nullptr) << "a folder is added, not made";
}

TEST_F(LayerCopies, DuplicatesConversionsAndClears) {
    const std::int32_t row = addPainted(0);
    list.at(row)->setName("線画");
    EXPECT_EQ(list.duplicateLayerTo(0, 1), 1);
    list.renumber();
    EXPECT_EQ(list.at(1)->name(), "線画 (コピー)");
    EXPECT_EQ(pixelAt(*list.at(1), 12, 12), 0xFFFF0000u);

    // Converting a layer to the type it already has is refused and changes nothing.
    EXPECT_FALSE(list.convertLayerType(0, kLayerTypeNormal, 0, false, nullptr));
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(list.convertLayerType(0, kLayerTypeSingleColor, 0x00112233, false, &old));
    EXPECT_EQ(list.at(0)->name(), "線画");
    EXPECT_EQ(list.at(0)->type(), kLayerTypeSingleColor);
    // With the fourth argument false the old alpha is kept as it is: the opaque red square stays
    // opaque and only its colour becomes the ink.
    EXPECT_EQ(pixelAt(*list.at(0), 12, 12), 0xFF112233u);
    EXPECT_EQ(old->type(), kLayerTypeNormal);
    // And back: the colour becomes real pixels, the protection goes.
    ASSERT_TRUE(list.convertLayerType(0, kLayerTypeNormal, 0, false, nullptr));
    // The red does not come back. The single-colour layer held only alpha and one ink, so the
    // normal layer gets that ink in its pixels.
    EXPECT_EQ(pixelAt(*list.at(0), 12, 12), 0xFF112233u);
    EXPECT_EQ(list.at(0)->attrs().colorProtect, 0);

    ASSERT_TRUE(list.clearLayer(1, 0x80000000, &old));
    EXPECT_EQ(pixelAt(*list.at(1), 12, 12), 0x80000000u);
    EXPECT_EQ(list.at(1)->name(), "線画 (コピー)");
}

TEST_F(LayerCopies, ASingleColourLayerTakesThePicturesDarknessAsItsInk) {
    // The red square over transparent pixels: its darkness (255 - grey) becomes the ink; a
    // transparent pixel gives no ink whatever its colour.
    const std::int32_t row = addPainted(0);
    ASSERT_TRUE(list.convertLayerType(row, kLayerTypeSingleColor, 0x00112233, true, nullptr));
    // Integer grey with red's weight as a fraction of 65536: 19595 x 255 is 4996725, and shifting
    // right by 16 gives 76. The ink is then 255 - 76 = 179, so the expected pixel is 0xB3112233.
    const std::uint32_t grey = (19595u * 255u) >> 16;
    EXPECT_EQ(pixelAt(*list.at(row), 12, 12), ((255u - grey) << 24) | 0x112233u);
    EXPECT_EQ(pixelAt(*list.at(row), 50, 40) >> 24, 0u);
}

TEST_F(LayerCopies, BakedBorderCopy) {
    const std::int32_t row = addPainted(0);
    EXPECT_EQ(list.bakePlanesCopy(row), nullptr) << "no extra planes, nothing to bake";
    LayerBase &layer = *list.at(row);
    layer.setName("水彩");
    ASSERT_TRUE(layer.fillChannels({10, 10, 10, 10}, 0xFF808080, 15));
    // The planes have to exist before they can be filled. Together with the border value they
    // darken the baked copy, from 0x80 to 0x40 in each colour byte, while alpha stays 0xFF.
    ASSERT_TRUE(layer.createExtraPlanes());
    ASSERT_TRUE(layer.extraPlanes()->fill(0xFF00));
    layer.attrs().borderValue = 255;
    auto baked = list.bakePlanesCopy(row);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(pixelAt(*baked, 12, 12), 0xFF404040u);
    EXPECT_FALSE(baked->hasExtraPlanes());
    EXPECT_EQ(baked->name(), "水彩") << "the source's attributes, name included";
    // Baking works on the copy: the source keeps its pixels and its extra planes.
    EXPECT_EQ(pixelAt(layer, 12, 12), 0xFF808080u);
    EXPECT_TRUE(layer.hasExtraPlanes());
}

TEST_F(LayerCopies, ShiftedCopies) {
    const std::int32_t row = addPainted(0);
    Box dirty;
    auto moved = list.shiftedCopy({30, 5}, *list.at(row), dirty, true);
    ASSERT_NE(moved, nullptr);
    // The dirty box joins the square's old and new places, since both need redrawing: 10..20 x
    // 10..20 and 40..50 x 15..25 together span 10..50 x 10..25, a box of 40 x 15.
    EXPECT_EQ(dirty, (Box{10, 10, 40, 15}));
    EXPECT_EQ(pixelAt(*moved, 42, 17), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*moved, 12, 12) >> 24, 0u);

    const std::int32_t empty = list.addLayer(0, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal);
    ASSERT_NE(list.shiftedCopy({3, 3}, *list.at(empty), dirty, true), nullptr);
    // There is no content to measure here, yet the copy succeeds and the dirty box is replaced by
    // a small non-empty one at the origin instead of keeping the previous result.
    EXPECT_EQ(dirty, (Box{0, 0, 10, 10}));
}

TEST_F(LayerCopies, CropToPaper) {
    addPainted(0);
    // Null means nothing to crop, not failure; the version for all layers says the same with a
    // count of 0 and returns -1 when a copy fails.
    EXPECT_EQ(list.cropLayerToPaper(0), nullptr) << "already inside the paper";
    LayerPtrList out;
    EXPECT_EQ(list.cropAllLayersToPaper(&out), 0);
    EXPECT_TRUE(out.empty());

    const std::int32_t wide = list.addLayer(0, {-20, 0, 150, 80}, 0, 255, kLayerTypeNormal);
    // The fill spans -20..10 across, so it straddles the paper's left edge. After the crop the
    // part from 0 to 10 must still sit at the same paper coordinates, which the pixel at (0, 0)
    // shows.
    list.at(wide)->fillChannels({-20, 0, 30, 10}, 0xFF00FF00, 15);
    EXPECT_EQ(list.cropAllLayersToPaper(&out), 1);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(list.at(wide)->rect(), (Box{0, 0, 100, 80}));
    EXPECT_EQ(pixelAt(*list.at(wide), 0, 0), 0xFF00FF00u);
}

// When a copy cannot be made part-way through, the stack is exactly as before: the same
// layer objects in the same rows, nothing left over.
TEST_F(LayerCopies, FailuresPartWayLeaveTheStackAsItWas) {
    buildFolderStack();
    list.addLayer(3, {-10, -10, 120, 100}, 0, 255, kLayerTypeNormal); // row 4, outside
    list.addLayer(4, {0, 0, 200, 80}, 0, 255, kLayerTypeNormal);      // row 5, outside
    // Pointers as well as names are recorded: a rollback that put equal copies back would pass the
    // name check but fail this one.
    const auto before = objects(list);
    const auto beforeNames = names(list);

    struct Case {
        const char *what;
        std::int32_t ration;
        std::function<bool(RationedList &)> failed;
    };
    // The ration is the number of copies that succeed before one fails, chosen so that the failure
    // comes after some work is done. Two layers stick out of the paper, so 1 stops the second
    // crop; the folder and its two layers need three copies, so 2 stops the last. Note that
    // duplicateFolder reports failure with 0, the other two with -1.
    const std::vector<Case> cases = {
        {"crop all, the second crop fails", 1,
         [](RationedList &l) {
             LayerPtrList out;
             return l.cropAllLayersToPaper(&out) == -1 && out.empty();
         }},
        {"folder contents, the third copy fails", 2,
         [](RationedList &l) {
             Box rect;
             LayerPtrList out;
             return l.moveFolderContents(1, {5, 5}, rect, &out) == -1 && out.empty();
         }},
        {"folder duplicate, the second copy fails", 1,
         [](RationedList &l) { return l.duplicateFolder(1, nullptr, nullptr) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        list.ration(c.ration);
        EXPECT_TRUE(c.failed(list));
        // -1 lifts the limit again, so a later case starts with its own ration and not with what
        // this one left.
        list.ration(-1);
        EXPECT_EQ(objects(list), before);
        EXPECT_EQ(names(list), beforeNames);
        test::expectConsistent(list);
    }
}

TEST_F(LayerCopies, FolderWideOperationsSucceedWhole) {
    buildFolderStack();
    std::int32_t n = 0;
    list.at(1)->setCollapsed(true);
    // The copy goes above the whole folder: the folder is row 1 and its contents rows 2 and 3, so
    // the new folder is row 4. n counts the contents without the folder itself, hence 2.
    EXPECT_EQ(list.duplicateFolder(1, &n, nullptr), 4);
    list.renumber();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(names(list)[4], list.at(1)->name() + " (コピー)");
    EXPECT_TRUE(list.at(4)->isCollapsed());
    EXPECT_EQ(list.at(5)->depth(), 1);
    test::expectConsistent(list);

    Box rect;
    LayerPtrList out;
    // Here the folder's own row is included, so the result is 3 where duplicateFolder reported 2.
    // The out list receives three entries as well, the folder first.
    EXPECT_EQ(list.moveFolderContents(1, {5, 0}, rect, &out), 3);
    EXPECT_EQ(out.count(), 3);
    // Both layers hold the square at 10..20 and move it 5 to the right, so the old and new places
    // together span 10..25 across and 10..20 down.
    EXPECT_EQ(rect, (Box{10, 10, 15, 10}));
    EXPECT_EQ(pixelAt(*list.at(2), 16, 12), 0xFFFF0000u);
    EXPECT_EQ(list.at(1)->name(), out.at(0)->name()) << "the folder keeps its name";
    test::expectConsistent(list);
}

// An empty layer keeps its canvas on the paper, so a move longer than the paper takes all of
// its blank pixels off the canvas: the move still succeeds, alone or with its folder.
TEST_F(LayerCopies, AnEmptyLayerMovesAnyDistance) {
    buildFolderStack();
    const std::int32_t empty = list.addLayer(3, {0, 0, 100, 80}, 0, 255, kLayerTypeNormal);
    ASSERT_EQ(empty, 4);
    // Depth 1 makes the empty layer the folder's third layer, so the folder move below has four
    // rows to report.
    list.at(empty)->setDepth(1);
    list.renumber();
    struct Case {
        const char *what;
        std::function<bool()> move;
    };
    // The cases run one after the other on the same stack, so the second moves the layer that the
    // first already moved. 200 exceeds the paper's height of 80 and 300 its width of 100.
    const std::vector<Case> cases = {
        {"the folder, down past the paper",
         [&] {
             Box rect;
             LayerPtrList out;
             return list.moveFolderContents(1, {-40, 200}, rect, &out) == 4;
         }},
        {"the empty layer alone, left past the paper", [&] {
             Box dirty;
             return list.offsetLayer(empty, {-300, 0}, true, false, dirty, nullptr);
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.move());
        Rect content;
        // False means that no content was found: the move must not turn blank pixels into painted
        // ones.
        EXPECT_FALSE(list.at(empty)->contentBounds(content));
        test::expectConsistent(list);
    }
}

TEST_F(LayerCopies, CopiesCarryTheTexture) {
    const std::int32_t row = addPainted(0);
    LayerBase &layer = *list.at(row);
    Channel grain;
    ASSERT_TRUE(grain.create(8, 8, true));
    grain.fillAll(90);
    auto texture = std::make_unique<TextureItem>();
    ASSERT_TRUE(texture->assignImage(grain, true));
    ASSERT_TRUE(layer.setTexture(std::move(texture), nullptr));
    auto copy = list.duplicateLayerObject(&layer, 0, false);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->hasTexture());
    // A different object with equal contents: the copy has its own texture, so the two layers do
    // not share one.
    EXPECT_NE(copy->texture(), layer.texture());
    EXPECT_TRUE(copy->texture()->equals(*layer.texture()));
    auto moved = list.relocatedCopy(layer, {-10, 0, 110, 80});
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->hasTexture());
    // Taking the attributes of a layer without texture leaves none.
    const std::int32_t plain = addPainted(row);
    // The copy has a texture at this point, so copying attributes has to remove what the source
    // lacks, not just add what it has.
    ASSERT_TRUE(copy->copyAttributes(*list.at(plain)));
    EXPECT_FALSE(copy->hasTexture());
}

TEST_F(LayerCopies, RelocatedCopiesTakeOnlyTheOldCanvas) {
    // A fill makes whole blocks opaque, beyond the 40 x 30 canvas too.
    const std::int32_t row = list.addLayer(0, {0, 0, 40, 30}, 0, 255, kLayerTypeNormal);
    ASSERT_TRUE(list.at(row)->fill(0xFF00FF00));
    auto copy = list.relocatedCopy(*list.at(row), {-10, -10, 80, 60});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rect(), (Box{-10, -10, 80, 60}));
    // (39, 29) is the old canvas's last pixel. (40, 10) and (10, 30) lie one step beyond its right
    // and bottom edges, where the fill's spill would show if whole blocks were copied.
    EXPECT_EQ(pixelAt(*copy, 39, 29), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*copy, 40, 10) >> 24, 0u);
    EXPECT_EQ(pixelAt(*copy, 10, 30) >> 24, 0u);
    EXPECT_EQ(pixelAt(*copy, -5, -5) >> 24, 0u);
}

TEST_F(LayerCopies, ScaledLayers) {
    addPainted(0); // red 10..20 x 10..20 on a 100 x 80 paper
    const std::int32_t row = addPainted(0);
    const auto before = objects(list);
    LayerCacheCtx cache;
    // The cache is filled from the layer before scaling, so the test can see that scaleLayer marks
    // it as out of date.
    ASSERT_TRUE(cache.cacheLayer(row, list.at(row)));
    Box dirty;
    std::unique_ptr<LayerBase> old;
    // The two sizes only give the factor, here 2; the canvas stays on the paper. The replaced
    // layer is handed back through old, and the pointer check shows that it is the original
    // object.
    ASSERT_TRUE(list.scaleLayer(row, {100, 80}, {200, 160}, dirty, &cache, &old));
    EXPECT_EQ(old.get(), before[static_cast<std::size_t>(row)]);
    EXPECT_EQ(cache.state(), LayerCacheCtx::kStale) << "the cache held the old pixels";
    const LayerBase &scaled = *list.at(row);
    EXPECT_EQ(scaled.rect(), (Box{0, 0, 100, 80}));
    Rect content;
    ASSERT_TRUE(scaled.contentBounds(content));
    // Rect holds left, top, right and bottom, while Box holds a corner and a size. The square
    // 10..20 doubles to 20..40; the dirty box below joins both places as 10..40, written as 10,
    // 10, 30, 30.
    EXPECT_EQ(content, (Rect{20, 20, 40, 40}));
    EXPECT_EQ(pixelAt(scaled, 30, 30), 0xFFFF0000u);
    EXPECT_EQ(dirty, (Box{10, 10, 30, 30}));
    EXPECT_EQ(scaled.name(), old->name());

    // Down to a quarter of the area; refusals and failures leave the stack as it was.
    ASSERT_TRUE(list.scaleLayer(0, {100, 80}, {50, 40}, dirty, nullptr, nullptr));
    ASSERT_TRUE(list.at(0)->contentBounds(content));
    EXPECT_EQ(content, (Rect{5, 5, 10, 10}));
    const auto now = objects(list);
    // Four ways to be turned down: a target of 7 x 40, a source width of 0, a row that does not
    // exist and a copy that cannot be made. One comparison of the objects at the end covers them
    // all.
    EXPECT_FALSE(list.scaleLayer(row, {100, 80}, {7, 40}, dirty, nullptr, nullptr));
    EXPECT_FALSE(list.scaleLayer(row, {0, 80}, {50, 40}, dirty, nullptr, nullptr));
    EXPECT_FALSE(list.scaleLayer(9, {100, 80}, {50, 40}, dirty, nullptr, nullptr));
    list.ration(0);
    EXPECT_FALSE(list.scaleLayer(row, {100, 80}, {50, 40}, dirty, nullptr, nullptr));
    list.ration(-1);
    EXPECT_EQ(objects(list), now);
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST_F(LayerCopies, PreviewsFollowTheirImage) {
    const std::int32_t row = addPainted(0);
    LayerBase &layer = *list.at(row);
    ASSERT_TRUE(layer.hasPreview());
    Box changed = layer.rect();
    // The preview is brought up to date on request, so the pixel is read only after this call. The
    // clone below is read without such a call, which is how the test tells a copied preview from a
    // redrawn one.
    ASSERT_TRUE(layer.preview()->update(changed));
    EXPECT_EQ(*layer.preview()->pixels().pixel32(12, 12), 0xFFFF0000u);

    auto copy = list.cloneLayer(row);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->hasPreview());
    EXPECT_EQ(*copy->preview()->pixels().pixel32(12, 12), 0xFFFF0000u) << "copied, not redrawn";

    // The thumbnail shows the paper scaled into its placement.
    layer.fillChannels(layer.rect(), 0xFF0000FF, 15);
    ASSERT_TRUE(layer.updateThumbnail(layer.rect()));
    const Box place = layer.thumbPlacement();
    // The 100 x 80 paper keeps its proportions: at a width of 32 its height is 32 x 80 / 100 =
    // 25.6, held as 25 rows. They start at row 3, so row 15 shows the layer and row 0 stays blank.
    EXPECT_EQ(place, (Box{0, 3, 32, 25}));
    EXPECT_EQ(*layer.thumbnail().pixel32(16, 15), 0xFF0000FFu);
    EXPECT_EQ(*layer.thumbnail().pixel32(16, 0), 0u) << "outside the placement";

    // Re-creating a layer replaces its image; the preview must not keep reading the old one.
    ASSERT_TRUE(layer.create(list.paperSize(), {0, 0, 50, 50}, layer.attrs()));
    ASSERT_TRUE(layer.hasPreview());
    changed = layer.rect();
    EXPECT_TRUE(layer.preview()->update(changed));
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// A 32-bit bitmap of w x h, every pixel `color`, with one black pixel at (0, 0).
void makeBitmap(BMP &bmp, std::int32_t w, std::int32_t h, std::uint32_t color) {
    ASSERT_TRUE(bmp.create(w, h, 32));
    BmpBMPIF rows(&bmp);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = x == 0 && y == 0 ? 0xFF000000 : color;
            // rowAt gives the address of pixel (x, y), and the four bytes are copied as one 32-bit
            // value, without asking the row memory to be aligned for it.
            std::memcpy(rows.rowAt(x, y), &v, 4);
        }
    }
}

TEST_F(LayerCopies, BitmapsBecomeLayers) {
    addPainted(0);
    BMP big;
    makeBitmap(big, 120, 90, 0xFF445566);
    Box content;
    const std::int32_t row = list.addImageLayer(0, big, nullptr, content);
    ASSERT_EQ(row, 1);
    // The bitmap is larger than the 100 x 80 paper in both directions, and nothing is cut off: the
    // canvas grows to hold it.
    EXPECT_EQ(list.at(row)->rect(), (Box{0, 0, 120, 90})) << "canvas covers the bitmap";
    EXPECT_EQ(content, (Box{0, 0, 120, 90}));
    EXPECT_EQ(pixelAt(*list.at(row), 119, 89), 0xFF445566u);

    // From a description: pasted at its point, attributes kept, darkness as alpha.
    BMP small;
    makeBitmap(small, 4, 4, 0xFFFFFFFF);
    LayerDesc d;
    // The description's corner decides where the bitmap goes; its size is the canvas, far larger
    // than the 4 x 4 picture.
    d.rect = {10, 20, 100, 80};
    d.opacity = 128;
    d.flags = LayerDesc::kVisible | LayerDesc::kAlphaFromImage;
    d.name = "スキャン";
    const std::int32_t scanned = list.addImageLayer(1, small, &d, content);
    ASSERT_EQ(scanned, 2);
    const LayerBase &layer = *list.at(scanned);
    EXPECT_EQ(layer.name(), "スキャン");
    EXPECT_EQ(layer.attrs().opacity, 128);
    EXPECT_EQ(pixelAt(layer, 10, 20) >> 24, 0xFFu) << "black: opaque";
    EXPECT_EQ(pixelAt(layer, 11, 20) >> 24, 0u) << "white: transparent";
    // With darkness as alpha, the white pixels vanish and only the black one at the bitmap's
    // origin counts as content, so the box is 1 x 1 at the paste point.
    EXPECT_EQ(content, (Box{10, 20, 1, 1}));
}

TEST(PaperFromImage, SizeResolutionAndPixels) {
    BMP bmp;
    makeBitmap(bmp, 40, 30, 0xFF808080);
    // 3780 pixels per metre times 0.0254 metres per inch is 96.012, which the paper holds as 96.
    bmp.setXPelsPerMeter(3780);
    PaperLimits limits;
    Paper paper(&limits);
    ASSERT_TRUE(paper.setupFromImage(bmp));
    EXPECT_EQ(paper.size(), (Size{40, 30}));
    EXPECT_EQ(paper.resolution(), 96);
    std::uint32_t v = 0;
    ASSERT_TRUE(paper.layers().at(0)->getPixel({39, 29}, v));
    EXPECT_EQ(v, 0xFF808080u);
}

} // namespace
} // namespace morvane
