// What the frame does with the options sheet's results: each changed setting reaches the open
// documents, the views, the brush ghost and the brush input.
#include "core/app/brushGhost.h"
#include "core/cmd/cmdMngr.h"
#include "gui/app/frameBrushGhost_p.h"
#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameDialogCommands_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/optionEffects_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/dialogs/options/optionSheet.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/materials/patListWnd.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/uiframe/uiListPart.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace morvane {
namespace {

// Plays the part of the options sheet: a test takes an OptionSnapshot of the profiles, changes a
// profile directly and hands the snapshot to applyOptionChanges with a flag for each page. The
// result is read back from the objects that use the setting, not from the profile. The snapshot
// must be taken before the change, as it carries the old values to the frame. Each test starts a
// CZarelApp of its own and ends it through closeUnsaved.
class OptionEffects : public ::testing::Test {
protected:
    std::string picture() {
        const std::string path = home.file("pic.png");
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(0x336699);
        image.save(QString::fromStdString(path));
        return path;
    }
    static void closeUnsaved(CZarelApp &app) {
        RecordingMessageSink::Installed sink;
        // More answers than the one open paper can use up; the sink stays installed until
        // ExitInstance has returned.
        for (int i = 0; i < 8; ++i)
            sink.queueAnswer(BoxResult::No);
        app.mainFrame()->close();
        app.ExitInstance();
    }

    // Declared ahead of home because members are built in this order, so the Qt application exists
    // before everything else here.
    QApplication &app_ = guiTestApp();
    // A home and a settings folder of the test's own, so that no stored setting of another
    // run is there before the change.
    TestHome home;
};

// How many of the brush, gradient, pen-tip, pattern and both tone lists add an item on a plain
// click on their empty cell.
int listsAppendingOnBlankClick(CMainFrame &f) {
    // Reads the flag in the list parts instead of sending clicks, so the windows need not be on
    // screen.
    FrameMaterialWindows &m = f.materialWindows();
    int n = 0;
    // A null window counts as having no lists: the inner loop tests w before it asks for the
    // parts.
    for (UICtrlWnd *w : std::initializer_list<UICtrlWnd *>{
             f.brushSet().window(), f.gradients().window(), m.shpList(), m.patternList(),
             m.toneList(false), m.toneList(true)})
        for (int i = 0; w != nullptr && i < w->parts.count(); ++i)
            if (const auto *list = dynamic_cast<const UIListPart *>(w->parts.part(i)))
                n += list->listParams() != nullptr && list->listParams()->shiftBeyondItems;
    // Counts list parts, not windows. The caller compares with 0, so a single list that still
    // appends is enough to show there.
    return n;
}

// A setting the sheet stored, the page that stored it, and where it must show.
struct Effect {
    const char *name;
    // Also the index of the page's flag among the six given to applyOptionChanges.
    int page;
    // Writes to the profiles alone; the program hears of it only through applyOptionChanges.
    std::function<void(AppProfile &, ExtProfile &)> change;
    // Has to be false before the change is applied and true after it, so a new row needs a value
    // that differs from the one in force.
    std::function<bool(CMainFrame &, CZarelDoc &)> seen;
};

TEST_F(OptionEffects, EachAppliedSettingTakesEffectInTheOpenProgram) {
    // The background colour row expects another number than it stores: 0x0000FF in the profile
    // becomes 0xFF0000 in the view, the lowest and the highest byte having changed places.
    const std::vector<Effect> effects = {
        {"undo count", OptionSheet::kStd, [](AppProfile &p, ExtProfile &) { p.undoCount = 7; },
         [](CMainFrame &, CZarelDoc &d) { return d.cmdMngr().undoStack().limit() == 7u; }},
        {"background colour", OptionSheet::kStd,
         [](AppProfile &p, ExtProfile &) { p.docBgCol = 0x0000FF; },
         [](CMainFrame &, CZarelDoc &) { return CZarelView::settings().docBgCol == 0xFF0000u; }},
        {"backup generations", OptionSheet::kFile,
         [](AppProfile &p, ExtProfile &) { p.historyCount = 9; },
         [](CMainFrame &, CZarelDoc &) { return CZarelDoc::settings().historyCount == 9; }},
        {"wheel function", OptionSheet::kTool,
         [](AppProfile &p, ExtProfile &) { p.toolWheelFunc = 2; },
         [](CMainFrame &, CZarelDoc &) { return CZarelView::settings().toolWheelFunc == 2; }},
        {"append on a blank click", OptionSheet::kTool,
         [](AppProfile &p, ExtProfile &) { p.toolListAutoAppend = false; },
         [](CMainFrame &f, CZarelDoc &) { return listsAppendingOnBlankClick(f) == 0; }},
        {"ghost display", OptionSheet::kPen,
         [](AppProfile &p, ExtProfile &) { p.brushGhostType = 3; },
         [](CMainFrame &f, CZarelDoc &) { return f.brushGhost().ghost().mode() == 3; }},
        {"pressure range", OptionSheet::kTablet,
         [](AppProfile &, ExtProfile &e) { e.tabletPrsMapMin = 200; },
         [](CMainFrame &, CZarelDoc &) { return BrushInput::settings().tabletPrsMapMin == 200; }},
        {"mouse offset", OptionSheet::kTablet,
         [](AppProfile &, ExtProfile &e) { e.mouseAdjustX = -8; },
         [](CMainFrame &, CZarelDoc &) { return BrushInput::settings().mouseAdjustX == -8; }},
    };
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    CZarelDoc *doc = app.OpenDocumentFile(picture());
    ASSERT_NE(doc, nullptr);
    // The ghost row below reads the frame's ghost, so that must be the very object the overlay
    // shares.
    ASSERT_EQ(BrushGhostOverlay::sharedGhost(), &frame.brushGhost().ghost());
    // The rows run one after the other in the same program and no change is taken back.
    for (const Effect &e : effects) {
        // Taken anew for each row, so it already holds the earlier rows' changes and differs from
        // the profiles in this row's setting alone.
        const OptionSnapshot before = OptionSnapshot::of(app.profile, app.extProfile);
        e.change(app.profile, app.extProfile);
        EXPECT_FALSE(e.seen(frame, *doc)) << e.name << " shows before it is applied";
        // The braces clear all six flags and one is raised, so the setting must take effect with
        // its own page as the only one applied.
        std::array<bool, 6> applied{};
        applied[static_cast<std::size_t>(e.page)] = true;
        frame.dialogCommands().applyOptionChanges(before, applied);
        EXPECT_TRUE(e.seen(frame, *doc)) << e.name;
    }
    closeUnsaved(app);
}

TEST_F(OptionEffects, AnUnchangedUndoCountKeepsTheHistory) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CZarelDoc *doc = app.OpenDocumentFile(picture());
    ASSERT_NE(doc, nullptr);
    const OptionSnapshot before = OptionSnapshot::of(app.profile, app.extProfile);
    // Set behind the profile's back. The undo count is the same in profile and snapshot, so an
    // apply that passed it on regardless would overwrite this 3.
    doc->cmdMngr().undoStack().setLimit(3);
    // Toggled rather than set, so that it is a change whatever the default is.
    app.profile.useAntiAlias = !app.profile.useAntiAlias;
    app.mainFrame()->dialogCommands().applyOptionChanges(before,
                                                         {true, false, false, false, false, false});
    EXPECT_EQ(doc->cmdMngr().undoStack().limit(), 3u);
    // Proves that the apply did its work, so the limit was not kept merely because nothing
    // happened.
    EXPECT_EQ(CZarelView::settings().useAntiAlias, app.profile.useAntiAlias);
    closeUnsaved(app);
}

TEST_F(OptionEffects, ZoomIconsAreDrawnAgainWhenImageTipsFitDifferently) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    RadiusListWnd *radius = app.mainFrame()->materialWindows().radiusList();
    ASSERT_NE(radius, nullptr);
    ASSERT_GT(radius->zooms().count(), 0);
    // A one-pixel stand-in for a cell drawn before the change.
    auto &cell = radius->zooms().entries[0].cell;
    // The page flag is the same in both rounds, so only the value of penImgPrevClip can make the
    // difference. The round without a change comes first.
    for (const bool changed : {false, true}) {
        // Put in again each round, so that both start from the same known cell.
        cell = std::make_unique<Dib32>();
        ASSERT_TRUE(cell->create(1, 1, true));
        const OptionSnapshot before = OptionSnapshot::of(app.profile, app.extProfile);
        if (changed)
            app.profile.penImgPrevClip = !app.profile.penImgPrevClip;
        app.mainFrame()->dialogCommands().applyOptionChanges(
            before, {false, false, false, true, false, false});
        EXPECT_EQ(cell == nullptr || cell->width != 1, changed);
    }
    closeUnsaved(app);
}

} // namespace
} // namespace morvane
