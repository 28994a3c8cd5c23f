// The sender frame and the refresh after a command: what the recording receives, what the
// can-edit-now test refuses, what becomes unsaved and how guide lines follow the paper.
#include "docTestSupport.h"

#include "core/base/byteFields.h"
#include "core/paper/layers/layerBase.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using SendTest = DocFixture;

// Making the paper goes through the command recording, yet the new document must not count as
// modified.
TEST_F(SendTest, NewPaperIsMadeByRecordedCommands) {
    ASSERT_TRUE(doc->newPaper({64, 48}, 96));
    ASSERT_NE(doc->paper(), nullptr);
    EXPECT_EQ(doc->paper()->size(), (Size{64, 48}));
    EXPECT_EQ(doc->paper()->resolution(), 96);
    // The session marker and the new paper; the recording runs on.
    EXPECT_EQ(doc->cmdMngr().commandCount(), 2u);
    EXPECT_TRUE(doc->cmdMngr().isRecording());
    EXPECT_FALSE(doc->IsModified());
}

// The order of the checks shows in the cases that break two rules: a hidden layer with both
// protections reports 53 and not 54. Alpha protection alone does not refuse; it takes colour
// protection as well.
TEST_F(SendTest, CanEditNowRefusesWithTheFirstReasonThatApplies) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    // A reference to the live layer's attributes. The loop writes them directly, without a
    // command, and sets all three each time so that no case inherits from the one before.
    LayerAttrs &attrs = doc->paper()->layers().at(0)->attrs();
    struct Case {
        const char *name;
        int mode, subMode;
        bool font, printPreview, visible, alphaProtect, colorProtect;
        // Bit 0x1 asks for the drawing checks: the same hidden layer is refused with 0x1 and
        // accepted with 0. Bit 0x4000 switches them off again even when 0x1 is set, as 0x4001
        // shows.
        std::uint32_t flags;
        bool accepted;
        std::int32_t code;
    } cases[] = {
        {"plain layer", 0, 0, false, false, true, false, false, 0x1, true, 0},
        {"plain layer move passes the mode check", 6, 4, false, false, true, false, false, 0x1,
         true, 0},
        {"busy tool", 6, 5, false, false, true, false, false, 0x1, false, 49},
        {"print preview", 0, 0, false, true, true, false, false, 0, false, 48},
        {"text input open", 0, 0, true, false, true, false, false, 0, false, 47},
        {"hidden layer drawn on", 0, 0, false, false, false, false, false, 0x1, false, 54},
        {"hidden layer not drawn on", 0, 0, false, false, false, false, false, 0, true, 0},
        {"alpha protection alone", 0, 0, false, false, true, true, false, 0x1, true, 0},
        {"both protections, hidden too", 0, 0, false, false, false, true, true, 0x1, false, 53},
        {"drawing checks skipped", 0, 0, false, false, false, true, true, 0x4001, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frame.mode = c.mode;
        frame.subMode = c.subMode;
        frame.fontOpen = c.font;
        frame.printPreview = c.printPreview;
        attrs.visible = c.visible;
        attrs.alphaProtect = c.alphaProtect;
        attrs.colorProtect = c.colorProtect;
        // Starts at 0 for each case, and an accepted edit must leave it so.
        std::int32_t code = 0;
        EXPECT_EQ(doc->checkEditable(c.flags, &code), c.accepted);
        EXPECT_EQ(code, c.code);
    }
}

// Both reasons apply here, and playback's 50 must win over print preview's 48.
TEST_F(SendTest, ScriptPlaybackRefusesEvenInPrintPreview) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    frame.printPreview = true;
    // Set by hand, so no script is loaded and nothing ends the playing; the test has to clear the
    // flag itself.
    doc->player().playing = true;
    std::int32_t code = 0;
    EXPECT_FALSE(doc->checkEditable(0, &code));
    EXPECT_EQ(code, 50);
    doc->player().playing = false;
}

// Without a view the answer is the same code, 48, as in print preview.
TEST_F(SendTest, ADocumentWithoutViewsCannotEdit) {
    CZarelDoc lonely;
    std::int32_t code = 0;
    EXPECT_FALSE(lonely.checkEditable(0, &code));
    EXPECT_EQ(code, 48);
}

// The size grows by 101, and the centre anchor moves the guides by half of it, cut to 50: 10
// becomes 60 and 20 becomes 70. The half is cut towards zero when shrinking too, since rounding
// down would give -51 and miss the old place. The last two values of a guide stay as they are.
TEST_F(SendTest, PaperSizeChangeMovesGuidesByItsAnchor) {
    ASSERT_TRUE(doc->newPaper({100, 100}));
    doc->guides = {GuideLine{10, 20, 0, 100}, GuideLine{0, 30, 100, 0}};
    ASSERT_TRUE(doc->cmdPaperSize(4, {201, 201}));
    EXPECT_EQ(doc->paper()->size(), (Size{201, 201}));
    EXPECT_EQ(doc->guides[0], (GuideLine{60, 70, 0, 100}));
    EXPECT_EQ(doc->guides[1], (GuideLine{50, 80, 100, 0}));
    // One command reprojects the guides once, however many there are; here there are two.
    EXPECT_EQ(frame.guideReprojections, 1);
    // Shrinking by 101 from the centre moves them back by 50.
    ASSERT_TRUE(doc->cmdPaperSize(4, {100, 100}));
    EXPECT_EQ(doc->guides[0], (GuideLine{10, 20, 0, 100}));
    // The bottom-right anchor moves them by the whole change.
    ASSERT_TRUE(doc->cmdPaperSize(8, {110, 105}));
    EXPECT_EQ(doc->guides[0], (GuideLine{20, 25, 0, 100}));
    EXPECT_TRUE(doc->getModifiedBits() & CZarelDoc::kModifiedContent);
}

// Resampling 100 by 50 to 200 by 25 doubles x and halves y, and the third value doubles with the
// width. The trim then subtracts the box's corner: 20 - (-5) is 25 and 10 - 4 is 6.
TEST_F(SendTest, GuidesFollowResampleAndTrim) {
    ASSERT_TRUE(doc->newPaper({100, 50}));
    doc->guides = {GuideLine{10, 20, 1, 0}};
    ASSERT_TRUE(doc->cmdPaperResample({200, 25}));
    EXPECT_EQ(doc->guides[0], (GuideLine{20, 10, 2, 0}));
    ASSERT_TRUE(doc->cmdPaperTrim(Box{-5, 4, 150, 20}, true));
    EXPECT_EQ(doc->paper()->size(), (Size{150, 20}));
    EXPECT_EQ(doc->guides[0], (GuideLine{25, 6, 2, 0}));
}

// The same kind of size change as above, but with no guide to move there is nothing to reproject.
TEST_F(SendTest, PaperChangeWithoutGuidesResetsNoOverlay) {
    ASSERT_TRUE(doc->newPaper({100, 100}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {120, 120}));
    EXPECT_TRUE(doc->guides.empty());
    EXPECT_EQ(frame.guideReprojections, 0);
}

// The new paper's layer is not a single-colour one and nothing is selected, so each call is
// refused for its own reason. The message reaches the user, but no command is recorded and nothing
// becomes unsaved.
TEST_F(SendTest, RefusedSenderSendsNothing) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    const std::uint32_t count = doc->cmdMngr().commandCount();
    EXPECT_FALSE(doc->cmdSingleColorToSelection(2));
    EXPECT_TRUE(sink.showed("単色レイヤ以外は選択範囲に変換できません!"));
    EXPECT_FALSE(doc->cmdSelectionToSingleColor(0, 255, 0));
    EXPECT_TRUE(sink.showed("空の選択範囲は単色レイヤに変換できません!"));
    EXPECT_EQ(doc->cmdMngr().commandCount(), count);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SendTest, PaperColourIsRecordedAndRefreshesToolWindows) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    const std::uint32_t count = doc->cmdMngr().commandCount();
    ASSERT_TRUE(doc->cmdPaperColor(0x00FF00));
    EXPECT_GT(doc->cmdMngr().commandCount(), count);
    EXPECT_EQ(doc->getModifiedBits(), CZarelDoc::kModifiedContent);
    for (int window : {1, 2, 3, 4, 7})
        EXPECT_EQ(frame.refreshed[window], 1) << window;
}

// Rates of 4 and 0 both give the 33 ms of a 60 Hz display, so a rate of 0 never ends in a division
// by zero.
TEST_F(SendTest, RedrawTimerFollowsTheDisplayRate) {
    EXPECT_EQ(CZarelDoc::redrawTimerInterval(60), 33);
    EXPECT_EQ(CZarelDoc::redrawTimerInterval(100), 20);
    EXPECT_EQ(CZarelDoc::redrawTimerInterval(4), 33);
    EXPECT_EQ(CZarelDoc::redrawTimerInterval(0), 33);
}

// Holds copies of the bytes, so they can be checked after the command has returned.
struct Captured {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> extra;
};
// Global because the handler is a plain function that cannot capture a variable. Each command
// overwrites it, so its checks must come before the next send.
Captured gCaptured;

// Stands in for the real handler: it keeps the bytes and reports success without changing the
// paper, which stays 32 by 32 throughout the test.
std::int32_t capturePaper(CmdMngr &, CmdParam &c, const CmdContext &) {
    gCaptured = {c.code, {c.body, c.body + c.bodyLength}, {c.extra, c.extra + c.extraLength}};
    return CmdMngr::kDone;
}

TEST_F(SendTest, PaperBodiesAsRecorded) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    for (std::uint8_t code : {8, 10, 16})
        doc->cmdMngr().setHandler(kGroupPaper, code, capturePaper);

    // The anchor comes first in the body, and the new width and height sit at offsets 10 and 14.
    ASSERT_TRUE(doc->cmdPaperSize(7, {40, 50}));
    EXPECT_EQ(gCaptured.body.size(), 26u);
    EXPECT_EQ(getU16(&gCaptured.body[0]), 7);
    EXPECT_EQ(getI32(&gCaptured.body[10]), 40);
    EXPECT_EQ(getI32(&gCaptured.body[14]), 50);

    // The corner is recorded negated, as the shift of the old content: (-3, 5) becomes (3, -5).
    // The flag precedes it as 1.
    ASSERT_TRUE(doc->cmdPaperTrim(Box{-3, 5, 20, 21}, true));
    EXPECT_EQ(getU16(&gCaptured.body[0]), 1);
    EXPECT_EQ(getI32(&gCaptured.body[2]), 3);
    EXPECT_EQ(getI32(&gCaptured.body[6]), -5);

    // Five layers' flags travel padded to eight bytes.
    const std::uint8_t visible[] = {1, 0, 1, 1, 0};
    ASSERT_TRUE(doc->cmdSetLayerVisibility(2, 9, visible));
    EXPECT_EQ(gCaptured.code, 16);
    ASSERT_EQ(gCaptured.body.size(), 18u);
    // The two numbers come first, then at offset 6 the real count of 5 and at offset 8 the padded
    // length of 8. The flags themselves travel in the extra data, filled up with zeros.
    EXPECT_EQ(getU16(&gCaptured.body[0]), 2);
    EXPECT_EQ(getU16(&gCaptured.body[2]), 9);
    EXPECT_EQ(getU16(&gCaptured.body[6]), 5);
    EXPECT_EQ(getU16(&gCaptured.body[8]), 8);
    EXPECT_EQ(gCaptured.extra, (std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0, 0, 0}));
}

} // namespace
} // namespace morvane
