/*
 * Runs the paper entries of the Edit menu with prepared dialog answers and compares the paper
 * command that comes out with an expected text. A test fills in the answers, runs a menu id, and
 * reads the request back from the fixture's log, so the checks are on what was asked for. The
 * state checks go the other way: they change the paper, its layers or the fixture's switches and
 * ask whether an entry is enabled.
 */
#include "gui/doc/editMenuCommands_p.h"

#include "gui/doc/layerSenders.h"
#include "gui/doc/paperDialogs.h"
#include "gui/fileio/clipFormats.h"
#include "senderFixture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// The out-parameters are written even when ok is false, so a cancelled dialog still leaves new
// values behind and the menu has to go by the return value.
class AnsweringDialogs : public PaperDialogs {
public:
    bool paperSize(Size, Size &s, std::int32_t &a) override {
        s = size;
        a = anchor;
        return ok;
    }
    bool margin(Size, std::int32_t &l, std::int32_t &t, std::int32_t &r, std::int32_t &b) override {
        l = box[0];
        t = box[1];
        r = box[2];
        b = box[3];
        return ok;
    }
    // Answers from the same size field as paperSize, so a case sets one size for whichever dialog
    // its id opens.
    bool resolution(Size, std::int32_t, Size &s) override {
        s = size;
        return ok;
    }
    bool dpi(std::int32_t &value) override {
        value = dpiValue;
        return ok;
    }
    bool ok = true;
    // The defaults describe the fixture's paper, 48 x 40 at 72 dpi, so an answer left alone asks
    // for no change.
    Size size{48, 40};
    std::int32_t anchor = 4;
    // Left, top, right and bottom edges, not widths: {10, 0, 58, 40} is a box 48 wide that starts
    // at 10.
    std::int32_t box[4] = {0, 0, 48, 40};
    std::int32_t dpiValue = 72;
};

using E = EditMenuCommands;

class EditMenuTest : public SenderFixture {
protected:
    bool enabled(int id) {
        CommandState state;
        EXPECT_TRUE(menu.commandState(id, state));
        return state.enabled;
    }
    // The paper command a menu command asked for, or "" for none.
    std::string run(int id) {
        // Without this an entry from an earlier run would be found first and returned.
        log.clear();
        EXPECT_TRUE(menu.runCommand(id));
        for (const std::string &entry : log)
            if (entry.rfind("paper command ", 0) == 0)
                return entry.substr(14);
        return "";
    }

    AnsweringDialogs dialogs;
    ClipFormats formats;
    // Declared after the dialogs and formats it is given, so they are constructed before it and
    // destroyed after it.
    EditMenuCommands menu{*this, dialogs, formats};
};

TEST_F(EditMenuTest, PaperDialogsSendOnlyChanges) {
    const struct {
        const char *what;
        int id;
        Size size;
        std::int32_t anchor;
        std::array<std::int32_t, 4> box;
        std::int32_t dpi;
        const char *sent;
    } cases[] = {
        {"same size, other anchor", E::kPaperSize, {48, 40}, 0, {0, 0, 48, 40}, 72, ""},
        {"wider, top left", E::kPaperSize, {60, 40}, 0, {0, 0, 48, 40}, 72, "size 0 60x40"},
        {"anchor out of range", E::kPaperSize, {60, 40}, 11, {0, 0, 48, 40}, 72, "size 4 60x40"},
        {"no margins", E::kAddMargin, {48, 40}, 4, {0, 0, 48, 40}, 72, ""},
        {"crop left, add right",
         E::kAddMargin,
         {48, 40},
         4,
         {10, 0, 58, 40},
         72,
         "trim 10,0 48x40"},
        {"margins all round", E::kAddMargin, {48, 40}, 4, {-5, -3, 53, 43}, 72, "trim -5,-3 58x46"},
        {"same pixels", E::kResolution, {48, 40}, 4, {0, 0, 48, 40}, 72, ""},
        {"resampled", E::kResolution, {96, 80}, 4, {0, 0, 48, 40}, 72, "resample 96x80"},
        {"same dpi", E::kPaperDpi, {48, 40}, 4, {0, 0, 48, 40}, 72, ""},
        {"new dpi", E::kPaperDpi, {48, 40}, 4, {0, 0, 48, 40}, 350, "dpi 350"},
        {"dpi beyond the range", E::kPaperDpi, {48, 40}, 4, {0, 0, 48, 40}, 2400, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.size = c.size;
        dialogs.anchor = c.anchor;
        std::copy(c.box.begin(), c.box.end(), dialogs.box);
        dialogs.dpiValue = c.dpi;
        EXPECT_EQ(run(c.id), c.sent);
    }
    // 350 was sent when confirmed above, so an empty result here comes from the refusal.
    dialogs.ok = false;
    dialogs.dpiValue = 350;
    EXPECT_EQ(run(E::kPaperDpi), "") << "a cancelled dialog";
}

TEST_F(EditMenuTest, PaperColourAndOutsideRules) {
    // The fixture's paper is white; the drawing colour is 0x102030.
    EXPECT_TRUE(enabled(E::kPaperColor));
    EXPECT_FALSE(enabled(E::kPaperColorToLayer)) << "a white paper";
    EXPECT_EQ(run(E::kPaperColor), "colour " + std::to_string(0xFF102030u));
    mgr.paper().setPaperColor(0xFF102030);
    EXPECT_FALSE(enabled(E::kPaperColor)) << "already the drawing colour";
    EXPECT_TRUE(enabled(E::kPaperColorToLayer));

    LayerSenders layers(*this);
    EXPECT_FALSE(enabled(E::kClearOutsidePaper));
    // Layer 1 holds a square whose left edge is at x = 10, so this puts it at -2.
    ASSERT_TRUE(layers.cmdOffsetLayer(1, {-12, 0}, 0));
    EXPECT_FALSE(enabled(E::kClearOutsidePaper)) << "one layer beyond the paper";
    ASSERT_TRUE(layers.cmdOffsetLayer(2, {30, 0}, 0));
    EXPECT_TRUE(enabled(E::kClearOutsidePaper));
    EXPECT_EQ(run(E::kClearOutsidePaper), "clear outside");

    base = false;
    refusal = 50;
    for (int id : {E::kCopyAll, E::kCopyLayer, E::kPaperSize, E::kClearOutsidePaper})
        EXPECT_FALSE(enabled(id)) << id;
}

} // namespace
} // namespace morvane::test
