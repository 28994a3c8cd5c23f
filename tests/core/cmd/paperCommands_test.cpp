// The paper, selection, fill and filter commands one by one: what they refuse, and the cases
// where their result is easy to get wrong.
#include "core/cmd/definitionBodies.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/paper/layers/layerPtrList.h"
#include "paperCommandFixture.h"
#include "replayRecording.h"
#include "support/bottomRowStacks.h"
#include "support/countingProgressDialogs.h"
#include "support/dibRows.h"
#include "support/layerStackFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace morvane::test {
namespace {

// The count and the number of extra bytes are set apart from each other, so a packet can claim
// points it does not carry. A point takes 8 bytes: 3 points with 16 bytes fall one point short,
// and a count of 0x20000000 times 8 is 2^32, which a 32-bit product turns into 0, just the length
// of the empty extra data sent with it.
Packet polygon(std::uint8_t group, std::uint8_t code, std::size_t size, std::size_t countAt,
               std::int32_t count, std::size_t extraBytes) {
    Packet p(group, code, size);
    p.i32(countAt, count);
    p.extra.assign(extraBytes, 0);
    return p;
}

// Three lengths can disagree here: the flag count n, the extra length the body states, and the
// bytes really attached. With (3, 4, 3) only the attached length is off; with (2, 4, 4) the
// lengths agree, and what is left to refuse is two flags for a paper of three layers.
Packet visibility(std::uint16_t n, std::uint16_t stated, std::size_t extra) {
    Packet p(kGroupPaper, 16, 18);
    p.u16(6, n).u16(8, stated);
    p.extra.assign(extra, 1);
    return p;
}

// The stated length is passed in rather than taken from params, so that a case can make the two
// differ. Honest packets pass four times the number of values, such as {51} with 4.
Packet filter(std::uint8_t code, std::uint16_t layer, std::vector<std::int32_t> params,
              std::int32_t stated) {
    Packet p(kGroupFilter, code, 46);
    p.u16(0, layer).u32(42, static_cast<std::uint32_t>(stated));
    p.extra.resize(params.size() * 4);
    for (std::size_t i = 0; i < params.size(); ++i)
        putI32(p.extra.data() + 4 * i, params[i]);
    return p;
}

struct Refused {
    const char *what;
    Packet packet;
};

// A refused command changes nothing: not the paper, not the recording, not the history.
TEST_F(PaperCommandTest, RefusedCommandsLeavePaperRecordingAndHistoryAsTheyWere) {
    // One command in the history, so a refusal that dropped it would show.
    ASSERT_TRUE(run(Packet(kGroupSelection, 0, 6).u16(0, 1).u8(4, 2)));
    // The trim boxes sit right at the edge of the 48 x 40 paper. The offset is that of the old
    // paper in the new one, so -48 starts the new paper at x = 48, the first column past the old
    // one, and 20 downwards with a height of 20 covers y = -20 up to 0, touching the paper without
    // holding a row of it. INT32_MIN has no positive counterpart in 32 bits, so a check that
    // merely negates the offset would overflow.
    const Refused cases[] = {
        {"colour body too short", Packet(kGroupPaper, 6, 13)},
        {"size body too long", Packet(kGroupPaper, 8, 27).i32(10, 60).i32(14, 60)},
        {"no handler", Packet(kGroupPaper, 20, 14)},
        // A trim keeps a part of the paper, as every sender's box does.
        {"a trim right of the paper",
         Packet(kGroupPaper, 10, 26).i32(2, -48).i32(10, 20).i32(14, 20)},
        {"a trim above the paper", Packet(kGroupPaper, 10, 26).i32(6, 20).i32(10, 20).i32(14, 20)},
        {"a trim at the far left of the coordinates",
         Packet(kGroupPaper, 10, 26).i32(2, INT32_MIN).i32(10, 12000).i32(14, 20)},
        {"nothing outside the paper to crop", Packet(kGroupPaper, 11, 14)},
        {"normal layer is not a colour layer", Packet(kGroupPaper, 22, 14).u16(0, 2).u16(2, 1)},
        {"fewer flags than layers stated", visibility(3, 4, 2)},
        {"stated extra length differs", visibility(3, 4, 3)},
        {"flag count differs from the layers", visibility(2, 4, 4)},
        {"polygon selection of two points", polygon(kGroupSelection, 18, 10, 6, 2, 16)},
        {"three points in 16 bytes", polygon(kGroupSelection, 19, 10, 6, 3, 16)},
        {"a count that wraps at 32 bits", polygon(kGroupSelection, 18, 10, 6, 0x20000000, 0)},
        {"the only mask deleted", Packet(kGroupSelection, 2, 6)},
        {"a mask combined into itself", Packet(kGroupSelection, 5, 18).u8(4, 3)},
        {"mask image short of its pixels",
         [] {
             // A 10 x 10 mask needs 100 bytes and gets 99, so a length check that is off by one
             // shows here.
             Packet p(kGroupSelection, 24, 74);
             p.u8(5, 8).i32(14, 10).i32(18, 10).u8(38, 2);
             p.extra.assign(99, 255);
             return p;
         }()},
        // Each code takes only its own layout, not another code's.
        {"mask offset in a shape's body", Packet(kGroupSelection, 7, 22)},
        {"mask rename in a mask pair's body", Packet(kGroupSelection, 8, 18)},
        {"ellipse selection in a seed's body", Packet(kGroupSelection, 17, 26)},
        {"selection fill in a box's body", Packet(kGroupFill, 5, 38).u16(0, 1)},
        {"colour range fill in a box's body", Packet(kGroupFill, 8, 38).u16(0, 1)},
        {"polygon fill of two points", polygon(kGroupFill, 2, 26, 22, 2, 16)},
        {"image fill short of its pixels",
         [] {
             // The 4 x 4 image is likewise one byte short, 15 for 16 pixels.
             Packet p(kGroupFill, 16, 74);
             p.u16(0, 1).u8(5, 8).i32(14, 4).i32(18, 4).u8(28, 255);
             p.extra.assign(15, 255);
             return p;
         }()},
        {"area fill outside the layer",
         Packet(kGroupFill, 4, 42).u16(0, 1).u32(14, 1000).i32(30, fx(90)).i32(34, fx(5))},
        {"filter extra length differs", filter(5, 1, {}, 4)},
        {"blur without its radius", filter(14, 1, {}, 0)},
        {"blur of a negative radius", filter(14, 1, {-1}, 4)},
        {"median beyond its largest radius", filter(15, 1, {51}, 4)},
        {"levels short of a value", filter(3, 1, {0, 0, 100, 255, 0}, 20)},
        {"filter of a missing layer", filter(5, 9, {}, 0)},
        {"filter code 11", filter(11, 1, {}, 0)},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        // The state is taken anew for each case, and the checks below do not stop the test, so a
        // command that wrongly changes something is reported under its own name and the later
        // cases still run.
        const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
        const std::uint32_t written = mgr.writePosition();
        const std::uint32_t commands = mgr.commandCount();
        EXPECT_FALSE(run(c.packet));
        EXPECT_TRUE(PaperSnapshot::of(mgr.paper()) == before);
        EXPECT_EQ(mgr.writePosition(), written);
        EXPECT_EQ(mgr.commandCount(), commands);
        // Still the one selection command from the start: 0 would mean a refusal dropped it, 2
        // that a refused command left a record.
        EXPECT_EQ(mgr.undoStack().undoList().size(), 1u);
    }
    // The record must still work, not merely be counted.
    UndoResult result;
    EXPECT_TRUE(mgr.undo(result));
}

// A new paper pulls an odd resolution into range, where the plain resolution command refuses it.
// Zero is a case of its own: it gives 72, not the lower bound of 36 that 30 is raised to.
TEST_F(PaperCommandTest, NewPaperClampsTheResolutionAndKeepsTheRecordingOnlyWhenAsked) {
    const struct {
        std::uint16_t dpi;
        std::int32_t expected;
    } cases[] = {{0, 72}, {30, 36}, {350, 350}, {2400, 1200}};
    for (const auto &c : cases) {
        // Byte 19 is the flag that asks for the recording to be kept.
        ASSERT_TRUE(run(Packet(kGroupPaper, 0, 44).i32(0, 30).i32(4, 20).u16(16, c.dpi).u8(19, 1)));
        EXPECT_EQ(mgr.paper().resolution(), c.expected) << c.dpi;
        EXPECT_EQ(mgr.paper().size(), (Size{30, 20}));
        EXPECT_EQ(mgr.paper().layers().count(), 1);
        EXPECT_TRUE(mgr.isRecording());
    }
    // One for each case: the count goes on across new papers as long as the recording is kept.
    EXPECT_EQ(mgr.commandCount(), 4u);
    // Without the flag the recording so far ends and the manager stops recording.
    ASSERT_TRUE(run(Packet(kGroupPaper, 0, 44).i32(0, 30).i32(4, 20)));
    EXPECT_FALSE(mgr.isRecording());
    // A body of another layout changes nothing.
    EXPECT_FALSE(run(Packet(kGroupPaper, 0, 44).i32(0, 50).i32(4, 50).u8(18, 1)));
    // The refused body asked for 50 x 50, so the old size shows that it was turned down before the
    // paper was touched.
    EXPECT_EQ(mgr.paper().size(), (Size{30, 20}));
}

TEST_F(PaperCommandTest, NewPaperFromABitmapTakesItsPixels) {
    // A 2 x 2 bottom-up 24-bit bitmap: rows of 8 bytes (6 and 2 of padding).
    Packet p(kGroupPaper, 1, 84);
    // The info header starts at byte 44 and takes 40 bytes, which makes the body 84 long.
    p.u8(18, 1).u32(44, 40).i32(48, 2).i32(52, 2).u16(56, 1).u16(58, 24);
    p.extra = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0, 0, 0x12, 0x22, 0x32, 0x13, 0x23, 0x33, 0, 0};
    ASSERT_TRUE(run(p));
    // The 2 x 2 bitmap is smaller than a paper may be, so the paper comes out at the smallest
    // size, 8 x 8.
    EXPECT_EQ(mgr.paper().size(), (Size{8, 8}));
    std::uint32_t top = 0;
    ASSERT_TRUE(mgr.paper().layers().at(0)->getPixel({0, 0}, top));
    // Rows are stored bottom first, so the paper's top left pixel is the first of the second row.
    // Its bytes 0x12, 0x22, 0x32 are blue, green, red and read 0x322212 as a colour; a flipped
    // picture would give 0x302010.
    EXPECT_EQ(top & 0xFFFFFF, 0x322212u);
    // The body must hold the info header, and every row must be there.
    Packet shortBody = p;
    shortBody.body.resize(83);
    EXPECT_FALSE(run(shortBody));
    Packet shortRows = p;
    // One byte of 16 is missing, and it is only padding; the row still counts as incomplete.
    shortRows.extra.resize(15);
    EXPECT_FALSE(run(shortRows));
}

// Anchor 4 shares the change of width between both sides, 8 puts it all on the left and 0 leaves
// the left edge where it was. An anchor of 9 acts as 0 does.
TEST_F(PaperCommandTest, SizeAnchorPlacesTheOldPaperAndUndoBringsBackTheSameLayers) {
    const LayerBase *before = mgr.paper().layers().at(1);
    struct Case {
        std::uint16_t anchor;
        std::int32_t dw;
        std::int32_t dx;
    };
    // The odd widths fix the rounding: half of 5 is 2 and half of -5 is -2, so the division goes
    // towards zero. Rounding down would give -3 and shift the layers by a pixel.
    for (const Case &c :
         {Case{4, 5, 2}, Case{4, -5, -2}, Case{8, 6, 6}, Case{0, 6, 0}, Case{9, 6, 0}}) {
        SCOPED_TRACE(c.anchor);
        ASSERT_TRUE(
            run(Packet(kGroupPaper, 8, 26).u16(0, c.anchor).i32(10, 48 + c.dw).i32(14, 40)));
        EXPECT_EQ(mgr.paper().size(), (Size{48 + c.dw, 40}));
        // The red square began at x = 10.
        std::uint32_t v = 0;
        ASSERT_TRUE(mgr.paper().layers().at(1)->getPixel({10 + c.dx, 8}, v));
        EXPECT_EQ(v, 0xFFE02010u);
        // The move holds the old size, the new size and the offset of the old paper in the new
        // one. Undo must report the same move turned round.
        const PaperMove move{{48, 40}, {48 + c.dw, 40}, {c.dx, 0}, false};
        EXPECT_EQ(mgr.lastChange().move, move);
        UndoResult result;
        ASSERT_TRUE(mgr.undo(result));
        EXPECT_TRUE(result.change.has(ChangeReport::kPaperSize));
        EXPECT_EQ(result.change.move, move.reversed());
        EXPECT_EQ(mgr.paper().size(), (Size{48, 40}));
        // The pointers are compared, not the pixels: undo has to put back the very layer object
        // that the command took out, not an equal copy.
        EXPECT_EQ(mgr.paper().layers().at(1), before);
    }
}

// Code 9 resamples and code 10 trims; each is asked for 4 x 4 and stops at 8 x 8. The undo inside
// the loop lets the second command start from the full 48 x 40 paper as well.
TEST_F(PaperCommandTest, ResampleAndTrimKeepTheSmallestPaper) {
    for (const std::uint8_t code : {9, 10}) {
        ASSERT_TRUE(run(Packet(kGroupPaper, code, 26).i32(10, 4).i32(14, 4)));
        EXPECT_EQ(mgr.paper().size(), (Size{8, 8}));
        UndoResult result;
        ASSERT_TRUE(mgr.undo(result));
        EXPECT_EQ(mgr.paper().size(), (Size{48, 40}));
    }
}

// The size, resolution and trimming commands each run under a progress dialog of their own,
// one step for every layer and mask made anew.
TEST_F(PaperCommandTest, SizeChangesRunUnderAProgressDialogOfTheirOwn) {
    CountingProgressDialogs dialogs;
    // Counted once, before the commands run; a size change remakes layers and masks but adds and
    // removes none, so the number holds for all three.
    const int parts = mgr.paper().layers().count() + mgr.paper().masks().count();
    // The commands build on one another, 60 x 50, then 30 x 25, then 20 x 20, and the chain stops
    // at the first refusal.
    const bool ran = run(Packet(kGroupPaper, 8, 26).u16(0, 4).i32(10, 60).i32(14, 50)) &&
                     run(Packet(kGroupPaper, 9, 26).i32(10, 30).i32(14, 25)) &&
                     run(Packet(kGroupPaper, 10, 26).i32(10, 20).i32(14, 20));
    ASSERT_TRUE(ran);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"用紙サイズの変更", "用紙解像度の変更",
                                                        "用紙の切り取り(トリミング)"}));
    EXPECT_EQ(dialogs.steps, 3 * parts);
}

// The paper colour moves into a new layer at index 0 and the paper itself turns white, so the
// picture looks as before. Every older layer moves up by one, and the current index goes from 1 to
// 2 to stay on the same layer.
TEST_F(PaperCommandTest, BackgroundLayerGoesUnderTheStackAndTheCurrentLayerStays) {
    mgr.paper().setPaperColor(0x00336699);
    ASSERT_TRUE(run(Packet(kGroupPaper, 15, 14)));
    const Paper &paper = mgr.paper();
    ASSERT_EQ(paper.layers().count(), 4);
    EXPECT_EQ(paper.layers().at(0)->name(), "背景色");
    EXPECT_EQ(paper.currentLayer(), 2);
    EXPECT_EQ(paper.paperColor(), 0x00FFFFFFu);
    EXPECT_EQ(mgr.lastChange().picture, ChangeReport::Picture::Unchanged);
    std::uint32_t v = 0;
    ASSERT_TRUE(paper.layers().at(0)->getPixel({3, 3}, v));
    EXPECT_EQ(v & 0xFFFFFF, 0x336699u);
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(paper.layers().count(), 3);
    EXPECT_EQ(paper.paperColor(), 0x00336699u);
    EXPECT_EQ(paper.currentLayer(), 1);
    EXPECT_EQ(result.change.picture, ChangeReport::Picture::Unchanged);
}

// Whatever the bottom row is, the colour layer goes under the whole stack and the picture stays
// the same; undo and redo give back either paper, and the recorded command replays the same.
TEST_F(PaperCommandTest, BackgroundLayerGoesUnderEveryKindOfBottomRow) {
    for (const BottomRowStack &c : kBottomRowStacks) {
        SCOPED_TRACE(c.what);
        // The case's stack on a coloured paper, its second row current.
        const auto prepare = [&c](PaperCommandWorld &world) {
            // An assertion inside a lambda only leaves the lambda, so the calls to prepare are
            // wrapped in the same macro to end the test itself.
            ASSERT_NO_FATAL_FAILURE(world.build());
            Paper &paper = world.mgr.paper();
            LayerList &layers = paper.layers();
            while (layers.count() > 0)
                layers.removeAt(0);
            // The generator is made anew with a fixed seed on each call, so the sent and the
            // replayed world are painted with the same pixels. Without that their snapshots could
            // not be compared.
            std::mt19937 rng(41);
            ASSERT_NO_FATAL_FAILURE(buildPaintedStack(layers, c.rows, rng));
            paper.setCurrentLayer(1, false);
            paper.setPaperColor(0x00336699);
        };
        PaperCommandWorld sent;
        ASSERT_NO_FATAL_FAILURE(prepare(sent));
        Paper &paper = sent.mgr.paper();
        const auto composite = [&paper] {
            // The layers were changed directly, so the composite is built afresh before its rows
            // are read.
            EXPECT_TRUE(paper.recomposeAll());
            return dibRows(paper.lazyComposite());
        };
        const std::string picture = composite();
        const PaperSnapshot before = PaperSnapshot::of(paper);

        ASSERT_TRUE(sent.run(Packet(kGroupPaper, 15, 14)));
        const LayerList &layers = paper.layers();
        ASSERT_EQ(layers.count(), static_cast<std::int32_t>(c.rows.size()) + 1);
        const LayerBase &bottom = *layers.at(0);
        EXPECT_EQ(bottom.name(), "背景色");
        // The new row must stand on its own at the outermost level, whatever depth or clipping the
        // former bottom row had.
        EXPECT_EQ(bottom.depth(), 0);
        EXPECT_FALSE(bottom.clipped());
        EXPECT_TRUE(layers.depthsNested());
        EXPECT_EQ(layers.at(1)->name(), c.rows[0].name) << "the stack above stays whole";
        EXPECT_EQ(paper.currentLayer(), 2) << "the current layer stays the same layer";
        EXPECT_EQ(paper.paperColor(), 0x00FFFFFFu);
        // Compared inside EXPECT_TRUE so that a failure does not print two whole pictures.
        EXPECT_TRUE(composite() == picture) << "the picture changed";
        const PaperSnapshot after = PaperSnapshot::of(paper);

        // The stack and the paper colour are set straight on the paper, not by commands, so the
        // recording does not hold them. The second world has to be prepared the same way before
        // the recording is played into it.
        PaperCommandWorld replayed;
        ASSERT_NO_FATAL_FAILURE(prepare(replayed));
        ASSERT_NO_FATAL_FAILURE(replayRecording(sent.mgr, replayed.mgr));
        EXPECT_TRUE(PaperSnapshot::of(replayed.mgr.paper()) == after) << "replayed otherwise";

        UndoResult result;
        ASSERT_TRUE(sent.mgr.undo(result));
        EXPECT_TRUE(PaperSnapshot::of(paper) == before);
        ASSERT_TRUE(sent.mgr.redo(result));
        EXPECT_TRUE(PaperSnapshot::of(paper) == after);
    }
}

// The refused values 0, 35 and 1201 lie outside the range of 36 to 1200 that a new paper clamps
// to; here nothing is clamped.
TEST_F(PaperCommandTest, ColourAndResolutionValuesAreStoredAsSentAndUndoneEvenWhenUnchanged) {
    // A resolution a paper file cannot hold is refused; one it can is stored as sent.
    for (const std::uint16_t dpi : {0, 35, 1201})
        EXPECT_FALSE(run(Packet(kGroupPaper, 7, 14).u16(0, dpi))) << dpi;
    ASSERT_TRUE(run(Packet(kGroupPaper, 7, 14).u16(0, 1200)));
    EXPECT_EQ(mgr.paper().resolution(), 1200);
    // The same colour again (another fourth byte): the picture stays, the record still undoes.
    const std::uint32_t colour = mgr.paper().paperColor();
    ASSERT_TRUE(run(Packet(kGroupPaper, 6, 14).u32(2, colour & 0xFFFFFF)));
    EXPECT_EQ(mgr.lastChange().picture, ChangeReport::Picture::Unchanged);
    ASSERT_TRUE(run(Packet(kGroupPaper, 6, 14).u32(2, colour & 0xFFFFFF)));
    ASSERT_TRUE(run(Packet(kGroupPaper, 6, 14).u32(2, 0x123456)));
    EXPECT_EQ(mgr.lastChange().picture, ChangeReport::Picture::Whole);
    UndoResult result;
    // Four undos match the four accepted commands, one resolution and three colours. The refused
    // resolutions left no record, and the two colour commands that changed nothing visible each
    // left one.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(mgr.undo(result)) << i;
    // The whole value is compared, so undo must also bring back the fourth byte, which the
    // commands had cleared.
    EXPECT_EQ(mgr.paper().paperColor(), colour);
    EXPECT_EQ(mgr.paper().resolution(), 72);
}

// A mask name reaches the command in two ways: live, as text in the parameter, and on replay, as
// bytes after the body. Both have to end in the same rename and the same kind of undo record.
TEST_F(PaperCommandTest, RenamedMaskTravelsAsExtraDataAndComesBackOnUndo) {
    Packet p(kGroupSelection, 8, 22);
    CmdParam c = p.param();
    c.name = "影";
    ASSERT_TRUE(mgr.command(c, live));
    EXPECT_EQ(mgr.paper().masks().at(0)->name(), "影");
    // The recording holds the name's CP932 bytes, padded to 4, after the body.
    std::vector<std::uint8_t> tail(4);
    // The name is the last thing the command writes, so its padded bytes are the final four of the
    // recording: two for the character and two zeros.
    mgr.readAcross(mgr.writePosition() - 4, tail.data(), 4);
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0x89, 0x65, 0, 0}));
    // Replayed, the name comes from that extra data.
    Packet replay(kGroupSelection, 8, 22);
    // The body states the length of the name data, here 4 with the padding counted.
    replay.u16(0, 0).u32(6, 4);
    replay.extra = {0x83, 0x41, 0, 0}; // "ア"
    ASSERT_TRUE(run(replay));
    EXPECT_EQ(mgr.paper().masks().at(0)->name(), "ア");
    UndoResult result;
    // Undo goes back one rename at a time, first to the live name and then to the one the mask
    // began with.
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.paper().masks().at(0)->name(), "影");
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.paper().masks().at(0)->name(), MaskList::kSelectionName);
}

TEST_F(PaperCommandTest, FillUndoesToTheSavedPixelsAndRedoesToTheFilledOnes) {
    Packet rect(kGroupFill, 0, 38);
    rect.u16(0, 1).u32(6, 0xFF00FF00).u32(14, 1000);
    rect.i32(22, fx(2)).i32(26, fx(2)).i32(30, fx(14)).i32(34, fx(12));
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_TRUE(run(rect));
    const PaperSnapshot after = PaperSnapshot::of(mgr.paper());
    // A fill that did nothing would pass the undo and redo checks below, so the change itself is
    // checked first.
    EXPECT_FALSE(after == before);
    Box changed;
    // The area is read before the undo, which has to report this same rectangle so that the same
    // part of the picture is redrawn.
    ASSERT_TRUE(mgr.changedRect(changed));
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_TRUE(PaperSnapshot::of(mgr.paper()) == before);
    EXPECT_TRUE(result.change.has(ChangeReport::kLayerPixels));
    EXPECT_EQ(result.change.rect, changed);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_TRUE(PaperSnapshot::of(mgr.paper()) == after);
}

// The filter used here inverts colours, so running it twice shows where it worked: a pixel hit
// twice is white again, and one hit only once stays black.
TEST_F(PaperCommandTest, FilterIgnoresTheMaskWhileTheSelectionModeIsOff) {
    // The selection covers the left half of the layer.
    Packet select(kGroupSelection, 16, 22);
    select.u16(0, 1).u8(4, 2).u8(5, 1).i32(6, 0).i32(10, 0).i32(14, fx(24)).i32(18, fx(40));
    ASSERT_TRUE(run(select));
    // This returns the whole pixel, and the callers keep its low 24 bits to compare the colour
    // alone.
    auto alphaAt = [&](std::int32_t x) {
        std::uint32_t v = 0;
        EXPECT_TRUE(mgr.paper().layers().at(0)->getPixel({x, 5}, v));
        return v;
    };
    live.setToolWord(0);
    ASSERT_TRUE(run(filter(5, 0, {}, 0)));
    // With the mode off both halves turn black, although the selection made above is still there.
    EXPECT_EQ(alphaAt(5) & 0xFFFFFF, 0u);
    EXPECT_EQ(alphaAt(40) & 0xFFFFFF, 0u);
    live.setToolWord(ToolWordBody::kSelection);
    ASSERT_TRUE(run(filter(5, 0, {}, 0)));
    // With the mode on, only x = 5, left of the selection's edge at 24, is inverted back to white;
    // x = 40 keeps the black of the first run.
    EXPECT_EQ(alphaAt(5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(alphaAt(40) & 0xFFFFFF, 0u);
}

// Each filter runs on exactly the values its code's length names and refuses one value fewer,
// so no filter reads a parameter the senders do not write.
TEST_F(PaperCommandTest, EachFilterTakesExactlyItsParameterLength) {
    for (std::int32_t code = 0; code <= kFilterLastCode; ++code) {
        const std::int32_t need = filterParamsLength(code);
        // A negative length marks a code that has no parameter layout to test. Zero is a valid
        // length, for a filter that takes no values.
        if (need < 0)
            continue;
        SCOPED_TRACE(code);
        // Levels take a channel, the input range with its gamma and the output range.
        const std::vector<std::int32_t> values =
            code == kFilterLevelsCode ? std::vector<std::int32_t>{0, 0, 100, 255, 0, 255}
                                      : std::vector<std::int32_t>(need / 4, 1);
        // Guards the levels list written by hand: its six values must make up the 24 bytes the
        // code asks for.
        ASSERT_EQ(values.size() * 4, static_cast<std::size_t>(need));
        const auto u8code = static_cast<std::uint8_t>(code);
        if (need > 0) {
            const std::vector<std::int32_t> shortOfOne(values.begin(), values.end() - 1);
            // The stated length is lowered along with the values, so the two agree and the refusal
            // can only come from the filter's own required length.
            EXPECT_FALSE(run(filter(u8code, 1, shortOfOne, need - 4)));
        }
        EXPECT_TRUE(run(filter(u8code, 1, values, need)));
    }
}

} // namespace
} // namespace morvane::test
