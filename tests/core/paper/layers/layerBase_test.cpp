/*
 * Exercises layers through the base-class pointers that a layer list hands out: ordinary,
 * single-colour and folder layers, with their pixel planes, optional extra planes, thumbnails,
 * blend settings and flattened copies. Tests build a layer, change it through its own calls or
 * directly in its planes, then read single pixels back at edges and block borders, where clipping
 * or offset errors would show. Pixel values pack plane 0 in the lowest byte and alpha, plane 3, in
 * the highest, and channel masks use bit n for plane n. Failure results matter as much as pixels:
 * folders, missing planes and empty areas must be refused or ignored in a defined way.
 */
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerList.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace morvane {
namespace {

class LayerClasses : public ::testing::Test {
protected:
    void SetUp() override { list.setPaperSize({100, 50}); }
    // The non-fatal check is needed because gtest's ASSERT macros cannot be used in a function
    // that returns a value; a null layer would be recorded as a failure and still returned.
    std::unique_ptr<LayerBase> make(std::int32_t type, const Box &rect) {
        auto layer = list.createLayer(0, rect, type, 0, 255);
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // Declared before the list, which holds its address, so that it is constructed first and
    // destroyed last.
    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(LayerClasses, TypeNamesAndWritableChannels) {
    EXPECT_STREQ(layerTypeName(2), "単色レイヤ");
    EXPECT_STREQ(layerTypeName(3), "レイヤフォルダ");
    EXPECT_STREQ(layerTypeName(7), "unknown LayerType");
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    struct Case {
        std::uint8_t alphaProtect;
        std::uint8_t colorProtect;
        std::int32_t channels;
    };
    // Bits 1, 2 and 4 are the colour planes and 8 is alpha, so protecting alpha leaves 15 - 8 = 7,
    // protecting colour leaves 8, and both together leave nothing writable.
    for (const Case &c : {Case{0, 0, 15}, Case{1, 0, 7}, Case{0, 1, 8}, Case{1, 1, 0}}) {
        layer->attrs().alphaProtect = c.alphaProtect;
        layer->attrs().colorProtect = c.colorProtect;
        EXPECT_EQ(layer->writableChannels(), c.channels);
    }
}

// A layer of a large paper has its planes made, filled and compacted side by side on the
// worker threads: each plane comes out as it does one plane after another.
TEST_F(LayerClasses, ALargeLayerComesOutAlikeOnEveryThreadCount) {
    // With 64-pixel blocks, 9000 pixels need 141 blocks a side, so a plane has 141 * 141 = 19881
    // blocks, above the 16384 checked below.
    constexpr std::int32_t kSide = 9000;
    list.setPaperSize({kSide, kSide});
    // Per plane, per block: its value, whether it holds pixels and whether it is stale.
    using Records = std::vector<std::tuple<std::uint32_t, bool, bool>>;
    // Hides the fixture's helper of the same name. The thread count is set before the layer is
    // created, so creation, filling, writing and compaction all run under it.
    const auto make = [&](std::int32_t type, std::size_t threads, std::uint64_t &freed) {
        const ScopedThreadCount scoped(threads);
        std::unique_ptr<LayerBase> layer = list.createLayer(0, {0, 0, kSide, kSide}, type, 0, 255);
        EXPECT_TRUE(layer != nullptr && layer->initImage());
        BlkPlanes &image = *layer->image();
        EXPECT_GE(std::int64_t{image.grid.cols} * image.grid.rows, 16384);
        // One block row: a run of one colour (blocks that collapse), then a ramp.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kSide) * 4);
        // The first 640 pixels, ten whole blocks, give each plane one constant byte (0x40 to
        // 0x43). After that, all four bytes of a pixel hold its x modulo 256, so those blocks are
        // not uniform.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = i < 4 * 640 ? static_cast<std::uint8_t>(0x40 + i % 4)
                                 : static_cast<std::uint8_t>(i / 4);
        // Rows 128 to 191 fill the third block row exactly; a range off the 64-pixel grid would
        // leave blocks partly written, and the run of one colour would no longer fill them.
        for (std::int32_t y = 128; y < 192; ++y)
            image.writeRow(Point{0, y}, kSide, row.data(), static_cast<std::int32_t>(row.size()));
        freed = layer->compact();
        Records records;
        for (std::int32_t p = 0; p < image.planeCount; ++p)
            for (const ImgBlock &block : image.plane(p)->blocks)
                records.emplace_back(block.value, block.hasData, block.stale);
        return records;
    };
    for (const std::int32_t type : {kLayerTypeNormal, kLayerTypeSingleColor}) {
        SCOPED_TRACE(type);
        std::uint64_t alone = 0;
        std::uint64_t spread = 0;
        const Records one = make(type, 1, alone);
        // Without this, two runs that both freed nothing would pass the comparison of the freed
        // amounts.
        EXPECT_GT(alone, 0u);
        EXPECT_TRUE(one == make(type, 8, spread));
        EXPECT_EQ(alone, spread);
    }
}

// Reading a folder gives white with zero alpha, and fills report success while storing nothing, so
// callers can treat it like other layers. Only the request for extra planes fails.
TEST_F(LayerClasses, FoldersHaveNoPixels) {
    auto folder = make(kLayerTypeFolder, {0, 0, 100, 50});
    std::uint32_t v = 0;
    EXPECT_TRUE(folder->getPixel({5, 5}, v));
    EXPECT_EQ(v, 0xFFFFFFu);
    EXPECT_TRUE(folder->fill(0xFF000000));
    EXPECT_TRUE(folder->fillChannels({0, 0, 4, 4}, 0xFF000000, 15));
    EXPECT_FALSE(folder->createExtraPlanes());
    EXPECT_EQ(folder->image()->usedBytes(), 0u);
}

// A layer that covers the paper exactly counts as inside; sticking out by one pixel on one side is
// enough. {1, 0, 100, 50} ends at x = 101 on a paper 100 wide.
TEST_F(LayerClasses, OutsideThePaper) {
    EXPECT_FALSE(make(kLayerTypeNormal, {0, 0, 100, 50})->isOutsidePaper());
    EXPECT_TRUE(make(kLayerTypeNormal, {-1, 0, 100, 50})->isOutsidePaper());
    EXPECT_TRUE(make(kLayerTypeNormal, {1, 0, 100, 50})->isOutsidePaper());
    EXPECT_TRUE(make(kLayerTypeNormal, {0, 0, 100, 51})->isOutsidePaper());
}

TEST_F(LayerClasses, ExtraPlanesAndThumbnail) {
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    Box area{0, 0, 10, 10};
    std::unique_ptr<PlaneArrayN> flat;
    EXPECT_TRUE(layer->extractExtraPlanes(area, flat)) << "none: nothing to copy";
    EXPECT_EQ(flat, nullptr);
    ASSERT_TRUE(layer->createExtraPlanes());
    BlkPlaneGA8 *planes = layer->extraPlanes();
    EXPECT_TRUE(layer->createExtraPlanes());
    EXPECT_EQ(layer->extraPlanes(), planes) << "matching planes are kept";
    // Mask 2 selects plane 1, which takes its value from the second byte, 0x2A; the grey plane is
    // left alone.
    planes->fillBox({2, 3, 1, 1}, 0x2A00, 2);
    ASSERT_TRUE(layer->extractExtraPlanes(area, flat));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->planeCount, 2);

    ASSERT_TRUE(layer->resizeThumbnail({20, 10}));
    // 6 + 20 / 2 and 11 + 10 / 2 are both 16, so the picture is centred on (16, 16). The pixel
    // read next lies inside it and is still 0, because resizing does not draw the layer.
    EXPECT_EQ(layer->thumbPlacement(), (Box{6, 11, 20, 10})) << "small papers stay unscaled";
    EXPECT_EQ(*layer->thumbnail().pixel32(10, 15), 0u);
}

TEST_F(LayerClasses, ExtraPlaneAccessAndCopy) {
    auto layer = make(kLayerTypeNormal, {-10, 0, 100, 50});
    PlaneArray1 edit;
    ASSERT_TRUE(edit.create({-20, -5, 90, 20}, true));
    ASSERT_TRUE(edit.fill(0));
    // Boxes are in paper coordinates, not offsets into the array: x from -3 to 66 lies within the
    // array's -20 to 69.
    ASSERT_TRUE(edit.fillBox({-3, 2, 70, 3}, 0x7A, 1));
    BMPIFProxy image(&edit);
    EXPECT_EQ(layer->planeAt(1), nullptr);
    EXPECT_FALSE(layer->copyExtraPlane(image, 1, edit.rect, edit.rect.position()))
        << "no extra planes yet";

    ASSERT_TRUE(layer->createExtraPlanes());
    BlkPlaneGA8 &planes = *layer->extraPlanes();
    EXPECT_EQ(layer->planeAt(0), planes.plane(0));
    EXPECT_EQ(layer->planeAt(1), planes.borderPlane());
    EXPECT_EQ(layer->planeAt(2), nullptr);
    EXPECT_EQ(layer->planeAt(-1), nullptr);
    BlkPlaneA8 single;
    ASSERT_TRUE(single.create({0, 0, 8, 8}, true));
    EXPECT_EQ(single.borderPlane(), nullptr) << "one plane has no border plane";

    // Moved to (50, 40): it crosses a block edge and is cut at the layer's right edge (90).
    ASSERT_TRUE(layer->copyExtraPlane(image, 1, {-3, 2, 70, 3}, {50, 40}));
    const BlkImgChannel &border = *planes.borderPlane();
    struct Probe {
        Point at;
        std::uint8_t value;
    };
    // The 70 columns starting at x = 50 are cut to 40, ending at 89. Columns 63 and 64 sit on
    // either side of a block edge, and the zero probes lie just left of, below and above the
    // copied rows 40 to 42.
    for (const Probe &p :
         {Probe{{50, 40}, 0x7A}, Probe{{89, 42}, 0x7A}, Probe{{63, 41}, 0x7A},
          Probe{{64, 41}, 0x7A}, Probe{{49, 40}, 0}, Probe{{50, 43}, 0}, Probe{{50, 39}, 0}})
        EXPECT_EQ(*border.pixelAddress(p.at), p.value) << p.at.x << "," << p.at.y;
    EXPECT_EQ(*planes.plane(0)->pixelAddress(Point{60, 41}), 0) << "the grey plane stays";

    Dib32 colour;
    ASSERT_TRUE(colour.create(4, 4, true));
    DibBMPIF wide(&colour, true);
    EXPECT_FALSE(layer->copyExtraPlane(wide, 1, {0, 0, 4, 4}, {0, 0})) << "one byte per pixel";
    auto folder = make(kLayerTypeFolder, {0, 0, 100, 50});
    EXPECT_FALSE(folder->copyExtraPlane(image, 1, edit.rect, {0, 0}));
}

TEST_F(LayerClasses, BlendParamsComeFromTheLayer) {
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    layer->attrs().init(5, 77, 1);
    // The initialiser takes mode, opacity and alpha protection; visibility and the border value of
    // 128 are defaults it sets itself.
    EXPECT_EQ(layer->attrs().borderValue, 128);
    EXPECT_EQ(layer->attrs().visible, 1);
    EXPECT_EQ(layer->attrs().alphaProtect, 1);
    layer->attrs().borderValue = 40;
    BlendParams params;
    ASSERT_TRUE(reserveScratch(params.rowScratch, 64));
    setFromLayer(params, *layer);
    EXPECT_EQ(params.opacity, 77u);
    EXPECT_EQ(params.mode, 5);
    EXPECT_EQ(params.borderValue, 40u);
    EXPECT_EQ(params.borderPlane, nullptr) << "no extra planes, no border";
    EXPECT_NE(params.rowScratch.data(), nullptr) << "the scratch is not the layer's business";
    ASSERT_TRUE(layer->createExtraPlanes());
    // The parameters keep a pointer to the layer's own border plane, taken at the time of the
    // call. They must be set again after the extra planes are created, and must not be used once
    // those planes are gone.
    setFromLayer(params, *layer);
    EXPECT_EQ(params.borderPlane, layer->extraPlanes()->plane(1));
    params.release();
    EXPECT_EQ(params.rowScratch.data(), nullptr);
    EXPECT_EQ(scratchBytes(params.rowScratch), 0u);
}

TEST_F(LayerClasses, RenderAndThumbnailFollowTheImage) {
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    ASSERT_TRUE(layer->fill(0xFF336699));
    // The thumbnail update brings the preview up to date, which the render then shows.
    ASSERT_TRUE(layer->updateThumbnail(layer->rect()));
    const Box placed = layer->thumbPlacement();
    EXPECT_EQ(*layer->thumbnail().pixel32(placed.x, placed.y), 0xFF336699u);
    Dib32 shown;
    ASSERT_TRUE(layer->renderTo(shown, Size{40, 40}));
    // The aspect ratio is kept: 100 x 50 fitted into 40 x 40 scales by 0.4 to 40 x 20, so (39, 19)
    // is the last pixel.
    EXPECT_EQ(shown.size(), (Size{40, 20}));
    EXPECT_EQ(*shown.pixel32(0, 0), 0xFF336699u);
    EXPECT_EQ(*shown.pixel32(39, 19), 0xFF336699u);
    auto folder = make(kLayerTypeFolder, {0, 0, 100, 50});
    EXPECT_FALSE(folder->renderTo(shown, Size{0, 40}));
}

TEST_F(LayerClasses, PlaneCopiesAndTheBakedBorder) {
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    ASSERT_TRUE(layer->fill(0x80808080));
    ASSERT_TRUE(layer->fillChannels({12, 12, 1, 1}, 0x11000000, 8));
    std::unique_ptr<BlkImgChannel> plane;
    ASSERT_TRUE(layer->extractPlane(3, plane));
    EXPECT_EQ(*plane->pixelAddress(Point{12, 12}), 0x11);
    EXPECT_EQ(*plane->pixelAddress(Point{13, 12}), 0x80);
    EXPECT_FALSE(layer->extractPlane(4, plane));

    ASSERT_TRUE(layer->createExtraPlanes());
    ASSERT_TRUE(layer->extraPlanes()->fill(0xFF00)); // the border plane at 255
    layer->attrs().borderValue = 255;
    // The first argument is where the copy is placed, the second the area taken from the layer.
    // Width 200 from x = 10 is cut at the layer's edge to 90, and copy pixel (2, 2) is layer pixel
    // (12, 12).
    auto flat = layer->copyFlattened(Point{0, 0}, Box{10, 10, 200, 20});
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->box(), (Box{0, 0, 90, 20}));
    // The grey plane was filled with 0, so the border darkens colour 128 to 64, while the alpha
    // painted as 0x11 comes through unchanged.
    EXPECT_EQ(*flat->plane(0)->pixelAddress(Point{5, 5}), 64);
    EXPECT_EQ(*flat->plane(3)->pixelAddress(Point{2, 2}), 0x11);
    // Column 100 is one past the last, so nothing of the area is left and no copy is made.
    EXPECT_EQ(layer->copyFlattened(Point{0, 0}, Box{100, 0, 5, 5}), nullptr);
    EXPECT_EQ(*layer->image()->plane(0)->pixelAddress(Point{5, 5}), 0x80) << "the layer stays";

    // Unlike the copy, this changes the layer itself and drops its extra planes, so the border
    // cannot be applied a second time.
    ASSERT_TRUE(layer->flattenBorderPlane());
    EXPECT_EQ(*layer->image()->plane(2)->pixelAddress(Point{99, 49}), 64);
    EXPECT_FALSE(layer->hasExtraPlanes());
    EXPECT_TRUE(make(kLayerTypeSingleColor, {0, 0, 100, 50})->flattenBorderPlane());
    auto folder = make(kLayerTypeFolder, {0, 0, 100, 50});
    EXPECT_FALSE(folder->flattenBorderPlane());
    EXPECT_FALSE(folder->extractPlane(0, plane));
}

TEST_F(LayerClasses, FlattenedCopiesOfSingleColourLayersAndTextures) {
    auto single = make(kLayerTypeSingleColor, {0, 0, 100, 50});
    single->setColor(0x00112233);
    // Mask 8 paints alpha only; the colour comes from the layer's single colour, and unpainted
    // pixels keep alpha 0.
    ASSERT_TRUE(single->fillChannels({12, 12, 3, 3}, 0x80000000, 8));
    auto flat = single->copyFlattened(Point{0, 0}, Box{10, 10, 30, 20});
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->box(), (Box{0, 0, 30, 20}));
    std::uint32_t v = 0;
    ASSERT_TRUE(flat->getPixel(Point{2, 2}, v));
    EXPECT_EQ(v, 0x80112233u) << "the colour with the painted alpha";
    ASSERT_TRUE(flat->getPixel(Point{29, 19}, v));
    EXPECT_EQ(v, 0x00112233u);

    // The texture is met where the pixels lie on the paper, wherever the copy is put.
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    ASSERT_TRUE(layer->fill(0xFF808080));
    Channel grain;
    ASSERT_TRUE(grain.create(16, 8, true));
    // The cast wraps values above 255: at (15, 7) the sum 255 + 14 = 269 is stored as 13.
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            *grain.getPixelPtr(x, y) = static_cast<std::uint8_t>(x * 17 + y * 2);
    auto texture = std::make_unique<TextureItem>();
    ASSERT_TRUE(texture->assignImage(grain, true));
    ASSERT_TRUE(layer->setTexture(std::move(texture), nullptr));
    auto textured = layer->copyFlattened(Point{50, 40}, Box{10, 10, 20, 5});
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->box(), (Box{50, 40, 20, 5}));
    std::uint8_t expected[20];
    // The row is read at the source position (10, 10), not at the copy's (50, 40). As the layer's
    // alpha is 255, the texture value itself must appear as the copy's alpha.
    ASSERT_TRUE(layer->textureSource()->readRow(10, 10, 20, expected));
    for (std::int32_t k = 0; k < 20; ++k) {
        ASSERT_TRUE(textured->getPixel(Point{50 + k, 40}, v));
        EXPECT_EQ(v >> 24, expected[k]) << k;
    }
    EXPECT_EQ(*layer->image()->plane(3)->pixelAddress(Point{10, 10}), 0xFF) << "the layer stays";
}

} // namespace
} // namespace morvane
