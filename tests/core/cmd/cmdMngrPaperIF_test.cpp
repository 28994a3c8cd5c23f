#include "core/cmd/cmdMngr.h"

#include "core/base/blkPlanes.h"
#include "core/base/dib32.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

// A paper of 64 x 64 with rows: 0 the first layer, 1 a folder, 2 a layer in it, 3 a layer
// reaching outside the paper.
class PaperIFTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    void SetUp() override {
        Paper &paper = mgr.paper();
        ASSERT_TRUE(paper.setup({64, 64}, 72));
        LayerList &layers = paper.layers();
        ASSERT_EQ(layers.addFolder(0, 255, true, 0, nullptr), 1);
        ASSERT_EQ(layers.addLayer(1, Box{0, 0, 64, 64}, 0, 255, 1), 2);
        layers.at(2)->setDepth(1);
        ASSERT_EQ(layers.addLayer(2, Box{-10, 0, 64, 64}, 0, 255, 1), 3);
        layers.at(3)->setDepth(0);
        layers.buildRows();
        ifc = &mgr;
    }
    CmdMngr mgr;
    PaperIF *ifc = nullptr;
};

TEST_F(PaperIFTest, LayerAndPaperQueries) {
    std::int32_t index = 3;
    Box rect;
    ASSERT_TRUE(ifc->query(8, &index, &rect));
    EXPECT_EQ(rect, (Box{-10, 0, 64, 64}));
    index = 9;
    EXPECT_FALSE(ifc->query(8, &index, &rect));
    std::int32_t outside = 0;
    ASSERT_TRUE(ifc->query(30, &outside, nullptr));
    EXPECT_EQ(outside, 1);
    // Nothing is painted yet, so no layer answers at a point; paint the top one.
    LayerAtPointQuery at{0, {5, 5}};
    ASSERT_TRUE(ifc->query(13, &at, nullptr));
    EXPECT_EQ(at.result, -1);
    ASSERT_TRUE(mgr.paper().layers().at(2)->fillChannels(Box{0, 0, 8, 8}, 0xFF112233u, 15));
    ASSERT_TRUE(ifc->query(13, &at, nullptr));
    EXPECT_EQ(at.result, 2);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(ifc->layerPixel(2, {5, 5}, pixel));
    EXPECT_EQ(pixel, 0xFF112233u);
    EXPECT_FALSE(ifc->layerPixel(4, {5, 5}, pixel));
    mgr.paper().layers().at(2)->attrs().visible = 0;
    ASSERT_TRUE(ifc->query(13, &at, nullptr));
    EXPECT_EQ(at.result, -1) << "hidden layers are passed over";
    EXPECT_FALSE(ifc->query(6, &index, nullptr)) << "codes without an answer";
}

TEST_F(PaperIFTest, FolderAtDepthAndPaintedBounds) {
    const struct {
        std::int32_t layer, depth, folder;
    } cases[] = {{2, 0, 1}, {2, 1, -1}, {3, 1, -1}, {0, 0, -1}, {9, 0, -1}};
    for (const auto &c : cases) {
        std::int32_t index = c.layer;
        std::int32_t depth = c.depth;
        ASSERT_TRUE(ifc->query(21, &index, &depth));
        EXPECT_EQ(depth, c.folder) << c.layer << " at depth " << c.depth;
    }
    std::int32_t index = 2;
    Box rect;
    EXPECT_FALSE(ifc->query(10, &index, &rect));
    EXPECT_EQ(rect, (Box{0, 0, 8, 8}));
    ASSERT_TRUE(mgr.paper().layers().at(2)->fillChannels(Box{4, 5, 10, 6}, 0x80FFFFFFu, 15));
    ASSERT_TRUE(ifc->query(10, &index, &rect));
    EXPECT_EQ(rect, (Box{4, 5, 10, 6}));
}

TEST_F(PaperIFTest, RangeQueriesRefuseEmptyOrMalformedRanges) {
    RowRange range{3, 1};
    ASSERT_TRUE(ifc->query(26, &range, nullptr));
    EXPECT_EQ(range.a, -1) << "a above b";
    range = {0, 3};
    ASSERT_TRUE(ifc->query(26, &range, nullptr));
    EXPECT_EQ(range.a, 3);
    std::int32_t folder = 1;
    MemberCount count{1, 0};
    EXPECT_FALSE(ifc->query(28, &folder, &count));
    count = {0, 0};
    ASSERT_TRUE(ifc->query(28, &folder, &count));
    EXPECT_EQ(count.count, 1);
}

TEST_F(PaperIFTest, VisibleCountsTakeFoldersWhole) {
    VisibleCount visible;
    ASSERT_TRUE(ifc->query(16, &visible, nullptr));
    EXPECT_EQ(visible.count, 3); // the first layer, the folder's member, the last layer
    EXPECT_EQ(visible.index, 0);
    mgr.paper().layers().at(1)->attrs().visible = 0;
    ASSERT_TRUE(ifc->query(16, &visible, nullptr));
    EXPECT_EQ(visible.count, 2) << "a hidden folder's members count nothing";
    std::int32_t folder = 1;
    ASSERT_TRUE(ifc->query(24, &folder, &visible));
    EXPECT_EQ(visible.count, 0) << "fewer than two members";
    std::int32_t notFolder = 2;
    ASSERT_TRUE(ifc->query(24, &notFolder, &visible));
    EXPECT_EQ(static_cast<std::int16_t>(visible.count), -1);
}

class CountingBuilder : public ClipBlockBuilder {
public:
    std::vector<std::uint8_t> block(std::int32_t &code) {
        ++calls;
        code = 0;
        return {1, 2, 3};
    }
    std::vector<std::uint8_t> paperImage(const Paper &, std::intptr_t, std::int32_t &c) override {
        return block(c);
    }
    std::vector<std::uint8_t> paperAttributes(const Paper &, std::int32_t &c) override {
        return block(c);
    }
    std::vector<std::uint8_t> layerAttributes(const Paper &, std::int32_t, const void *,
                                              std::int32_t &c) override {
        return block(c);
    }
    std::vector<std::uint8_t> layerImage(const Paper &, std::int32_t, std::int32_t,
                                         std::int32_t &c) override {
        return block(c);
    }
    std::vector<std::uint8_t> layerChannel(const Paper &, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t &c) override {
        return block(c);
    }
    int calls = 0;
};

TEST_F(PaperIFTest, ClipboardBlocksRefuseWhatDoesNotExist) {
    const struct {
        std::int32_t kind;
        std::intptr_t argument;
        bool built;
    } cases[] = {{1, 0, true},
                 {4, 2, true},
                 {4, 9, false},
                 {5, 2 | (1 << 16), true},
                 {5, 2 | (2 << 16), false},
                 {7, 0, false}};
    for (const auto &c : cases) {
        CountingBuilder builder;
        std::int32_t code = -1;
        const auto block = ifc->clipboardBlock(builder, c.kind, c.argument, &code);
        EXPECT_EQ(!block.empty(), c.built) << c.kind;
        EXPECT_EQ(builder.calls, c.built ? 1 : 0) << c.kind;
        EXPECT_EQ(code, c.built ? 0 : 25) << c.kind;
    }
}

TEST_F(PaperIFTest, CollapsingTouchesFoldersOnly) {
    int marker = 0;
    EXPECT_FALSE(ifc->layerOperation(8, 2, &marker));
    EXPECT_FALSE(mgr.paper().layers().at(2)->isCollapsed());
    ASSERT_TRUE(ifc->layerOperation(8, 1, &marker));
    EXPECT_TRUE(mgr.paper().layers().at(1)->isCollapsed());
    ASSERT_TRUE(ifc->layerOperation(8, 1, nullptr));
    EXPECT_FALSE(mgr.paper().layers().at(1)->isCollapsed());
}

TEST_F(PaperIFTest, LayerPixelsReachImagesThroughTheLayerCache) {
    ASSERT_TRUE(mgr.paper().layers().at(2)->fillChannels(Box{3, 2, 5, 4}, 0xFF112233u, 15));
    Dib32 image;
    ASSERT_TRUE(image.create(10, 8, true));
    ASSERT_TRUE(ifc->layerOperation(2, 2, &image));
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 10; ++x) {
            std::uint32_t expected = 0;
            ASSERT_TRUE(ifc->layerPixel(2, {x, y}, expected));
            std::uint32_t got = 0;
            std::memcpy(&got, image.getPixelPtr(x, y), 4);
            EXPECT_EQ(got, expected) << x << "," << y;
        }
    EXPECT_FALSE(ifc->layerOperation(2, 7, &image)) << "no such layer";
    EXPECT_FALSE(ifc->layerOperation(2, 2, nullptr));
}

TEST_F(PaperIFTest, PlaneTransfersCheckTheirRecordsBeforeTheCache) {
    BlkPlaneGA8 planes;
    ASSERT_TRUE(planes.create(Box{0, 0, 16, 16}, true));
    PlaneArray1 *slots[2] = {};
    const Box area{2, 2, 8, 8};
    struct Case {
        std::int32_t first;
        std::int32_t count;
        bool done;
    };
    for (const Case c :
         {Case{3, 2, true}, Case{0, 1, false}, Case{4, 2, false}, Case{-1, 2, false}}) {
        CachePlaneTransfer transfer{c.first, c.count, &planes, slots, &area};
        EXPECT_EQ(ifc->layerOperation(4, reinterpret_cast<std::intptr_t>(&transfer), nullptr),
                  c.done)
            << c.first << " " << c.count;
    }
    ASSERT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[0], ifc->layerCacheSlot(3));
    EXPECT_FALSE(ifc->layerOperation(4, 0, nullptr));
    EXPECT_FALSE(ifc->layerOperation(3, 0, nullptr));
}

} // namespace
} // namespace morvane
