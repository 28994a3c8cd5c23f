/*
 * Runs the commands that change a layer's content or protection on the fixture's 48 x 40 paper and
 * checks the bytes they send as well as the pixels they leave. Prepared dialog answers go through
 * the menu to the command manager, and the last entry of the sent list gives the code and body to
 * compare. Many cases are undone before the next one, so they start from the same layers; a new
 * case has to undo as many steps as it made. The fixture's switches for selection, shift key and
 * refusal stay as last set within a test.
 */
#include "gui/doc/layerContentCommands_p.h"

#include "core/paper/layers/layerInfo.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/selectionSenders.h"
#include "senderFixture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Each answer is stored before the return value is given, so a cancelled dialog still hands over
// its value and the menu must check the result.
class AnsweringDialogs : public LayerDialogs {
public:
    bool newLayer(LayerDesc &) override { return false; }
    bool layerOffset(Size, Point &o) override {
        o = offset;
        return answer;
    }
    bool layerScale(Size, std::int32_t, Size &s) override {
        s = size;
        return answer;
    }
    bool layerRotation(std::int32_t &t) override {
        t = tenths;
        return answer;
    }
    bool selectionToOpacity(std::int32_t &m) override {
        m = method;
        return answer;
    }
    bool answer = true;
    Point offset{};
    Size size{};
    // Tenths of a degree: 455 is sent as 45.5.
    std::int32_t tenths = 0;
    std::int32_t method = 0;
};

using C = LayerContentCommands;

class LayerContentTest : public SenderFixture {
protected:
    // The check mark is passed on only when the caller gives a place for it, so most calls can
    // leave it out.
    bool enabled(int id, bool *checked = nullptr) {
        CommandState state;
        EXPECT_TRUE(menu.commandState(id, state));
        if (checked)
            *checked = state.checked;
        return state.enabled;
    }
    // Returns the last code sent, or -1 when the command was handled without sending one. It
    // clears the sent list but not the log, so tests that look for a beep clear the log
    // themselves.
    int run(int id) {
        sent.clear();
        EXPECT_TRUE(menu.runCommand(id));
        return sent.empty() ? -1 : sent.back().code;
    }
    AnsweringDialogs dialogs;
    LayerContentCommands menu{*this, dialogs};
};

// The pixel values of a layer over the paper.
std::vector<std::uint32_t> pixels(CmdMngr &mgr, std::int32_t layer) {
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 48; ++x) {
            // Starting from 0 makes a point that gets no value count as clear. Clear pixels are
            // stored as 0 whatever their colour, so leftover colour under zero alpha cannot make
            // two layers differ.
            std::uint32_t v = 0;
            mgr.layerPixel(layer, {x, y}, v);
            out.push_back((v >> 24) == 0 ? 0 : v);
        }
    return out;
}

// Equal but for the rounding of a masked transform's blend (a few steps per channel); a
// pixel from the wrong place differs by far more.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are compared as signed numbers, because an unsigned difference would wrap
        // to a huge value when b is the larger. Alpha is one of the four channels compared.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

TEST_F(LayerContentTest, FlipsMirrorTheirSourceExactly) {
    // An asymmetric layer 1: the red square at (10, 8) 16 x 12 and a green dot at (30, 30).
    ASSERT_TRUE(mgr.paper().layers().at(1)->fillChannels({30, 30, 2, 2}, 0xFF00FF00, 15));
    // The whole-layer area is the box around both shapes: x from 10 to 32 and y from 8 to 32, so
    // 22 x 24. Moving either shape changes it. A flip within an enabled selection has code 21, one
    // of the whole layer 14.
    const struct {
        const char *what;
        std::int32_t kind;
        bool select;
        bool selectionOn;
        Box area; // what the flip mirrors
        std::uint8_t code;
    } cases[] = {
        {"horizontal, whole layer", C::kHorizontalFlip, false, true, {10, 8, 22, 24}, 14},
        {"vertical, whole layer", C::kVerticalFlip, false, true, {10, 8, 22, 24}, 14},
        {"horizontal, selected part", C::kHorizontalFlip, true, true, {12, 10, 8, 8}, 21},
        {"vertical, selected part", C::kVerticalFlip, true, true, {12, 10, 8, 8}, 21},
        {"selection switched off", C::kHorizontalFlip, true, false, {10, 8, 22, 24}, 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        selectionOn = c.selectionOn;
        if (c.select) {
            ASSERT_TRUE(SelectionSenders(*this).cmdSelectShape(1, 0, 2, 0, {fx(12), fx(10)},
                                                               {fx(20), fx(18)}));
        }
        // Taken after the selection is made, so the first undo below must come back to a paper
        // that still has it.
        const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
        const std::vector<std::uint32_t> was = pixels(mgr, 1);
        sent.clear();
        ASSERT_TRUE(menu.transformActiveLayer(c.kind));
        EXPECT_EQ(sent.back().code, c.code);
        const std::vector<std::uint32_t> now = pixels(mgr, 1);
        const Box &a = c.area;
        for (std::int32_t y = 0; y < 40; ++y)
            for (std::int32_t x = 0; x < 48; ++x) {
                // Finds the source of each pixel. In the area at x = 10 with width 22, column 10
                // comes from 2 * 10 + 22 - 1 - 10 = 31, and 31 from 10. Outside the area a pixel
                // is its own source, so the loop also proves that nothing else moved.
                std::int32_t sx = x, sy = y;
                if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) {
                    if (c.kind == C::kHorizontalFlip)
                        sx = 2 * a.x + a.w - 1 - x;
                    else
                        sy = 2 * a.y + a.h - 1 - y;
                }
                ASSERT_TRUE(near(now[y * 48 + x], was[sy * 48 + sx])) << x << "," << y;
            }
        ASSERT_TRUE(undoLast());
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
        // The second undo removes the selection, which would otherwise still be there for the next
        // case.
        if (c.select) {
            ASSERT_TRUE(undoLast());
        }
    }
}

// An offset may reach the paper's full width or height but not pass it: 48 is sent, 49 beeps. A
// zero offset is dropped without a beep, since it is no mistake.
TEST_F(LayerContentTest, MovesStayWithinThePaper) {
    const struct {
        Point offset;
        bool sent;
        bool beep;
    } cases[] = {{{3, -2}, true, false},
                 {{48, 0}, true, false},
                 {{49, 0}, false, true},
                 {{0, -41}, false, true},
                 {{0, 0}, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
        log.clear();
        dialogs.offset = c.offset;
        const int code = run(C::kMove);
        EXPECT_EQ(code, c.sent ? 14 : -1);
        EXPECT_EQ(logHas("beep"), c.beep);
        if (c.sent) {
            ASSERT_TRUE(undoLast());
        }
    }
    dialogs.offset = {3, -2};
    ASSERT_EQ(run(C::kMove), 14);
    std::uint32_t v = 0;
    // The square's corner goes from (10, 8) to (13, 6). Its old bottom-left pixel (10, 19) is now
    // outside it, because the moved square ends at row 17.
    ASSERT_TRUE(mgr.layerPixel(1, {13, 6}, v));
    EXPECT_EQ(v >> 24, 0xFFu);
    ASSERT_TRUE(mgr.layerPixel(1, {10, 19}, v));
    EXPECT_EQ(v >> 24, 0u);
}

TEST_F(LayerContentTest, FoldersTransformTheirMembersAndEmptyOnesBeep) {
    LayerDesc folder;
    // Made with index 2, the folder ends up as layer 3.
    folder.index = 2;
    folder.rect = {0, 0, 48, 40};
    folder.flags = LayerDesc::kVisible | LayerDesc::kFolder;
    LayerSenders layers(*this);
    ASSERT_TRUE(layers.cmdNewLayer(folder));
    ASSERT_TRUE(mgr.paper().layers().at(3)->isFolder());
    // The flip is offered although the folder is empty; the lack of members comes out when it
    // runs, as a beep with nothing sent.
    EXPECT_TRUE(enabled(C::kFlipVertical));
    EXPECT_FALSE(enabled(C::kRotate90));
    EXPECT_FALSE(enabled(C::kProtectAlpha));
    sent.clear();
    EXPECT_FALSE(menu.transformActiveLayer(C::kVerticalFlip));
    EXPECT_TRUE(logHas("beep"));
    EXPECT_TRUE(sent.empty());
    // Moving layer 1 into the folder shifts the ones above it down, so the folder is now layer 2.
    ASSERT_TRUE(layers.cmdMoveLayer(1, 3, 1));
    layers.setActiveLayer(2);
    ASSERT_TRUE(mgr.paper().layers().at(2)->isFolder());
    // A folder's transform has its own code, 52, where a plain layer's flip has 14.
    ASSERT_EQ(run(C::kFlipHorizontal), 52);
    EXPECT_TRUE(sent.back().result);
}

TEST_F(LayerContentTest, ProtectionTogglesStoreTheirValues) {
    bool checked = true;
    EXPECT_TRUE(enabled(C::kProtectColor, &checked));
    EXPECT_FALSE(checked);
    ASSERT_EQ(run(C::kProtectColor), 8);
    EXPECT_EQ(mgr.paper().layers().at(1)->attrs().colorProtect, 0xFF);
    EXPECT_TRUE(enabled(C::kProtectColor, &checked));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(undoLast());
    // Both protections are off after the undo, so one inversion turns both on in a single command.
    ASSERT_EQ(run(C::kInvertProtection), 8);
    EXPECT_EQ(mgr.paper().layers().at(1)->attrs().colorProtect, 0xFF);
    EXPECT_EQ(mgr.paper().layers().at(1)->attrs().alphaProtect, 1);
    EXPECT_FALSE(enabled(C::kInitialise)) << "protected in both";
    ASSERT_EQ(run(C::kProtectAlpha), 8);
    // The toggle clears alpha protection from 1 to 0.
    EXPECT_EQ(mgr.paper().layers().at(1)->attrs().alphaProtect, 0);

    // While the properties are shown the entry is checked and disabled. Once they are hidden it
    // runs, but opens them through the fixture and sends no paper command.
    propertiesShown = true;
    EXPECT_FALSE(enabled(C::kProperties, &checked));
    EXPECT_TRUE(checked);
    propertiesShown = false;
    ASSERT_EQ(run(C::kProperties), -1);
    EXPECT_TRUE(logHas("properties 1"));
}

TEST_F(LayerContentTest, FillsTakeTheirColourDensityAndKind) {
    // The colour shows where each fill gets it: the drawing colour with full alpha, opaque white
    // for erasing, and white with alpha 0 for the reset. With shift held, the initialise button
    // gives the same body as the reset.
    const struct {
        int id;
        bool shift;
        std::uint8_t code;
        std::uint16_t kind;
        std::uint32_t color;
        std::uint32_t opacity;
    } cases[] = {
        {C::kFill, false, 5, 1, 0xFF102030, 1000},
        {C::kEffectFill, false, 5, 0, 0xFF102030, 600},
        {C::kErase, false, 6, 1, 0xFFFFFFFF, 1000},
        {C::kEffectErase, false, 6, 0, 0xFFFFFFFF, 600},
        {C::kFillTransparent, false, 5, 25, 0xFF102030, 1000},
        {C::kResetTransparent, false, 5, 25, 0xFFFFFF, 1000},
        {C::kInitialiseButton, true, 5, 25, 0xFFFFFF, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        shift = c.shift;
        const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
        ASSERT_EQ(run(c.id), c.code);
        const std::vector<std::uint8_t> &b = sent.back().body;
        // The kind takes two bytes at offset 4, the colour four at 6, and the opacity four at 14.
        EXPECT_EQ(getU16(b.data() + 4), c.kind);
        EXPECT_EQ(getU32(b.data() + 6), c.color);
        EXPECT_EQ(getU32(b.data() + 14), c.opacity);
        ASSERT_TRUE(sent.back().result);
        ASSERT_TRUE(undoLast());
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    }
    shift = false;
    ASSERT_EQ(run(C::kInitialise), 26);
    ASSERT_TRUE(undoLast());

    refusal = 51;
    EXPECT_EQ(run(C::kFill), -1);
    EXPECT_FALSE(logHas("error 51")) << "a disabled command is not run";
    // True means that the id belongs to this menu, not that the fill was done.
    EXPECT_TRUE(menu.runCommand(C::kFill));

    refusal = 0;
    mgr.paper().setCurrentLayer(2, false);
    EXPECT_FALSE(enabled(C::kResetTransparent)) << "not on a single-colour layer";
    shift = true;
    EXPECT_EQ(run(C::kInitialiseButton), -1) << "nor through the layer window's button";
}

TEST_F(LayerContentTest, DialogValuesBecomeTheBodies) {
    dialogs.tenths = 455;
    ASSERT_EQ(run(C::kRotate), 13);
    EXPECT_FLOAT_EQ(getF32(sent.back().body.data() + 4), 45.5f);
    ASSERT_TRUE(undoLast());
    // A full turn is sent as 360 and not reduced to 0; an answer of exactly 0 is the one that
    // sends nothing.
    dialogs.tenths = 3600;
    ASSERT_EQ(run(C::kRotate), 13);
    EXPECT_FLOAT_EQ(getF32(sent.back().body.data() + 4), 360.0f);
    ASSERT_TRUE(undoLast());
    dialogs.tenths = 0;
    EXPECT_EQ(run(C::kRotate), -1);

    dialogs.size = {48, 40};
    EXPECT_EQ(run(C::kScale), -1) << "the paper's own size changes nothing";
    // One side that differs from the paper is enough to send the command.
    dialogs.size = {24, 40};
    ASSERT_EQ(run(C::kScale), 12);
    ASSERT_TRUE(undoLast());

    // The byte counts quarter turns the other way round from the names: 90 gives 4 - 1 = 3 and 270
    // gives 4 - 3 = 1.
    const struct {
        int id;
        std::uint8_t turn;
    } turns[] = {{C::kRotate90, 3}, {C::kRotate180, 2}, {C::kRotate270, 1}};
    for (const auto &t : turns) {
        ASSERT_EQ(run(t.id), 35);
        EXPECT_EQ(sent.back().body[4], t.turn);
        ASSERT_TRUE(undoLast());
    }

    // Made once for the whole loop: the undo in each pass takes back the opacity command and
    // leaves the selection for the next.
    ASSERT_TRUE(SelectionSenders(*this).cmdSelectShape(1, 0, 2, 0, {fx(4), fx(4)}, {fx(9), fx(9)}));
    // The mode sent is the method plus 2, so 3 becomes 5. The out-of-range 7 is treated like
    // method 0 and gives 2.
    const struct {
        std::int32_t method;
        std::uint32_t mode;
    } methods[] = {{0, 2}, {2, 4}, {3, 5}, {7, 2}};
    for (const auto &m : methods) {
        dialogs.method = m.method;
        ASSERT_EQ(run(C::kSelectionToOpacity), 11);
        EXPECT_EQ(getU32(sent.back().body.data() + 4), m.mode);
        ASSERT_TRUE(sent.back().result);
        ASSERT_TRUE(undoLast());
    }
    dialogs.answer = false;
    EXPECT_EQ(run(C::kSelectionToOpacity), -1);
}

} // namespace
} // namespace morvane::test
