/*
 * Checks the layer, mask, clipboard and outline calls of PaperIF against small papers that are
 * built directly through the layer and mask lists, without running commands. The fixture prepares
 * one CmdMngr per test and reads it through a PaperIF pointer to the same object, so a change made
 * on the paper shows at once in the next query. Row numbers are written into the expectations,
 * which makes the order of insertion in the fixture part of every result. The test of mask and
 * target operations builds a manager of its own for each case and compares a full print of the
 * paper before and after the call.
 */
#include "core/cmd/cmdMngr.h"

#include "core/base/blkPlanes.h"
#include "core/base/dib32.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskOutline.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

// A paper of 64 x 64 with rows: 0 the first layer, 1 a folder, 2 a layer in it, 3 a layer
// reaching outside the paper.
class PaperIFTest : public ::testing::Test {
protected:
    // Runs once ahead of the suite's first test: both setups are free or static calls, not tied to
    // one CmdMngr.
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    // Each add call takes the row to insert after and returns the new row's index: after 0 comes
    // 1, after 1 comes 2, after 2 comes 3. A failed assertion here keeps the test body from
    // running with shifted indices.
    void SetUp() override {
        Paper &paper = mgr.paper();
        ASSERT_TRUE(paper.setup({64, 64}, 72));
        LayerList &layers = paper.layers();
        ASSERT_EQ(layers.addFolder(0, 255, true, 0, nullptr), 1);
        ASSERT_EQ(layers.addLayer(1, Box{0, 0, 64, 64}, 0, 255, 1), 2);
        // Depth is what makes a layer a folder's member. Row 2 at depth 1 belongs to the folder at
        // row 1, and row 3 at depth 0 is back at the top level. The row table is built after both,
        // so it sees the final depths.
        layers.at(2)->setDepth(1);
        ASSERT_EQ(layers.addLayer(2, Box{-10, 0, 64, 64}, 0, 255, 1), 3);
        layers.at(3)->setDepth(0);
        layers.buildRows();
        ifc = &mgr;
    }
    CmdMngr mgr;
    // Not owned; it points at mgr and is set as the last step of SetUp.
    PaperIF *ifc = nullptr;
};

TEST_F(PaperIFTest, LayerAndPaperQueries) {
    EXPECT_EQ(ifc->layerRect(3), (Box{-10, 0, 64, 64}));
    EXPECT_FALSE(ifc->layerRect(9));
    // Only row 3, which starts at x = -10, reaches past the 64 x 64 paper.
    EXPECT_EQ(ifc->layersOutsidePaper(), 1);
    // Nothing is painted yet, so no layer answers at a point; paint the top one.
    EXPECT_EQ(ifc->layerAtPoint({5, 5}), -1);
    ASSERT_TRUE(mgr.paper().layers().at(2)->fillChannels(Box{0, 0, 8, 8}, 0xFF112233u, 15));
    EXPECT_EQ(ifc->layerAtPoint({5, 5}), 2);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(ifc->layerPixel(2, {5, 5}, pixel));
    EXPECT_EQ(pixel, 0xFF112233u);
    // Four rows end at index 3, so 4 is the first index that must be refused.
    EXPECT_FALSE(ifc->layerPixel(4, {5, 5}, pixel));
    // The thumbnail keeps the held shape within the size asked for.
    ASSERT_TRUE(mgr.paper().layers().at(2)->updateThumbnail(Box{0, 0, 8, 8}));
    // The layer is square and the space asked for is 40 x 20, so the height decides and the result
    // is 20 x 20. One thumbnail pixel stands for 3.2 layer pixels, which puts (1, 1) inside the
    // painted 8 x 8 corner.
    Dib32 thumbnail;
    ASSERT_TRUE(ifc->layerThumbnail(2, {40, 20}, thumbnail));
    EXPECT_EQ(thumbnail.size(), (Size{20, 20}));
    EXPECT_EQ(*thumbnail.pixel32(1, 1), 0xFF112233u);
    EXPECT_FALSE(ifc->layerThumbnail(9, {40, 20}, thumbnail));
    mgr.paper().layers().at(2)->attrs().visible = 0;
    EXPECT_EQ(ifc->layerAtPoint({5, 5}), -1) << "hidden layers are passed over";
}

TEST_F(PaperIFTest, FolderAtDepthAndPaintedBounds) {
    // A folder is found only at a depth smaller than the row's own. Row 2 has depth 1, so depth 0
    // gives folder 1 and depth 1 gives -1. Top-level rows and the missing row 9 give -1 as well.
    const struct {
        std::int32_t layer, depth, folder;
    } cases[] = {{2, 0, 1}, {2, 1, -1}, {3, 1, -1}, {0, 0, -1}, {9, 0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(ifc->folderAtDepth(c.layer, c.depth), c.folder)
            << c.layer << " at depth " << c.depth;
    // The content rectangle follows the painted pixels, not the layer's 64 x 64 box: empty before
    // the fill, then exactly the filled box, even though the paint is only half opaque.
    EXPECT_FALSE(ifc->layerContentRect(2));
    ASSERT_TRUE(mgr.paper().layers().at(2)->fillChannels(Box{4, 5, 10, 6}, 0x80FFFFFFu, 15));
    EXPECT_EQ(ifc->layerContentRect(2), (Box{4, 5, 10, 6}));
}

TEST_F(PaperIFTest, FolderStateReachesItsMembers) {
    // The two queries say "none" differently: hiddenFolder with an empty optional,
    // outermostCollapsedFolder with -1.
    EXPECT_EQ(ifc->hiddenFolder(2), std::nullopt);
    EXPECT_EQ(ifc->outermostCollapsedFolder(2), -1);
    mgr.paper().layers().at(1)->attrs().visible = 0;
    ASSERT_TRUE(ifc->setFolderCollapsed(1, true));
    // A folder answers for itself as well as for its members, so rows 1 and 2 both give 1. Rows 0
    // and 3 lie outside the folder and are not affected.
    const struct {
        std::int32_t layer;
        std::optional<std::int32_t> hiddenBy;
        std::int32_t collapsedIn;
    } cases[] = {{2, 1, 1}, {1, 1, 1}, {0, std::nullopt, -1}, {3, std::nullopt, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(ifc->hiddenFolder(c.layer), c.hiddenBy) << c.layer;
        EXPECT_EQ(ifc->outermostCollapsedFolder(c.layer), c.collapsedIn) << c.layer;
    }
}

// Mask 0 exists from the start and has a rectangle before it has an image, while mask 3 does not
// exist and has neither. Callers that need pixels must therefore ask for the image or its
// rectangle, not for the mask's rectangle.
TEST_F(PaperIFTest, MaskRectsTellAMaskFromItsImage) {
    EXPECT_TRUE(ifc->maskRect(0));
    EXPECT_EQ(ifc->maskImageRect(0), std::nullopt) << "no image yet";
    EXPECT_EQ(ifc->maskImage(0), nullptr);
    EXPECT_EQ(ifc->maskRect(3), std::nullopt);
    ASSERT_TRUE(mgr.paper().masks().at(0)->createImage(mgr.paper().size(), Box{4, 4, 24, 24}));
    EXPECT_NE(ifc->maskImage(0), nullptr);
    EXPECT_EQ(ifc->maskImageRect(0), (Box{4, 4, 24, 24}));
    EXPECT_EQ(ifc->maskRect(0), ifc->maskImageRect(0));
}

TEST_F(PaperIFTest, VisibleCountsTakeFoldersWhole) {
    VisibleCount visible = ifc->visibleLayers(false);
    EXPECT_EQ(visible.count, 3); // the first layer, the folder's member, the last layer
    EXPECT_EQ(visible.index, 0);
    // Hiding the folder takes its one member out of the count, so 3 becomes 2 although the
    // member's own flag is still set.
    mgr.paper().layers().at(1)->attrs().visible = 0;
    visible = ifc->visibleLayers(false);
    EXPECT_EQ(visible.count, 2) << "a hidden folder's members count nothing";
    visible = ifc->visibleLayersInFolder(1);
    EXPECT_EQ(visible.count, 0) << "fewer than two members";
    // Row 2 is a layer and not a folder, which is told apart from a folder with too few members by
    // -1 instead of 0.
    visible = ifc->visibleLayersInFolder(2);
    EXPECT_EQ(visible.count, -1);
}

// Records whether the manager reached a builder at all. Every override goes through block(), so
// the counter covers all kinds together and does not tell which one was asked for.
class CountingBuilder : public ClipBlockBuilder {
public:
    // The bytes are arbitrary but not empty, and the code is set to 0, so a built block differs
    // from a refusal in both the result and the code.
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
    // Kind 4 takes a layer index. Kind 5 packs two numbers into its argument, the layer in the low
    // 16 bits and a second index above them: 2 | (1 << 16) is layer 2 with index 1, which exists,
    // while index 2 on the same layer is refused.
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
        // Starts at a value that neither outcome expects, so 0 and 25 both prove that the call
        // wrote the code.
        std::int32_t code = -1;
        const auto block = ifc->clipboardBlock(builder, c.kind, c.argument, &code);
        EXPECT_EQ(!block.empty(), c.built) << c.kind;
        // A refusal has to come before the builder is called, hence a count of 0 and not just an
        // empty result.
        EXPECT_EQ(builder.calls, c.built ? 1 : 0) << c.kind;
        EXPECT_EQ(code, c.built ? 0 : 25) << c.kind;
    }
}

TEST_F(PaperIFTest, CollapsingTouchesFoldersOnly) {
    // Row 2 is a plain layer: the call reports false and leaves the layer's collapsed flag unset.
    EXPECT_FALSE(ifc->setFolderCollapsed(2, true));
    EXPECT_FALSE(mgr.paper().layers().at(2)->isCollapsed());
    ASSERT_TRUE(ifc->setFolderCollapsed(1, true));
    EXPECT_TRUE(mgr.paper().layers().at(1)->isCollapsed());
    ASSERT_TRUE(ifc->setFolderCollapsed(1, false));
    EXPECT_FALSE(mgr.paper().layers().at(1)->isCollapsed());
}

// The row table follows a folder's collapsed state only when rebuilt: the layer window asks
// for a rebuild, a plain look reads the table as it was last built.
TEST_F(PaperIFTest, RowTableIsRebuiltWhenAsked) {
    // This is the table built at the end of SetUp, with one entry for each of the four rows.
    const std::vector<LayerRow> *rows = ifc->rowTable(false);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 4u);
    ASSERT_TRUE(ifc->setFolderCollapsed(1, true));
    EXPECT_EQ(ifc->rowTable(false)->size(), 4u) << "the layer count did not change";
    rows = ifc->rowTable(true);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 3u) << "the collapsed folder's row stands for its member";
    // After the rebuild a position in the table is no longer a layer index: the entries stand for
    // layers 0, 1 and 3, so position 2 holds layer 3.
    EXPECT_EQ((*rows)[1].index, 1);
    EXPECT_EQ((*rows)[1].collapsed, 1);
    EXPECT_EQ((*rows)[2].index, 3);
}

TEST_F(PaperIFTest, ChoosingTheActiveLayerKeepsToTheLayersAndRecordsNothing) {
    const std::uint32_t commands = mgr.commandCount();
    EXPECT_EQ(ifc->setActiveLayer(2), 2);
    EXPECT_EQ(ifc->activeLayer(), 2);
    // An index past the end is brought back to the last layer, and the return value tells the
    // caller which one was taken: 9 becomes 3.
    EXPECT_EQ(ifc->setActiveLayer(9), 3);
    EXPECT_EQ(ifc->activeLayer(), 3);
    EXPECT_EQ(mgr.commandCount(), commands);
}

// A layer reaching beyond the paper's left edge: the copy is the paper's size, what lies
// beyond is cut off and what the layer does not cover is transparent.
TEST_F(PaperIFTest, LayerOverPaperCutsToThePaper) {
    // The fill starts at x = -10 and is 20 wide, so it ends at x = 9. On the paper that leaves
    // columns 0 to 9 painted, and column 10 is the first transparent one.
    ASSERT_TRUE(mgr.paper().layers().at(3)->fillChannels(Box{-10, 0, 20, 4}, 0xFF445566u, 15));
    EXPECT_EQ(ifc->layerOverPaper(9), nullptr);
    EXPECT_EQ(ifc->layerOverPaper(-1), nullptr);
    const std::unique_ptr<BlkPlaneBGRA8> copy = ifc->layerOverPaper(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->box(), (Box{0, 0, 64, 64}));
    std::vector<std::uint8_t> row(64 * 4);
    ASSERT_GT(copy->readRow({0, 0}, 64, row.data(), static_cast<std::int32_t>(row.size())), 0);
    // Puts the four bytes together lowest first, so the bytes 66 55 44 FF read as 0xFF445566. Each
    // byte is widened before it is shifted, since shifting a promoted int by 24 could reach its
    // sign bit.
    const auto pixel = [&row](std::int32_t x) {
        return std::uint32_t{row[x * 4]} | std::uint32_t{row[x * 4 + 1]} << 8 |
               std::uint32_t{row[x * 4 + 2]} << 16 | std::uint32_t{row[x * 4 + 3]} << 24;
    };
    EXPECT_EQ(pixel(0), 0xFF445566u);
    EXPECT_EQ(pixel(9), 0xFF445566u);
    EXPECT_EQ(pixel(10) >> 24, 0u);
    // The copy is the caller's: the layer keeps its pixels beyond the paper.
    std::uint32_t outside = 0;
    // Layer pixels are addressed in paper coordinates, so a negative x is valid here.
    ASSERT_TRUE(ifc->layerPixel(3, {-5, 0}, outside));
    EXPECT_EQ(outside, 0xFF445566u);
}

// What no query may change: the layers with their pixels, the masks with theirs, and the
// current layer and mask.
struct PaperPrint {
    // One entry per layer followed by one per mask; the pixels are stored in the same order, row
    // by row within each rectangle.
    std::vector<Box> rects;
    std::vector<std::uint32_t> pixels;
    std::int32_t current = 0;
    std::int32_t currentMask = 0;
    // The default comparison takes in every member, so a field added later is compared without
    // further work.
    bool operator==(const PaperPrint &) const = default;
};

PaperPrint printOf(const Paper &paper) {
    PaperPrint print{{}, {}, paper.currentLayer(), paper.currentMask()};
    // Generic because layers and masks are different types that both offer getPixel with the same
    // arguments.
    const auto add = [&](const auto &object, const Box &r) {
        print.rects.push_back(r);
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                std::uint32_t v = 0;
                // A pixel that cannot be read is stored as a marker, so a pixel that stops or
                // starts answering counts as a change too.
                print.pixels.push_back(object.getPixel({x, y}, v) ? v : 0xDEADBEEF);
            }
    };
    for (std::int32_t i = 0; i < paper.layers().count(); ++i)
        add(*paper.layers().at(i), paper.layers().at(i)->rect());
    for (std::int32_t i = 0; i < paper.masks().count(); ++i)
        add(*paper.masks().at(i), paper.masks().at(i)->rect());
    return print;
}

// The selection (mask 0) of the fixture: without an image, with an image that selects
// nothing, or selecting the square {8, 8, 12, 12} inside an image over {4, 4, 24, 24}.
enum class Selection { None, Nothing, Square };

// Must return void, because the assertions inside leave the function with a plain return. They end
// only this helper; the calling test goes on with the failure recorded.
void select(Paper &paper, Selection s) {
    Mask &mask = *paper.masks().at(0);
    if (s == Selection::None)
        return;
    ASSERT_TRUE(mask.createImage(paper.size(), Box{4, 4, 24, 24}));
    if (s == Selection::Square) {
        ASSERT_TRUE(mask.fillRect(Box{8, 8, 12, 12}, 255, 1));
    }
}

// Every mask and stroke operation and the edit-target and layer-copy queries, on each state
// of the selection; none of them changes the paper, whatever it answers.
TEST_F(PaperIFTest, MaskAndTargetOperationsAnswerPerPaperState) {
    using S = Selection;
    using Call = std::function<std::int64_t(CmdMngr &)>;
    // Builds a call that prepares a target and binds it only if the preparation succeeded, so 1
    // means that both steps worked. The inner lambda copies the arguments because it runs long
    // after this one has returned.
    const auto target = [](std::uint32_t kind, std::int32_t layer, std::int32_t mask,
                           std::int32_t flag) -> Call {
        return [=](CmdMngr &m) -> std::int64_t {
            EditTarget t;
            t.kind = kind;
            t.layerIndex = layer;
            t.maskIndex = mask;
            return m.prepareEditTarget(t) && m.bindEditTarget(t, flag != 0);
        };
    };
    // Gives the width on success and -1 on refusal. A mask without an image is expected to give 0,
    // so it is answered with an empty rectangle and not refused.
    const Call info0 = [](CmdMngr &m) -> std::int64_t {
        MaskInfo info;
        return m.maskInfo(0, info) ? info.rect.w : -1;
    };
    const Call info5 = [](CmdMngr &m) -> std::int64_t {
        MaskInfo info;
        return m.maskInfo(5, info);
    };
    // Packs two bounds into one number: the square at x = 8 with width 12 gives 8 * 100 + 12 =
    // 812.
    const Call selection = [](CmdMngr &m) -> std::int64_t {
        Box bounds{};
        return m.hasSelection(&bounds) ? bounds.x * 100 + bounds.w : -1;
    };
    const Call pixels7 = [](CmdMngr &m) -> std::int64_t { return m.maskHasPixels(7, nullptr); };
    const Call inside = [](CmdMngr &m) -> std::int64_t { return m.selectionValueAt({9, 9}); };
    // The image spans x from 4 to 27, so 30 lies outside the image itself and not merely outside
    // the square.
    const Call outside = [](CmdMngr &m) -> std::int64_t { return m.selectionValueAt({30, 9}); };
    const Call preview = [](CmdMngr &m) -> std::int64_t {
        Channel image;
        return m.maskPreview(0, image, {8, 8});
    };
    // The expected 0 means that the call succeeds and writes 0 to both ends. Had it left them
    // alone, the result would be -1 * 1000 - 1 = -1001.
    const Call sizes = [](CmdMngr &m) -> std::int64_t {
        std::int32_t low = -1, high = -1;
        return m.penSizeRange(low, high) ? low * 1000 + high : -1;
    };
    const Call ants = [](CmdMngr &m) -> std::int64_t { return m.advanceOutline(-1); };
    const Call draw = [](CmdMngr &m) -> std::int64_t {
        Dib32 view;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(view.create(16, 16, true));
        OutlineDrawParams params;
        return m.drawOutline(0, view, Box{0, 0, 16, 16}, params);
    };
    const struct Case {
        const char *what;
        S state;
        Call call;
        std::int64_t expected;
    } cases[] = {
        {"mask info without image", S::None, info0, 0},
        {"mask info", S::Square, info0, 24},
        {"mask info of a missing mask", S::Square, info5, 0},
        {"selection without image", S::None, selection, -1},
        {"selection selecting nothing", S::Nothing, selection, -1},
        {"selection bounds", S::Square, selection, 812},
        {"pixels of a missing mask", S::Square, pixels7, 0},
        {"value without image", S::None, inside, 0},
        {"value inside", S::Square, inside, 255},
        {"value outside the mask", S::Square, outside, 0},
        {"preview without image", S::None, preview, 0},
        {"preview", S::Nothing, preview, 1},
        {"pen sizes before any stroke", S::None, sizes, 0},
        {"ants without an outline", S::Square, ants, 0},
        {"outline without an outline", S::Square, draw, 0},
        {"layer target, copy", S::None, target(EditTarget::kLayer, 0, -1, 0), 1},
        {"layer target, cut", S::None, target(EditTarget::kLayer, 2, -1, 1), 1},
        {"target of a missing layer", S::None, target(EditTarget::kLayer, 9, -1, 1), 0},
        {"mask target without image", S::None, target(EditTarget::kMask, 2, 0, 1), 0},
        {"mask target, cut", S::Square, target(EditTarget::kMask, 2, 0, 1), 1},
        {"mask target, copy", S::Square, target(EditTarget::kMask, 2, 0, 0), 1},
    };
    for (const Case &c : cases) {
        // A fresh manager for every case, so that an image, outline or bound target from one case
        // cannot influence the next.
        CmdMngr m;
        ASSERT_TRUE(m.paper().setup({64, 64}, 72));
        LayerList &layers = m.paper().layers();
        ASSERT_EQ(layers.addFolder(0, 255, true, 0, nullptr), 1);
        ASSERT_EQ(layers.addLayer(1, Box{0, 0, 64, 64}, 0, 255, 1), 2);
        layers.at(2)->setDepth(1);
        layers.buildRows();
        ASSERT_TRUE(layers.at(2)->fillChannels(Box{2, 2, 20, 20}, 0xC0405060u, 15));
        // The selection is made before the print is taken; otherwise creating its image would
        // itself count as a change.
        select(m.paper(), c.state);
        const PaperPrint before = printOf(m.paper());
        EXPECT_EQ(c.call(m), c.expected) << c.what;
        EXPECT_EQ(printOf(m.paper()), before) << c.what;
    }
}

TEST_F(PaperIFTest, EachViewKeepsItsOwnOutlineState) {
    select(mgr.paper(), Selection::Square);
    // Traces the outline of mask 0. The cases above skip this step, which is why advancing and
    // drawing the outline give 0 there.
    ASSERT_TRUE(mgr.paper().loadDrawMask(0, mgr.layerCache(), nullptr));
    const MaskOutline &outline = mgr.paper().masks().outline();
    // Keeps a view without a cache apart from one whose offset is {0, 0}; both occur below.
    const auto offsetOf = [&outline](std::int32_t slot) {
        const OutlineCache *cache = outline.cache(slot);
        return cache ? std::optional<Point>{{cache->offsetX, cache->offsetY}} : std::nullopt;
    };
    EXPECT_FALSE(offsetOf(2)) << "a view never seen";
    ifc->setOutlineOffset(2, {5, -3});
    EXPECT_EQ(offsetOf(2), (Point{5, -3}));
    // kSlots is the first index past the last view, and the call must pass over it without
    // creating anything.
    ifc->setOutlineOffset(MaskOutline::kSlots, {1, 1});
    EXPECT_FALSE(offsetOf(MaskOutline::kSlots));

    const std::uint8_t start = outline.cache(2)->pattern;
    ASSERT_TRUE(ifc->advanceOutline(2));
    // One step turns the byte right by one bit, with the lowest bit coming back at the top: 0x01
    // becomes 0x80. The cast drops the bits that the left shift pushes above the byte.
    EXPECT_EQ(outline.cache(2)->pattern, static_cast<std::uint8_t>((start >> 1) | (start << 7)));
    EXPECT_EQ(outline.cache(0)->pattern, start) << "only the view asked for moves";

    Dib32 view;
    ASSERT_TRUE(view.create(40, 40, true));
    OutlineDrawParams params;
    ASSERT_TRUE(ifc->drawOutline(2, view, Box{0, 0, 40, 40}, params));
    EXPECT_TRUE(outline.cache(2)->valid);

    // Forgetting one view: its offset and mapped points go, the ants keep their phase.
    EXPECT_EQ(ifc->resetOutline(2), 1);
    // The cache itself stays, so the offset reads as {0, 0} and not as missing.
    EXPECT_EQ(offsetOf(2), (Point{0, 0}));
    EXPECT_FALSE(outline.cache(2)->valid);
    EXPECT_EQ(outline.cache(2)->pattern, static_cast<std::uint8_t>((start >> 1) | (start << 7)));
    // The return value counts the views that were reset: 0 for a view that has no cache, and -1 as
    // the index addresses all of them.
    EXPECT_EQ(ifc->resetOutline(4), 0);
    EXPECT_EQ(ifc->resetOutline(-1), 2) << "views 0 and 2";
}

} // namespace
} // namespace morvane
