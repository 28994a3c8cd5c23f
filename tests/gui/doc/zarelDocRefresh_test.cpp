// The document's refresh: what a command, its undo and its redo change, as the engine reports
// it, decides what becomes unsaved and which windows are refreshed; and the views' timers
// after a display change.
#include "docTestSupport.h"
#include "gui/view/viewOverlayPainter.h"

#include "core/cmd/filterBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/shapes/areaFill.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace morvane {
namespace {

using RefreshTest = DocFixture;

using test::Packet;

// Goes through the document's own send, so a hand-built packet sets the unsaved bits and refreshes
// the windows just as the cmd methods do.
bool send(CZarelDoc &doc, const Packet &packet) {
    return doc.send(packet.param());
}

// A box selected on the selection mask.
Packet boxSelection() {
    // Each setter takes a byte offset and then a value; the last field starts at 18 and fills the
    // 22-byte body. Coordinates carry whole pixels in the upper 16 bits, so 30 << 16 means 30.
    return Packet(kGroupSelection, kSelectBox, 22)
        .u8(4, 2)
        .i32(6, 4 << 16)
        .i32(10, 3 << 16)
        .i32(14, 30 << 16)
        .i32(18, 30 << 16);
}

using Windows = std::map<int, int>;
constexpr int kPrev = DocFrame::kPrevWnd, kLayer = DocFrame::kLayerWnd, kMask = DocFrame::kMaskWnd,
              kOpt = DocFrame::kOptWnd, kPen = DocFrame::kPenWnd;

// Every case runs on a fresh document as command, undo and redo. The refresh counts are compared
// as whole maps, so a window that is missing from the expected map must not be refreshed at all,
// and a second refresh of a listed one fails too.
TEST_F(RefreshTest, EachFamilyRefreshesTheWindowsThatShowWhatItChanged) {
    const Point line[] = {{4 << 16, 4 << 16}, {20 << 16, 10 << 16}, {28 << 16, 24 << 16}};
    // A mask change redraws the view at once with its outline, which refreshes the preview,
    // pen and mask windows, and then the mask window.
    const Windows maskWindows{{kPrev, 1}, {kMask, 2}, {kPen, 1}};
    const Windows layerWindows{{kPrev, 1}, {kLayer, 1}};
    const Windows allWindows{{kPrev, 1}, {kLayer, 1}, {kMask, 1}, {kOpt, 1}, {kPen, 1}};
    // The order of the members matters because the cases are filled by position. prepare comes
    // last with a default that does nothing, so only a case that needs a setup has to name one.
    struct Case {
        const char *family;
        std::function<bool(CZarelDoc &)> run;
        std::uint32_t unsaved;
        // Refreshed by the command, its undo and its redo alike.
        Windows windows;
        // What the paper needs before the command.
        std::function<bool(CZarelDoc &)> prepare = [](CZarelDoc &) { return true; };
    } cases[] = {
        {"stroke", [&](CZarelDoc &d) { return d.cmdStrokePolyline(0, line); },
         CZarelDoc::kModifiedContent, layerWindows},
        {"fill",
         [](CZarelDoc &d) {
             // The body length is the end of the last field: offset 34 plus 4 bytes gives 38. The
             // colour is cast because the setter takes a signed value while 0xFF00FF00 does not
             // fit one.
             return send(d, Packet(kGroupFill, kFillBox, 38)
                                .i32(6, static_cast<std::int32_t>(0xFF00FF00))
                                .i32(14, 1000)
                                .i32(22, 2 << 16)
                                .i32(26, 2 << 16)
                                .i32(30, 14 << 16)
                                .i32(34, 12 << 16));
         },
         CZarelDoc::kModifiedContent, layerWindows},
        {"filter",
         [](CZarelDoc &d) {
             return send(d, Packet(kGroupFilter, kFilterGreyscaleCode, 46).u16(2, 0xFFFF));
         },
         CZarelDoc::kModifiedContent, layerWindows},
        {"layer list edit",
         [](CZarelDoc &d) { return send(d, Packet(kGroupLayer, kLayerDuplicate, 4).u16(2, 1)); },
         CZarelDoc::kModifiedContent, layerWindows},
        {"attributes",
         [](CZarelDoc &d) {
             return send(d, Packet(kGroupLayer, kLayerAttributes, 42).u8(7, 90).u8(10, 1));
         },
         CZarelDoc::kModifiedContent, layerWindows},
        {"selection", [](CZarelDoc &d) { return send(d, boxSelection()); },
         CZarelDoc::kModifiedSelection, maskWindows},
        {"masks",
         [](CZarelDoc &d) {
             // This needs a selection to turn into a mask, so its prepare step makes one first.
             // The selection's own unsaved bit is cleared before the command runs and cannot hide
             // a wrong result.
             return send(d, Packet(kGroupSelection, kMaskToNew, 18).u8(4, 2).u16(8, 1));
         },
         CZarelDoc::kModifiedMasks, maskWindows,
         [](CZarelDoc &d) { return send(d, boxSelection()); }},
        {"paper size",
         [](CZarelDoc &d) {
             return d.cmdPaperSize(4, {40, 36});
         },
         CZarelDoc::kModifiedContent, allWindows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        // The view holds a pointer to its document, so it has to go before the document is
        // replaced, and the new view is made only once the new document exists.
        view.reset();
        doc = std::make_unique<CZarelDoc>();
        view = std::make_unique<CZarelView>(doc.get());
        ASSERT_TRUE(doc->newPaper({32, 32}));
        doc->stampStrokeContext();
        ASSERT_TRUE(c.prepare(*doc));
        // Drops what newPaper and the prepare step left behind, in the unsaved bits here and in
        // the refresh counts on the next line, so that both checks see the command alone.
        doc->SetModifiedFlag(false);
        frame.refreshed.clear();
        ASSERT_TRUE(c.run(*doc));
        EXPECT_EQ(doc->getModifiedBits(), c.unsaved);
        EXPECT_EQ(frame.refreshed, c.windows);
        // Without this the bits set by the command would still be there and the undo would pass
        // without setting any itself.
        doc->SetModifiedFlag(false);
        // The undo has to come first, since the redo needs an undone command to bring back.
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(undo ? "undo" : "redo");
            frame.refreshed.clear();
            ASSERT_TRUE(doc->doUndo(undo));
            EXPECT_EQ(frame.refreshed, c.windows);
            EXPECT_EQ(doc->getModifiedBits(), c.unsaved) << "undo and redo change the paper too";
            doc->SetModifiedFlag(false);
        }
    }
}

// An undo that chooses its layer again after another layer was chosen shows it chosen in the
// layer window and opens the collapsed folder that holds it.
TEST_F(RefreshTest, AnUndoThatChoosesItsLayerAgainOpensItsFolder) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    // Builds the command for a new row directly above row "below": 0 makes row 1 and 1 makes row
    // 2. The depth says how deep the row is nested, so depth 1 above the folder puts the layer
    // inside it.
    const auto newRow = [](std::uint16_t below, std::uint32_t flags, std::uint16_t depth) {
        Packet p(kGroupLayer, kLayerNew, LayerDesc::kSize);
        LayerDesc desc;
        desc.index = below;
        desc.rect = {0, 0, 32, 32};
        desc.opacity = 255;
        desc.depth = depth;
        desc.flags = flags;
        desc.write(p.body.data());
        return p;
    };
    // A folder at row 1 holding the layer at row 2, whose opacity then changes.
    ASSERT_TRUE(send(*doc, newRow(0, LayerDesc::kVisible | LayerDesc::kFolder, 0)));
    ASSERT_TRUE(send(*doc, newRow(1, LayerDesc::kVisible, 1)));
    // This is the command that the undo takes back; it names row 2 in its first field.
    ASSERT_TRUE(send(
        *doc, Packet(kGroupLayer, kLayerAttributes, 42).u16(0, 2).u8(7, 90).u16(8, 1).u8(10, 1)));
    CmdMngr &mgr = doc->cmdMngr();
    ASSERT_EQ(mgr.activeLayer(), 2);
    // Choosing row 0 and closing the folder give the undo two things to put right: the active
    // layer and the collapsed state.
    mgr.setActiveLayer(0);
    ASSERT_TRUE(mgr.setFolderCollapsed(1, true));
    frame.refreshed.clear();
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(mgr.activeLayer(), 2);
    LayerInfo folder;
    ASSERT_TRUE(mgr.layerInfo(1, folder));
    EXPECT_FALSE(folder.collapsed);
    // count only tells whether the map holds the window, so this asks for at least one refresh and
    // not for exactly one.
    EXPECT_EQ(frame.refreshed.count(kLayer), 1u);
}

// Anchor 4 keeps the centre, so growing by 20 and 40 moves the guide by half of each, from (10,
// 20) to (20, 40). The resample from 120 by 140 to 60 by 70 halves the position and also the third
// value, from 1 to 0.5. Each undo must bring back the exact earlier guide.
TEST_F(RefreshTest, GuidesFollowThePaperOnTheCommandItsUndoAndItsRedo) {
    ASSERT_TRUE(doc->newPaper({100, 100}));
    doc->guides = {GuideLine{10, 20, 1, 0}};
    ASSERT_TRUE(doc->cmdPaperSize(4, {120, 140}));
    EXPECT_EQ(doc->guides[0], (GuideLine{20, 40, 1, 0}));
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(doc->guides[0], (GuideLine{10, 20, 1, 0}));
    ASSERT_TRUE(doc->doUndo(false));
    EXPECT_EQ(doc->guides[0], (GuideLine{20, 40, 1, 0}));
    ASSERT_TRUE(doc->cmdPaperResample({60, 70}));
    EXPECT_EQ(doc->guides[0], (GuideLine{10, 20, 0.5f, 0}));
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(doc->guides[0], (GuideLine{20, 40, 1, 0}));
}

// The resolution changes no pixel, so no window is refreshed, yet it belongs to the content that
// has to be saved.
TEST_F(RefreshTest, AResolutionChangeShowsNowhereButIsUnsaved) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    frame.refreshed.clear();
    ASSERT_TRUE(doc->cmdPaperDpi(144));
    EXPECT_TRUE(frame.refreshed.empty());
    EXPECT_EQ(doc->getModifiedBits(), CZarelDoc::kModifiedContent);
}

TEST_F(RefreshTest, TimerRestartKeepsEachViewsIdAndTakesTheNewRate) {
    // Set before the other window is made, because its timer is expected to keep the 33 ms of this
    // rate through all the changes below.
    CZarelView::settings().refreshRate = 60;
    Window other;
    CZarelView second(doc.get());
    ASSERT_TRUE(doc->newPaper({16, 16}));
    const std::uint64_t ids[] = {view->overlayPainter().timerId(),
                                 second.overlayPainter().timerId()};
    // Gives both timers ticks to lose; otherwise the zero after the restart would prove nothing.
    for (int i = 0; i < 3; ++i) {
        view->overlayPainter().onSelectionTimer();
        second.overlayPainter().onSelectionTimer();
    }
    ASSERT_EQ(view->overlayPainter().timerTicks(), 3);

    struct Case {
        std::int32_t rate;
        std::int32_t period;
    };
    // The period lasts two display frames: 2000 / 100 is 20 ms and 2000 / 60 is cut to 33 ms. A
    // rate of 4 would give 500 ms but falls back to 33.
    for (const Case c : {Case{100, 20}, Case{4, 33}, Case{60, 33}}) {
        CZarelView::settings().refreshRate = c.rate;
        // The result is the number of views restarted: the fixture's view and the second one, not
        // the other document's.
        EXPECT_EQ(doc->restartViewTimers(), 2);
        EXPECT_EQ(view->overlayPainter().timerPeriodMs(), c.period) << c.rate;
        EXPECT_EQ(second.overlayPainter().timerPeriodMs(), c.period) << c.rate;
        EXPECT_EQ(view->overlayPainter().timerTicks(), 0);
        EXPECT_EQ(second.overlayPainter().timerTicks(), 0);
        EXPECT_EQ(view->overlayPainter().timerId(), ids[0]);
        EXPECT_EQ(second.overlayPainter().timerId(), ids[1]);
        EXPECT_EQ(other.view->overlayPainter().timerPeriodMs(), 33)
            << "another document's view is left alone";
    }
    // Changing the setting alone leaves the timer at the 33 ms of the last case; it is
    // applySetting that restarts it with 20 ms.
    CZarelView::settings().refreshRate = 100;
    EXPECT_TRUE(doc->applySetting(2, 0));
    EXPECT_EQ(view->overlayPainter().timerPeriodMs(), 20);
}

} // namespace
} // namespace morvane
