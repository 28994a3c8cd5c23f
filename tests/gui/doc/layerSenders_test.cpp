/*
 * Calls the layer senders directly and checks what they produce: the command's code and byte body,
 * the refresh text in the log, the change to the paper and its undo. The fixture receives the
 * commands, records them in sent and applies them to its paper, so one call can be checked at both
 * ends. Other tests cover calls that must send nothing and the rules that choose a new layer's
 * index, depth and clipping.
 */
#include "gui/doc/layerSenders.h"

#include "core/paper/layers/layerInfo.h"
#include "senderFixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class LayerSendersTest : public SenderFixture {
protected:
    LayerSenders senders{*this};

    // A visible layer covering the whole 48 x 40 paper. The index names the existing row the new
    // layer is added at, not the row it ends up in: fixNewLayerPlace may change it.
    LayerDesc plainDesc(std::uint16_t index) {
        LayerDesc d;
        d.index = index;
        d.rect = {0, 0, 48, 40};
        d.flags = LayerDesc::kVisible;
        return d;
    }
    LayerDesc folderDesc(std::uint16_t index) {
        LayerDesc d = plainDesc(index);
        d.flags = LayerDesc::kVisible | LayerDesc::kFolder;
        return d;
    }
    // The struct is reset with the request before layerInfo fills it. A failed lookup is reported
    // but the struct is still returned, so the caller's checks go on.
    LayerInfo info(std::int32_t index, std::int32_t request = 0) {
        LayerInfo i;
        resetLayerInfo(i, request);
        EXPECT_TRUE(mgr.layerInfo(index, i));
        return i;
    }
};

// The expected body is hex text compared with lastBody(), and refresh is compared with the last
// log entry alone.
struct BodyCase {
    const char *what;
    std::function<bool(LayerSenders &)> send;
    std::uint8_t code;
    const char *body;
    const char *refresh;
};

// Each sender's body for the fixture's active layer 1 (a red square on 48 x 40), accepted by
// the layer commands as it stands, and undone bit for bit.
TEST_F(LayerSendersTest, BodiesAreAcceptedAndUndone) {
    // Numbers are little-endian. The first two bytes are the layer, and ff ff after them is the
    // mask field when no selection is used. The angle 455 is in tenths and sent as a float: 00 00
    // 36 42 is 45.5. Clearing with 0xFF123456 sends 56 34 12 00, without the alpha, while the
    // single colour 0xFF102030 keeps it as 30 20 10 ff.
    const BodyCase cases[] = {
        {"offset",
         [](LayerSenders &s) {
             // The offsets are signed 32-bit values, so 3 is 03 00 00 00 and -2 is fe ff ff ff.
             return s.cmdOffsetLayer(1, {3, -2}, 0);
         },
         4, "01 00 ff ff 03 00 00 00 fe ff ff ff 01 00 00 00 00 00 00 00", "change pixels area"},
        {"scale",
         [](LayerSenders &s) {
             // The new size 24 x 20 (18 and 14 in hex) is followed by the paper's current size, 48
             // x 40 (30 and 28).
             return s.cmdScaleLayer(1, {24, 20});
         },
         12, "01 00 ff ff 18 00 00 00 14 00 00 00 30 00 00 00 28 00 00 00", "change pixels area"},
        {"rotate 45.5", [](LayerSenders &s) { return s.cmdRotateLayer(1, 455); }, 13,
         "01 00 ff ff 00 00 36 42 00 00 00 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"quarter turn", [](LayerSenders &s) { return s.cmdRotateLayer90(1, 3); }, 35,
         "01 00 ff ff 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"clear", [](LayerSenders &s) { return s.cmdClearLayer(1, 0xFF123456); }, 26,
         "01 00 ff ff 56 34 12 00 00 00 00 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"single colour", [](LayerSenders &s) { return s.cmdSetSingleColor(2, 0xFF102030); }, 27,
         "02 00 ff ff 30 20 10 ff 00 00 00 00 00 00 00 00 00 00 00 00", "change attributes area"},
        {"all transparent", [](LayerSenders &s) { return s.cmdSetLayerAlphaAll(1, 0); }, 28,
         "01 00 ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"copy down", [](LayerSenders &s) { return s.cmdMergeDown(1, 0, 1); }, 32,
         "01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"to single colour",
         [](LayerSenders &s) { return s.cmdConvertLayerKind(1, 2, 0x00804020, 0); }, 33,
         "01 00 ff ff 02 00 00 00 20 40 80 00 00 00 00 00 00 00 00 00", "change pixels area"},
        {"move to bottom", [](LayerSenders &s) { return s.cmdMoveLayer(2, 0, 0); }, 40,
         "02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "change list current whole"},
        {"duplicate", [](LayerSenders &s) { return s.cmdLayerIndexOp(3, 1, 2); }, 3, "01 00 02 00",
         "change list current area"},
        {"delete", [](LayerSenders &s) { return s.cmdLayerIndexOp(1, 2, 0); }, 1, "02 00 00 00",
         "change list area"},
        {"invert alpha", [](LayerSenders &s) { return s.cmdLayerIndexOp(29, 1, 0); }, 29,
         "01 00 00 00", "change pixels area"},
    };
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
        // Emptied per case so that the count of one and the last log entry belong to this sender
        // alone.
        sent.clear();
        log.clear();
        ASSERT_TRUE(c.send(senders));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].group, kGroupLayer);
        EXPECT_EQ(sent[0].code, c.code);
        EXPECT_EQ(sent[0].stamp, Stamp::Full);
        EXPECT_EQ(lastBody(), c.body);
        EXPECT_EQ(log.back(), c.refresh);
        // Proves the command changed something; otherwise the comparison after the undo would pass
        // for a command with no effect.
        EXPECT_NE(PaperSnapshot::of(mgr.paper()), before);
        // Also resets the paper for the next case, since the bodies are written for the fixture's
        // starting layers.
        ASSERT_TRUE(undoLast());
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    }
}

TEST_F(LayerSendersTest, AttributesCarryTheNameBesideTheBody) {
    // Starts from the layer's present values, so opacity and name are the two things that differ
    // in what is sent.
    LayerInfo i = info(1);
    i.attrs.opacity = 100;
    i.name = "線画";
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_TRUE(senders.cmdSetLayerAttr(1, i));
    // The name is not part of the 42 bytes but travels in its own field. Byte 0 is the layer and
    // byte 7 the opacity.
    ASSERT_EQ(sent.back().body.size(), 42u);
    EXPECT_EQ(sent.back().body[0], 1);
    EXPECT_EQ(sent.back().body[7], 100);
    EXPECT_EQ(sent.back().name, "線画");
    EXPECT_EQ(mgr.paper().layers().at(1)->name(), "線画");
    EXPECT_EQ(mgr.paper().layers().at(1)->attrs().opacity, 100);
    EXPECT_EQ(log.back(), "change attributes area");
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(LayerSendersTest, ClippingIsSentOnlyWhenItChanges) {
    // Layer 1 is not clipped, so asking for that succeeds without a command and leaves no undo
    // step.
    ASSERT_TRUE(senders.setLayerClipping(1, false));
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(senders.setLayerClipping(2, true));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 8);
    EXPECT_TRUE(mgr.paper().layers().at(2)->clipped());
    // The paper has three layers, so index 9 doesn't exist and the call fails.
    EXPECT_FALSE(senders.setLayerClipping(9, true));
}

TEST_F(LayerSendersTest, RefusalsSendNothing) {
    // Codes 8 and 0 belong to the attribute and new-layer commands, whose bodies hold more than
    // indices, so the index sender refuses them.
    EXPECT_FALSE(senders.cmdLayerIndexOp(8, 1, 0));
    EXPECT_FALSE(senders.cmdLayerIndexOp(0, 1, 0));
    // Layer 2 is already a single-colour layer, kind 2, so there is nothing to convert and a beep
    // is the answer.
    EXPECT_FALSE(senders.cmdConvertLayerKind(2, 2, 0, 0));
    EXPECT_TRUE(logHas("beep"));
    EXPECT_FALSE(senders.cmdSingleColorFromSelection(1, 0, 0, 255, 0));
    EXPECT_TRUE(logHas("warn 空の選択範囲は単色レイヤに変換できません!\n"));
    // The list is not cleared in between, so this one check covers the four refusals together.
    EXPECT_TRUE(sent.empty());
}

TEST_F(LayerSendersTest, NewLayerFindsItsPlaceAmongFoldersAndClippings) {
    // A folder above layer 2 holding two layers: rows 0, 1, 2, folder 3, members 4 and 5.
    ASSERT_TRUE(senders.cmdNewLayer(folderDesc(2)));
    ASSERT_TRUE(senders.cmdNewLayer(plainDesc(3)));
    EXPECT_EQ(info(4).attrs.depth, 1) << "a plain layer added at an open folder goes inside";
    // Also goes in at index 4, pushing the first member up to 5.
    ASSERT_TRUE(senders.cmdNewLayer(plainDesc(3)));
    ASSERT_EQ(mgr.layerCount(), 6);

    LayerDesc inner = folderDesc(3);
    EXPECT_EQ(senders.fixNewLayerPlace(inner).depth, 0) << "a folder beside a folder";
    // With this flag the depth given is kept as it is, even 5, where the folder rule alone gave 0.
    inner.flags |= LayerSenders::kKeepDepth;
    inner.depth = 5;
    EXPECT_EQ(senders.fixNewLayerPlace(inner).depth, 5);

    // From here on fixNewLayerPlace just works out a place and adds nothing, so the paper stays at
    // six layers. The same descriptor that went inside the open folder now lands beyond it.
    ASSERT_TRUE(mgr.setFolderCollapsed(3, true));
    const LayerDesc past = senders.fixNewLayerPlace(plainDesc(3));
    EXPECT_EQ(past.index, 5) << "past a collapsed folder's two members";
    EXPECT_EQ(past.depth, 0);
    // The flag protects the depth but not the index, which is still moved past the hidden members
    // from 3 to 5.
    LayerDesc kept = plainDesc(3);
    kept.flags |= LayerSenders::kKeepDepth;
    kept.depth = 2;
    EXPECT_EQ(senders.fixNewLayerPlace(kept).index, 5);
    EXPECT_EQ(senders.fixNewLayerPlace(kept).depth, 2);

    // Row 6 is past the last layer, 5, so the descriptor comes back with its index and flags
    // unchanged.
    const LayerDesc beyond = senders.fixNewLayerPlace(plainDesc(6));
    EXPECT_EQ(beyond.index, 6);
    EXPECT_EQ(beyond.flags, LayerDesc::kVisible);

    // Layer 2 is now clipped to layer 1. A layer added at 2 or at the base 1 lands within that
    // group and has to be clipped too; one added at 0 lies beneath the base and is not.
    ASSERT_TRUE(senders.setLayerClipping(2, true));
    EXPECT_TRUE(senders.fixNewLayerPlace(plainDesc(2)).flags & LayerDesc::kClipping);
    EXPECT_TRUE(senders.fixNewLayerPlace(plainDesc(1)).flags & LayerDesc::kClipping)
        << "the base of a clipping group";
    EXPECT_FALSE(senders.fixNewLayerPlace(plainDesc(0)).flags & LayerDesc::kClipping);
}

TEST_F(LayerSendersTest, TransformsCarryTheAltByteOnlyForTheSelectedPart) {
    LayerTransformArgs args;
    args.layer = 1;
    args.mask = mgr.currentMask();
    args.rect = {10, 8, 16, 12};
    args.matrix = {1, 0, 4, 0, 1, 2};
    // The byte is 1 just for the selected part with Alt up. Holding Alt clears it, and for a whole
    // layer it stays 0 either way.
    struct Case {
        bool alt;
        bool selected;
        std::uint8_t altByte;
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 1}, {true, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alt << c.selected);
        alt = c.alt;
        sent.clear();
        c.selected ? senders.cmdTransformLayerSel(args) : senders.cmdTransformLayer(args);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].body.size(), 122u);
        EXPECT_EQ(sent[0].body[107], c.altByte);
        EXPECT_EQ(getU16(sent[0].body.data() + 2), c.selected ? args.mask : 0xFFFF);
        sent.clear();
        c.selected ? senders.cmdWarpLayerSel(args) : senders.cmdWarpLayer(args);
        // The warp body is 16 bytes longer than the transform body, 138 against 122, and its Alt
        // byte sits 16 further on, at 123 instead of 107.
        ASSERT_EQ(sent[0].body.size(), 138u);
        EXPECT_EQ(sent[0].body[123], c.altByte);
    }
}

TEST_F(LayerSendersTest, WholeLayerTranslationMovesThePixelsAndUndoes) {
    LayerTransformArgs args;
    args.layer = 1;
    args.rect = {0, 0, 48, 40};
    args.params = {Point{0, 0}, Point{fx(48), 0}, Point{fx(48), fx(40)}, Point{0, fx(40)}};
    // Two rows of three, the third number in a row being the shift: x gains 5 and y gains 3, so
    // the square's pixel at (10, 8) moves to (15, 11).
    args.matrix = {1, 0, 5, 0, 1, 3};
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_TRUE(senders.cmdTransformLayer(args));
    EXPECT_EQ(sent.back().code, 14);
    EXPECT_EQ(log.back(), "change pixels area");
    std::uint32_t pixel = 0;
    ASSERT_TRUE(mgr.layerPixel(1, {15, 11}, pixel));
    // Alpha is the top byte of the pixel: opaque where the square arrived, and 0 below at (10, 8),
    // which it has left.
    EXPECT_EQ(pixel >> 24, 0xFFu);
    ASSERT_TRUE(mgr.layerPixel(1, {10, 8}, pixel));
    EXPECT_EQ(pixel >> 24, 0u);
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(LayerSendersTest, SetActiveLayerClampsAndRecordsNothing) {
    // With three layers the valid range is 0 to 2, so 100 becomes 2 and -1 becomes 0.
    const struct { std::int32_t asked, active; } cases[] = {{100, 2}, {-1, 0}, {1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(senders.setActiveLayer(c.asked), c.active);
        EXPECT_EQ(mgr.activeLayer(), c.active);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(logHas("window 2"));
    // Makes the fixture refuse the filter's change of target. The loop ended on layer 1, so asking
    // for 0 is a real change, and the refusal shows up as a warning.
    retargetOk = false;
    senders.setActiveLayer(0);
    EXPECT_TRUE(logHas("warn フィルタでのアクティブレイヤ変更に失敗しました！\n"));
}

} // namespace
} // namespace morvane::test
