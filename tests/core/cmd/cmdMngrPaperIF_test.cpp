#include "core/cmd/cmdMngr.h"

#include "core/paper/blendDispatch.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerBase.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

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

TEST_F(PaperIFTest, CollapsingTouchesFoldersOnly) {
    int marker = 0;
    EXPECT_FALSE(ifc->layerOperation(8, 2, &marker));
    EXPECT_FALSE(mgr.paper().layers().at(2)->isCollapsed());
    ASSERT_TRUE(ifc->layerOperation(8, 1, &marker));
    EXPECT_TRUE(mgr.paper().layers().at(1)->isCollapsed());
    ASSERT_TRUE(ifc->layerOperation(8, 1, nullptr));
    EXPECT_FALSE(mgr.paper().layers().at(1)->isCollapsed());
}

} // namespace
} // namespace morvane
