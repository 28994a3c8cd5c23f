// What a command reports it changed, and that its undo and redo report the same change.
#include "core/cmd/changeReport.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/layers/layerDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::fx;
using test::Packet;
using R = ChangeReport;

struct Case {
    const char *family;
    std::vector<Packet> packets;
    std::uint32_t parts;
    std::int32_t layer;
    std::int32_t mask;
    R::Picture picture;
    bool painted = false;
    // A layer the user chooses in the layer window after the command, before it is undone.
    std::int32_t chosen = -1;
    // Where the picture changed, which the report's area must hold.
    Box changed{};
    // The user chooses another second mask in the mask window after the command.
    bool otherSecondMask = false;
};

// A stroke packet on layer 1: the layer and one point (x, y in pixels, full pressure).
Packet strokePacket(std::uint8_t group, std::int32_t x, std::int32_t y) {
    Packet p(group, 0, 10);
    p.u16(0, 1).u16(6, 100);
    p.extra.resize(12);
    putI32(p.extra.data(), fx(x));
    putI32(p.extra.data() + 4, fx(y));
    putI32(p.extra.data() + 8, 0x10000);
    return p;
}

// A new single-colour layer above the row, nothing painted on it.
Packet newSingleColour(std::uint16_t row) {
    Packet p(kGroupLayer, kLayerNew, LayerDesc::kSize);
    LayerDesc desc;
    desc.index = row;
    desc.rect = {0, 0, 48, 40};
    desc.opacity = 255;
    desc.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    desc.write(p.body.data());
    return p;
}

// A box selected into the mask, from (4, 3) to (30, 30).
Packet box(std::uint16_t mask) {
    return Packet(kGroupSelection, kSelectBox, SelectionShapeBody::kSize)
        .u16(0, 1)
        .u16(2, mask)
        .u8(4, 2)
        .i32(6, fx(4))
        .i32(10, fx(3))
        .i32(14, fx(30))
        .i32(18, fx(30));
}

const Case kCases[] = {
    {"stroke",
     {strokePacket(kGroupStrokeBegin, 5, 5), strokePacket(kGroupStrokePoints, 15, 9),
      strokePacket(kGroupStrokeEnd, 25, 12)},
     R::kLayerPixels,
     1,
     -1,
     R::Picture::Area,
     true},
    {"fill",
     {Packet(kGroupFill, 0, 38)
          .u16(0, 1)
          .u32(6, 0xFF00FF00)
          .u32(14, 1000)
          .i32(22, fx(2))
          .i32(26, fx(2))
          .i32(30, fx(14))
          .i32(34, fx(12))},
     R::kLayerPixels,
     1,
     -1,
     R::Picture::Area},
    {"filter",
     {Packet(kGroupFilter, kFilterGreyscaleCode, 46).u16(0, 1).u16(2, 0xFFFF)},
     R::kLayerPixels,
     1,
     -1,
     R::Picture::Area},
    {"layer list edit",
     {Packet(kGroupLayer, 3, 4).u16(0, 1).u16(2, 2)},
     R::kLayerList | R::kCurrentLayer,
     2,
     -1,
     R::Picture::Area},
    {"attributes",
     {Packet(kGroupLayer, 8, 42).u16(0, 1).u8(7, 90).u32(10, 1)},
     R::kLayerAttributes,
     1,
     -1,
     R::Picture::Area},
    // The undo chooses layer 1 again, which the command had left current.
    {"attributes undone after another layer was chosen",
     {Packet(kGroupLayer, 8, 42).u16(0, 1).u8(7, 90).u32(10, 1)},
     R::kLayerAttributes,
     1,
     -1,
     R::Picture::Area,
     false,
     2},
    // The layer below (the red square at 90 of 255) is drawn anew at full opacity.
    {"empty single colour merged down",
     {Packet(kGroupLayer, 8, 42).u16(0, 1).u8(7, 90).u32(10, 1), newSingleColour(1),
      Packet(kGroupLayer, kLayerMergeDown, 4).u16(0, 2)},
     R::kLayerList | R::kLayerPixels | R::kCurrentLayer,
     1,
     -1,
     R::Picture::Area,
     false,
     -1,
     {10, 8, 16, 12}},
    {"selection", {box(0)}, R::kMaskPixels, -1, 0, R::Picture::Unchanged},
    // The undo chooses the second mask the command left, which the mask window must show.
    {"selection undone after another second mask was chosen",
     {box(0), Packet(kGroupSelection, 4, 18).u16(0, 1).u8(4, 2).u16(6, 0).u16(8, 1), box(0)},
     R::kMaskPixels,
     -1,
     0,
     R::Picture::Unchanged,
     false,
     -1,
     {},
     true},
    {"masks",
     {Packet(kGroupSelection, 4, 18).u16(0, 1).u8(4, 2).u16(6, 0).u16(8, 1)},
     R::kMaskPixels | R::kMaskList,
     -1,
     1,
     R::Picture::Unchanged},
    {"paper size",
     {Packet(kGroupPaper, 8, 26).u16(0, 4).i32(10, 60).i32(14, 50)},
     R::kPaperSize | R::kWholePaper,
     -1,
     -1,
     R::Picture::Whole},
};

class ChangeReportTest : public test::PaperCommandTest,
                         public ::testing::WithParamInterface<Case> {};

TEST_P(ChangeReportTest, CommandUndoAndRedoNameTheSameChange) {
    const Case &c = GetParam();
    // The masks case copies a selection that holds pixels.
    if (c.parts & R::kMaskList) {
        ASSERT_TRUE(run(box(0)));
    }
    for (const Packet &p : c.packets)
        ASSERT_TRUE(run(p)) << int(p.group) << ":" << int(p.code);
    const R done = mgr.lastChange();
    EXPECT_EQ(done.parts, c.parts);
    EXPECT_EQ(done.picture, c.picture);
    if (c.layer >= 0) {
        EXPECT_EQ(done.layer, c.layer);
    }
    if (c.mask >= 0) {
        EXPECT_EQ(done.mask, c.mask);
    }
    EXPECT_EQ(done.painted, c.painted);
    EXPECT_EQ(done.picture == R::Picture::Area, !done.rect.isEmpty());
    EXPECT_EQ(done.move.has_value(), (c.parts & R::kPaperSize) != 0);
    if (!c.changed.isEmpty()) {
        EXPECT_EQ(unionOfBoxes(done.rect, c.changed), done.rect) << "the change lies outside";
    }

    R back = done.reversed();
    if (c.chosen >= 0) {
        mgr.setActiveLayer(c.chosen);
        ASSERT_EQ(mgr.paper().currentLayer(), c.chosen);
        back.parts |= R::kCurrentLayer;
    }
    if (c.otherSecondMask) {
        ASSERT_EQ(mgr.paper().masks().count(), 2);
        mgr.paper().setSecondMask(1 - mgr.paper().secondMask());
        back.parts |= R::kMaskList;
    }
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(result.change, back);
    EXPECT_EQ(mgr.lastChange(), result.change);
    EXPECT_FALSE(result.change.painted) << "an undo draws at once";
    ASSERT_TRUE(mgr.redo(result));
    R again = done;
    again.painted = false;
    EXPECT_EQ(result.change, again);
}

INSTANTIATE_TEST_SUITE_P(Families, ChangeReportTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.family; *p; ++p)
                                 if (*p != ' ')
                                     name += *p;
                             return name;
                         });

using ChangeReportCommand = test::PaperCommandTest;

TEST_F(ChangeReportCommand, AFailedCommandReportsNoChange) {
    ASSERT_TRUE(run(box(0)));
    EXPECT_FALSE(mgr.lastChange().empty());
    EXPECT_FALSE(run(Packet(kGroupLayer, 1, 4).u16(0, 9)));
    EXPECT_TRUE(mgr.lastChange().empty());
}

TEST(PaperMove, GoesBackByTheSameStep) {
    const PaperMove move{{48, 40}, {60, 50}, {6, 5}, false};
    EXPECT_EQ(move.reversed(), (PaperMove{{60, 50}, {48, 40}, {-6, -5}, false}));
    EXPECT_EQ(move.reversed().reversed(), move);
}

} // namespace
} // namespace morvane
