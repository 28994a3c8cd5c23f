// The text sender: the body and pixels it sends, what lands on the paper, undo, and a replay
// of the recording that gives the same paper.
#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"
#include "core/cmd/cmdPlayer.h"
#include "gui/doc/selectionSenders.h"

#include "senderFixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the recorded stream from its start up to the write position.
Bytes recording(const CmdMngr &mgr) {
    Bytes all(mgr.writePosition());
    mgr.readAcross(0, all.data(), all.size());
    return all;
}

class PutTextTest : public SenderFixture {
protected:
    void SetUp() override {
        SenderFixture::SetUp();
        // A paper-sized coverage image with a 5 x 3 text at (30, 4): 40, 41, ... row by row.
        ASSERT_TRUE(coverage.create8u({48, 40}));
        for (std::int32_t y = 0; y < 40; ++y)
            std::fill_n(coverage.row(y), 48, 0);
        // The value is 40 + 5 * y + x, so each text pixel is distinct and non-zero; a shifted or
        // swapped row would show.
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 5; ++x)
                coverage.row(4 + y)[30 + x] = static_cast<std::uint8_t>(40 + 5 * y + x);
        request.layer = 1;
        request.mask = 0xFFFF;
        request.position = {fx(30), fx(4)};
        request.colour = 0xFF2040E0;
        request.alpha = 255;
        request.font.face = "MS Gothic";
        request.charSpacing = 3;
        request.lineSpacing = 7;
        request.text = "文字";
        request.rect = {30, 4, 5, 3};
        request.image = &image;
    }

    // Plays this manager's recording into a fresh paper built like the fixture's.
    void replayInto(PaperCommandWorld &target) {
        ASSERT_NO_FATAL_FAILURE(target.build());
        CmdPlayer player;
        Bytes all = recording(mgr);
        // These two bytes close the copied stream with one more packet, at which the player is
        // expected to report kEnd.
        all.push_back(kGroupPaper);
        all.push_back(255);
        ASSERT_EQ(player.append(0, all.data(), all.size()), all.size());
        player.setLastPacketStart(static_cast<std::uint32_t>(all.size()));
        player.setManager(&target.mgr);
        std::uint8_t header[2];
        std::int32_t result = 0;
        // A positive result means there is more to play; the limit of 100 keeps a replay that
        // never ends from hanging the test.
        for (int guard = 0; guard < 100 && (result = player.playCmd(header)) > 0; ++guard) {
        }
        ASSERT_EQ(result, CmdPlayer::kEnd);
    }

    // The adapter points at the coverage image and the request points at the adapter, so both must
    // live as long as the request is used.
    AlignedImage coverage{1};
    AlignedImageBMPIF image{&coverage};
    TextImageRequest request;
    SelectionSenders senders{*this};
};

TEST_F(PutTextTest, PaintedTextLandsUndoesAndReplaysBitForBit) {
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    std::uint32_t outsideBefore = 0;
    // The text covers columns 30 to 34, so x = 35 is the first pixel to its right.
    ASSERT_TRUE(mgr.paper().layers().at(1)->getPixel({35, 6}, outsideBefore));
    ASSERT_TRUE(senders.cmdPutText(request));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].group, kGroupFill);
    EXPECT_EQ(sent[0].code, 16);
    // The rectangle 30, 4, 5, 3 starts at offset 6 as four 32-bit numbers. The position follows at
    // offset 30 in 16.16 fixed point, where 30 reads 00 00 1e 00. The body ends with the lengths
    // 15, 15 and 16, the last one including padding.
    EXPECT_EQ(hex(sent[0].body),
              "01 00 ff ff 00 08 1e 00 00 00 04 00 00 00 05 00 00 00 03 00 00 00 e0 40 20 ff "
              "00 00 ff 00 00 00 1e 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 0f 00 00 00 0f 00 00 00 10 00 00 00");
    // Fifteen pixels padded to sixteen.
    Bytes expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(static_cast<std::uint8_t>(40 + i));
    expected.push_back(0);
    EXPECT_EQ(sent[0].extra, expected);
    EXPECT_TRUE(logHas("edit 33"));
    EXPECT_EQ(log.back(), "change pixels area");

    const PaperSnapshot painted = PaperSnapshot::of(mgr.paper());
    EXPECT_NE(painted, before);
    // Only the text's rectangle changed.
    std::uint32_t inside = 0, outside = 0;
    ASSERT_TRUE(mgr.paper().layers().at(1)->getPixel({34, 6}, inside));
    ASSERT_TRUE(mgr.paper().layers().at(1)->getPixel({35, 6}, outside));
    EXPECT_NE(inside & 0xFF000000u, 0u);
    EXPECT_EQ(outside, outsideBefore);

    // The font and the text went into the recording ahead of the command.
    const Bytes recorded = recording(mgr);
    // Character spacing 3 and line spacing 7 stand as 16-bit numbers, low byte first, after a zero
    // one; the search accepts them anywhere in the stream.
    const Bytes spacings = {0, 0, 3, 0, 7, 0};
    EXPECT_NE(std::search(recorded.begin(), recorded.end(), spacings.begin(), spacings.end()),
              recorded.end());

    PaperCommandWorld replayed;
    // The replay runs before the undo, while the painted paper is still the state the recording
    // leads to.
    ASSERT_NO_FATAL_FAILURE(replayInto(replayed));
    EXPECT_EQ(PaperSnapshot::of(replayed.mgr.paper()), painted);

    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(PutTextTest, TextAsSelectionBecomesTheMaskAndUndoes) {
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    // Here the target is the current mask, and asSelection turns the request from a fill command
    // into a selection command.
    request.mask = mgr.currentMask();
    request.asSelection = true;
    request.combineMode = 2;
    ASSERT_TRUE(senders.cmdPutText(request));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].group, kGroupSelection);
    EXPECT_EQ(sent[0].code, 24);
    // The combine mode travels in the byte right after the position.
    EXPECT_EQ(sent[0].body[38], 2);
    EXPECT_EQ(log.back(), "change mask " + std::to_string(mgr.currentMask()));
    // The selection is the text's coverage, nothing else.
    const Mask &selection = *mgr.paper().masks().at(mgr.currentMask());
    std::uint32_t v = 0;
    ASSERT_TRUE(selection.getPixel({31, 5}, v));
    // Pixel (31, 5) is row 1, column 1 of the text: 40 + 5 * 1 + 1 = 46.
    EXPECT_EQ(v, 46u);
    Box bounds;
    ASSERT_TRUE(selection.contentBounds(bounds));
    // The bounds match the text exactly because its fifteen values are all above zero and the rest
    // of the image is zero.
    EXPECT_EQ(bounds, (Box{30, 4, 5, 3}));

    PaperCommandWorld replayed;
    ASSERT_NO_FATAL_FAILURE(replayInto(replayed));
    EXPECT_EQ(PaperSnapshot::of(replayed.mgr.paper()), PaperSnapshot::of(mgr.paper()));

    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(PutTextTest, RectangleIsClippedToTheImage) {
    // The image is 48 x 40, so 48 - 44 = 4 columns and 40 - 37 = 3 rows remain. Their 12 bytes are
    // already a multiple of four, and both lengths are 12.
    request.rect = {44, 37, 10, 10};
    ASSERT_TRUE(senders.cmdPutText(request));
    ASSERT_EQ(sent.size(), 1u);
    const std::uint8_t *b = sent[0].body.data();
    EXPECT_EQ((Box{getI32(b + 6), getI32(b + 10), getI32(b + 14), getI32(b + 18)}),
              (Box{44, 37, 4, 3}));
    EXPECT_EQ(getU32(b + 62), 12u);
    EXPECT_EQ(getU32(b + 70), 12u);
    EXPECT_EQ(sent[0].extra.size(), 12u);
}

TEST_F(PutTextTest, RefusedImagesSendNothing) {
    AlignedImage colour; // four bytes a pixel
    ASSERT_TRUE(colour.create({48, 40}));
    AlignedImageBMPIF colourImage(&colour);
    struct Case {
        const char *what;
        BMPIF *image;
        Box rect;
    } cases[] = {
        {"a 32-bit image", &colourImage, {30, 4, 5, 3}},
        {"a rectangle beside the image", &image, {48, 0, 5, 3}},
        {"an empty rectangle", &image, {30, 4, 0, 3}},
        {"no image", nullptr, {30, 4, 5, 3}},
    };
    // The image and the rectangle are both set each time, so a case does not inherit the fault of
    // the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        request.image = c.image;
        request.rect = c.rect;
        EXPECT_FALSE(senders.cmdPutText(request));
        EXPECT_TRUE(sent.empty());
    }
    // A refusal of the can-edit-now test is shown and sends nothing either.
    request.image = &image;
    // Image and rectangle are valid again, so only the refusal can stop the command.
    request.rect = {30, 4, 5, 3};
    // A non-zero refusal is the error number that has to appear in the log.
    refusal = 7;
    EXPECT_FALSE(senders.cmdPutText(request));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(logHas("error 7"));
}

} // namespace
} // namespace morvane::test
