#include "core/app/brushEnds.h"
#include "core/base/messageSink.h"
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/colSlotCopyDlg_p.h"
#include "gui/materials/gradEditDlg.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/dockWndDefault.h"
#include "support/recordingMessageSink.h"

#include <QMenu>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace morvane {
namespace {

// A temporary folder removed with the fixture.
struct TempFolder {
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("listWindows" + std::to_string(::getpid()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const char *name) const { return (path / name).string(); }
    std::filesystem::path path;
};

class BrushHost : public BrushSetHost, public GradListHost {
public:
    BrushEnds &brushEnds() override { return ends; }
    AppProfile &profile() override { return settings; }
    PenMethodObj *editedBrush() override { return &ends.current(); }
    void useBrushTool() override { ++toolSwitches; }
    void showStatus(const std::string &text) override { status = text; }
    std::string chooseFile(bool, const char *, const char *, const std::string &, std::string &,
                           const std::string &) override {
        return nextPath();
    }
    // GradListHost
    GradList &gradients() override { return list; }
    std::uint32_t foreground() override { return 0x000000; }
    std::uint32_t background() override { return 0xFFFFFF; }
    std::string chooseFile(QWidget *, bool, const char *, std::string &,
                           const std::string &) override {
        return nextPath();
    }
    bool editGradient(QWidget *, GradEntry &) override { return editAnswer; }

    std::string nextPath() {
        if (paths.empty())
            return {};
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }

    BrushEnds ends;
    AppProfile settings;
    GradList list;
    int toolSwitches = 0;
    std::string status;
    std::deque<std::string> paths; // dialog answers; empty cancels
    bool editAnswer = true;
};

// The sub-menu titled title somewhere below menu, or null.
QMenu *findSubMenu(QMenu *menu, const QString &title) {
    for (QAction *action : menu->actions())
        if (QMenu *sub = action->menu()) {
            if (sub->title() == title)
                return sub;
            if (QMenu *found = findSubMenu(sub, title))
                return found;
        }
    return nullptr;
}

// The texts of a menu's items as it opens, and whether each is enabled.
std::vector<std::pair<QString, bool>> openedItems(QMenu &menu) {
    Q_EMIT menu.aboutToShow();
    std::vector<std::pair<QString, bool>> items;
    for (QAction *action : menu.actions())
        items.emplace_back(action->text(), action->isEnabled());
    return items;
}

class ListWindowsTest : public ::testing::Test {
protected:
    ListWindowsTest() {
        host.settings.userPath = folder.path.string();
        host.settings.methodFile.clear();
        host.settings.gradFile.clear();
    }
    QApplication &app_ = guiTestApp();
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    TempFolder folder;
    BrushHost host;
};

// --- brush set -------------------------------------------------------------------------------

TEST_F(ListWindowsTest, TheBrushSetStartsWithTheBuiltInBrushesAndLoadsOneIntoTheBrush) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    EXPECT_EQ(w.set().count(), 16);
    EXPECT_EQ(w.currentIndex(), 0);
    EXPECT_EQ(w.matchIndex(), 0);
    EXPECT_TRUE(host.ends.current().equals(*w.brushAt(0)));
    EXPECT_EQ(w.listPart()->count(), 16);
    EXPECT_EQ(w.chooserText().left(2), QStringLiteral("ペン"));
}

TEST_F(ListWindowsTest, EditsAreStoredAtOnceWithAutoSaveAndRevertBringsTheBackupBack) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    const std::int32_t radius = w.brushAt(0)->tip.params.shape.radius;
    struct Case {
        bool autoSave;
        bool stored;
        std::int32_t match;
    } cases[] = {{true, true, 0}, {false, false, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.autoSave);
        ASSERT_TRUE(w.activateEntry(0, false, false));
        host.settings.methodAutoSave = c.autoSave;
        host.ends.current().tip.params.shape.radius += 300;
        w.commitEdits(true, true);
        EXPECT_EQ(w.brushAt(0)->tip.params.shape.radius ==
                      host.ends.current().tip.params.shape.radius,
                  c.stored);
        EXPECT_EQ(w.matchIndex(), c.match);
        if (c.autoSave) {
            ASSERT_TRUE(w.brushAt(0)->savedCopy);
            EXPECT_TRUE(w.revertBrush());
            EXPECT_FALSE(w.brushAt(0)->savedCopy);
            EXPECT_EQ(w.brushAt(0)->tip.params.shape.radius, radius);
        } else {
            // Choosing another brush loses the edit; the entry kept its brush.
            EXPECT_TRUE(w.activateEntry(1, false, true));
            EXPECT_EQ(w.brushAt(0)->tip.params.shape.radius, radius);
        }
    }
    EXPECT_FALSE(w.files().changed);
}

// The brush and pen-tip windows report every edit to the set window: with auto-save the entry,
// its caption and the save button follow at once; without it the current cell no longer
// matches the brush in hand (its frame turns dark red) and the entry keeps its brush.
TEST_F(ListWindowsTest, EditsInTheBrushWindowsReachTheSetWindowAtOnce) {
    FakeToolFrame frame;
    PenWnd pen;
    MtdWnd mtd{host.ends};
    mtd.setPenTip(&pen);
    pen.setLinks(&mtd, nullptr);
    ASSERT_TRUE(pen.create(&frame, nullptr, toolRecord(7, "ペン先")));
    ASSERT_TRUE(mtd.create(&frame, nullptr, toolRecord(5, "ブラシ")));
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    ASSERT_TRUE(w.loadIntoBrushWindow());

    host.settings.methodAutoSave = true;
    ASSERT_TRUE(w.activateEntry(0, false, false));
    EXPECT_FALSE(w.canSave());
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 3000));
    EXPECT_EQ(w.brushAt(0)->tip.params.shape.radius, 3000);
    EXPECT_TRUE(w.chooserText().endsWith(QStringLiteral("(30.0)")));
    EXPECT_TRUE(w.canSave());
    EXPECT_EQ(w.matchIndex(), 0);
    numberPart(mtd, MtdWnd::kSpacing)->setValue(55);
    EXPECT_EQ(w.brushAt(0)->params.spacing, 550);

    host.settings.methodAutoSave = false;
    ASSERT_TRUE(w.activateEntry(1, false, false));
    const std::int32_t spacing = w.brushAt(1)->params.spacing;
    numberPart(mtd, MtdWnd::kSpacing)->setValue(spacing / 10 + 7);
    EXPECT_EQ(w.matchIndex(), -1);
    EXPECT_EQ(w.brushAt(1)->params.spacing, spacing);
    EXPECT_FALSE(w.files().changed);
}

TEST_F(ListWindowsTest, AStoreIntoTheEntryBothEndsShareHandsTheEraserEndItsStateBefore) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    PenMethodSet &set = w.set();
    const std::int32_t radius = w.brushAt(0)->tip.params.shape.radius;
    struct Case {
        std::int32_t eraserIndex;
        bool penEnd;
        bool held; // the eraser end took entry 0 as it was before the store
    } cases[] = {{0, true, true}, {3, true, false}, {0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.eraserIndex * 10 + c.penEnd);
        host.ends.selectEnd(true);
        ASSERT_TRUE(w.activateEntry(0, false, false));
        set.eraserIndex = c.eraserIndex;
        host.ends.selectEnd(c.penEnd);
        const PenMethodObj eraserBefore = host.ends.eraserBrush();
        EXPECT_EQ(w.storeCurrent(), c.held);
        if (c.held) {
            // The edit protocol runs it before the store.
            w.brushAt(0)->tip.params.shape.radius = radius;
            host.ends.current().tip.params.shape.radius = radius + 500;
            w.commitEdits(true, true);
            EXPECT_EQ(host.ends.eraserBrush().tip.params.shape.radius, radius);
            EXPECT_EQ(w.brushAt(0)->tip.params.shape.radius, radius + 500);
        } else {
            EXPECT_TRUE(host.ends.eraserBrush().equals(eraserBefore));
        }
    }
}

TEST_F(ListWindowsTest, CellsShowTheKindIconAndAKindToggledOnTheCurrentBrushFramedInMagenta) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    UIListPart *list = w.listPart();
    ASSERT_TRUE(list);
    DibDC32 buffer;
    ASSERT_TRUE(buffer.create(400, 400, true));
    // The corner of the kind icon of cell i (the icon strip's outline starts there).
    auto corner = [&](std::int32_t i, std::int32_t dx) {
        buffer.fillAll(0);
        list->draw(buffer, list->rect());
        const Box c = list->cellBox(i);
        return *buffer.pixel32(c.x + c.w - MtdListWnd::kKindIconSide + dx,
                               c.y + c.h - MtdListWnd::kKindIconSide + dx) |
               0xFF000000u;
    };
    const std::int32_t mode = w.brushAt(0)->modeIndex();
    ASSERT_GE(mode, 0);
    EXPECT_EQ(corner(0, 0), 0xFF666666u);
    EXPECT_NE(corner(0, 1), 0xFFFF00FFu);
    ASSERT_TRUE(host.ends.toggleMode(mode == 1 ? 2 : 1));
    EXPECT_EQ(corner(0, 1), 0xFFFF00FFu);
    // Only the current cell shows the toggle.
    EXPECT_NE(corner(1, 1), 0xFFFF00FFu);
    // The chooser frames the current brush's kind icon left of its caption.
    UIPart *chooser = w.parts.part(0);
    ASSERT_TRUE(chooser);
    buffer.fillAll(0);
    chooser->draw(buffer, chooser->rect());
    const Box c = chooser->rect();
    EXPECT_EQ(*buffer.pixel32(c.x - 3, c.y) | 0xFF000000u, 0xFF555555u);
    EXPECT_EQ(*buffer.pixel32(c.x + 12, c.y + 15) | 0xFF000000u, 0xFF555555u);
}

TEST_F(ListWindowsTest, SlotsStepsAndTheEraserEnd) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    PenMethodSet &set = w.set();
    ASSERT_EQ(set.slotIndex, 0);
    // Slots: out of range and the active slot do nothing.
    EXPECT_FALSE(w.selectSlot(5));
    EXPECT_FALSE(w.selectSlot(0));
    EXPECT_TRUE(w.selectSlot(3));
    EXPECT_EQ(w.currentIndex(), set.places[3].entry);
    // Steps wrap at both ends.
    ASSERT_TRUE(w.activateEntry(15, false, false));
    EXPECT_TRUE(w.stepBrush(0));
    EXPECT_EQ(w.currentIndex(), 0);
    EXPECT_TRUE(w.stepBrush(1));
    EXPECT_EQ(w.currentIndex(), 15);
    // The active slot follows a selection with the pen end.
    EXPECT_EQ(set.places[3].entry, 15);
    // With the eraser end the eraser index changes, the slots stay.
    host.ends.selectEnd(false);
    EXPECT_TRUE(w.activateEntry(4, false, false));
    EXPECT_EQ(set.eraserIndex, 4);
    EXPECT_EQ(set.brushIndex, 15);
    EXPECT_EQ(set.places[3].entry, 15);
}

TEST_F(ListWindowsTest, ClicksThatChooseBrushesLeaveTheSetUnchanged) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    w.show();
    const Box cells = w.listPart()->rect();
    // Plain clicks on the second and third cells: each press and release goes to the window's
    // parts, the save and revert buttons among them.
    for (const std::int32_t cell : {1, 2}) {
        const Point at{cells.x + 32 * cell + 16, cells.y + 10};
        w.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, at));
        w.parts.dispatchMouse(UIMouse::release(Qt::LeftButton, at));
        EXPECT_EQ(w.currentIndex(), cell);
    }
    EXPECT_FALSE(w.files().changed) << "choosing brushes is no change to the set";
    // A press on the save button stores the brush: a change of the set.
    const Box save = w.parts.part(1)->rect();
    w.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {save.x + 4, save.y + 4}));
    EXPECT_TRUE(w.files().changed);
}

TEST_F(ListWindowsTest, ListCommandsChangeTheSetAndMarkItChanged) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    PenMethodSet &set = w.set();
    const std::uint32_t third = w.brushAt(2)->id;
    // Duplicating past the brushes fails and changes nothing.
    EXPECT_FALSE(w.duplicateBrush(40));
    EXPECT_EQ(w.currentIndex(), 0);
    EXPECT_FALSE(w.files().changed);
    EXPECT_TRUE(w.duplicateBrush(2));
    EXPECT_EQ(set.count(), 17);
    EXPECT_EQ(w.currentIndex(), 3);
    EXPECT_TRUE(w.files().changed);
    // Deleting an entry before the current one keeps the same brush current.
    EXPECT_TRUE(w.deleteBrush(0));
    EXPECT_EQ(w.currentIndex(), 2);
    // A move right after itself is refused; a real one reorders.
    EXPECT_FALSE(w.moveBrush(1, 2));
    EXPECT_TRUE(w.moveBrush(1, 5));
    EXPECT_EQ(w.brushAt(4)->id, third);
    // The list's labels follow renames and moves, though a paint asked for them before.
    UIListPart &list = *w.listPart();
    DibDC32 cache;
    const auto label = [&](std::int32_t i) {
        return list.iconHandler()->labelText(i, cache, {}).toStdString();
    };
    EXPECT_EQ(label(4), w.brushAt(4)->name);
    const std::string before = label(0);
    const std::string name = "マイブラシ";
    EXPECT_TRUE(w.renameBrush(4, &name));
    EXPECT_EQ(w.brushAt(4)->name, name);
    EXPECT_EQ(label(4), name);
    // The drag of the list is the same move.
    EXPECT_EQ(list.iconHandler()->doAction(UIListHandler::kClickMove, 4, 0, {}), true);
    EXPECT_EQ(w.brushAt(0)->name, name);
    EXPECT_EQ(label(0), name);
    EXPECT_EQ(label(1), before);
}

TEST_F(ListWindowsTest, TheSetIsSavedAndOpenedAgainFromItsCommands) {
    MtdListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[6]));
    const std::string path = folder.file("mine.pbs");
    const std::string first = "first";
    ASSERT_TRUE(w.renameBrush(1, &first));
    host.paths = {path};
    EXPECT_TRUE(w.runCommand(MtdListWnd::kSaveAs));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(w.files().changed);
    EXPECT_TRUE(w.deleteBrush(1));
    host.paths = {path};
    sink.queueAnswer(BoxResult::No);
    EXPECT_TRUE(w.runCommand(MtdListWnd::kOpen));
    EXPECT_EQ(w.set().count(), 16);
    EXPECT_EQ(w.brushAt(1)->name, "first");
    EXPECT_EQ(w.files().currentPath, path);
    CommandState state;
    ASSERT_TRUE(w.commandState(MtdListWnd::kOverwrite, state));
    EXPECT_FALSE(state.enabled);
}

// --- gradients -------------------------------------------------------------------------------

TEST_F(ListWindowsTest, AnEmptyGradientSetShowsTheFixedGradientAndDuplicatesItToTheTop) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    EXPECT_EQ(w.itemCount(), 1);
    EXPECT_EQ(w.currentItem(), 0);
    CommandState state;
    ASSERT_TRUE(w.commandState(GradListWnd::kDelete, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(w.runCommand(GradListWnd::kDuplicate));
    ASSERT_EQ(w.set().count(), 1);
    EXPECT_EQ(w.set().entry(0)->gradient().name(), "グラデーション 1");
    EXPECT_EQ(w.currentItem(), 1);
    EXPECT_TRUE(w.modified());
}

// The fixed gradient, and a gradient with a stop bound to a drawing colour, carry the mark of
// the two colour chips: a black chip in front of a white one.
TEST_F(ListWindowsTest, GradientsBoundToTheColoursCarryTheColourChipMark) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    ASSERT_TRUE(w.duplicateItem(0));
    GradObj &bound = w.set().entry(0)->gradient();
    bound.stop(0).colorSource = 1;
    const auto grey = [](const DibDC32 &image, std::int32_t x, std::int32_t y) {
        const std::uint8_t *p = image.getPixelPtr(x, y);
        return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
    };
    struct Case {
        std::int32_t item;
        Point mark; // the picture's corner in a 32 x 32 cell
    };
    for (const Case c : {Case{0, {18, 17}}, Case{1, {18, -2}}}) {
        SCOPED_TRACE(c.item);
        DibDC32 image;
        ASSERT_TRUE(image.create(32, 32, true));
        ASSERT_TRUE(w.drawItem(c.item, image, {0, 0, 32, 32}));
        EXPECT_EQ(grey(image, c.mark.x + 5, c.mark.y + 6), 0);
        EXPECT_EQ(grey(image, c.mark.x + 3, c.mark.y + 6), 0xC0);
        EXPECT_EQ(grey(image, c.mark.x + 9, c.mark.y + 10), 0xFF);
        EXPECT_EQ(grey(image, c.mark.x + 10, c.mark.y + 10), 0x80);
    }
}

TEST_F(ListWindowsTest, GradientListCommands) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(w.duplicateItem(0));
    // Items 1..4; name them by position.
    for (int i = 0; i < 4; ++i)
        w.set().entry(i)->setName(std::to_string(i + 1).c_str());
    // Dropping right after itself does nothing; item 3 before item 1 becomes item 1.
    EXPECT_FALSE(w.moveItem(2, 3));
    EXPECT_TRUE(w.moveItem(3, 1));
    EXPECT_EQ(w.set().entry(0)->gradient().name(), "3");
    EXPECT_EQ(w.currentItem(), 1);
    // Deleting the last item while it is current selects the one before it.
    ASSERT_TRUE(w.selectItem(4, false));
    EXPECT_TRUE(w.deleteItem(4));
    EXPECT_EQ(w.currentItem(), 3);
    // Deleting an item before the current one keeps the same gradient.
    const std::string current = w.entryOfItem(3)->gradient().name();
    EXPECT_TRUE(w.deleteItem(1));
    EXPECT_EQ(w.entryOfItem(w.currentItem())->gradient().name(), current);
}

TEST_F(ListWindowsTest, SettingsGoToTheSharedOrTheOwnSettings) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    ASSERT_TRUE(w.duplicateItem(0));
    ASSERT_TRUE(w.writeSet(folder.file("g.gds")));
    EXPECT_FALSE(w.modified());
    // Without own settings the shared ones change and the set is not modified.
    EXPECT_TRUE(w.applySettings({0, 0, 1, 3}));
    EXPECT_EQ(w.set().shared.rep, 1);
    EXPECT_FALSE(w.modified());
    // The angular type forces counted repetition.
    EXPECT_TRUE(w.applySettings({1, 0, 1, 3}));
    EXPECT_EQ(w.set().shared.rep, 0);
    EXPECT_FALSE(w.applySettings({3, 0, 0, 1}));
    EXPECT_TRUE(w.setOwnSettings(true));
    EXPECT_TRUE(w.applySettings({2, 1, 0, 4}));
    EXPECT_EQ(w.set().entry(0)->settings, (GradSettings{2, 1, 0, 4}));
    EXPECT_TRUE(w.modified());
}

TEST_F(ListWindowsTest, ARestoredGradientIsFramedAsMatchingOnlyWhenItDrawsWithItsStoredSettings) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    ASSERT_TRUE(w.duplicateItem(0));
    ASSERT_TRUE(w.duplicateItem(1));
    const std::string path = folder.file("two.gds");
    ASSERT_TRUE(w.writeSet(path));
    ASSERT_TRUE(w.loadSet(path, false));
    host.settings.lastGradFile = path;
    // The colour of the frame drawn around the cell of item.
    const auto frame = [&w](std::int32_t item) {
        DibDC32 image;
        EXPECT_TRUE(image.create(32, 32, true));
        EXPECT_TRUE(w.drawItem(item, image, {0, 0, 32, 32}));
        const std::uint8_t *p = image.getPixelPtr(0, 0);
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    };
    struct Case {
        const char *what;
        std::int32_t lastIndex; // the current entry stored with the placement
        GradSettings shared;
        std::int32_t item;
        std::uint32_t colour; // blue, green, red
    };
    for (const Case c : {
             Case{"the fixed gradient", -1, {0, 0, 1, 3}, 0, 0xFF0000},
             Case{"an entry keeping the shared values", 1, {}, 2, 0xFF0000},
             Case{"an entry whose kept values are not the shared ones", 1, {0, 1, 1, 3}, 2,
                  0xAA0000},
         }) {
        SCOPED_TRACE(c.what);
        host.settings.lastGradIndex = c.lastIndex;
        w.set().shared = c.shared;
        w.restorePlacement();
        EXPECT_EQ(w.currentItem(), c.item);
        EXPECT_EQ(frame(c.item), c.colour);
    }
}

TEST_F(ListWindowsTest, GradientSetsRoundTripAndAYesWithoutASaveKeepsTheChanges) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[20]));
    ASSERT_TRUE(w.duplicateItem(0));
    ASSERT_TRUE(w.duplicateItem(1));
    const std::string path = folder.file("two.gds");
    host.paths = {path};
    ASSERT_TRUE(w.saveSetAs());
    ASSERT_TRUE(w.duplicateItem(1));
    ASSERT_EQ(w.set().count(), 3);
    // Yes, then the save dialog is cancelled: the open stops, the changes stay.
    sink.queueAnswer(BoxResult::Yes);
    host.paths = {""};
    EXPECT_TRUE(w.runCommand(GradListWnd::kOpen));
    EXPECT_EQ(w.set().count(), 3);
    EXPECT_TRUE(w.modified());
    // The file replaces the set.
    ASSERT_TRUE(w.loadSet(path, false));
    EXPECT_EQ(w.set().count(), 2);
    EXPECT_EQ(w.setPath(), path);
    EXPECT_FALSE(w.modified());
    // A replacing read that fails leaves no path.
    EXPECT_FALSE(w.loadSet(folder.file("missing.gds"), false));
    EXPECT_TRUE(w.setPath().empty());
}

TEST_F(ListWindowsTest, TheEditorInsertsAndMovesStops) {
    GradEntry entry;
    ASSERT_TRUE(entry.gradient().setTwoColors(0x000000, 0xFFFFFF, false));
    GradEditDlg dlg(nullptr, entry, 0x000000, 0xFFFFFF);
    GradObj &g = dlg.entry().gradient();
    ASSERT_EQ(g.insertStop(0x8000), 1);
    dlg.selectStop(1);
    EXPECT_EQ(g.stop(1).color & 0xFFFFFF, 0x7F7F7Fu);
    // 100 % is clamped to 256 units before the last stop.
    EXPECT_TRUE(dlg.setStopPosition(1000));
    EXPECT_EQ(g.stop(1).pos, 0xFF00);
    dlg.setStopSource(2);
    EXPECT_EQ(g.stop(1).color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(dlg.runCommand(GradEditDlg::kDelete));
    EXPECT_EQ(g.last(), 1);
    // The first and last stops cannot be deleted.
    EXPECT_FALSE(dlg.runCommand(GradEditDlg::kDelete));
}

TEST_F(ListWindowsTest, TheEditorsViewZoomsAndScrollsTheStopBarWithIt) {
    GradEntry entry;
    ASSERT_TRUE(entry.gradient().setTwoColors(0x000000, 0xFFFFFF, false));
    GradEditDlg dlg(nullptr, entry, 0x000000, 0xFFFFFF);
    dlg.resize(420, 300);
    dlg.show();
    QApplication::processEvents();
    GradObj &g = dlg.entry().gradient();
    ASSERT_EQ(g.insertStop(0x8000), 1);
    GradStopBar *bar = dlg.stopBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(dlg.viewScrollBar()->isEnabled());
    // A stop that follows the foreground (black) shows a black "F" in a white halo on its
    // black marker.
    dlg.selectStop(0);
    dlg.setStopSource(1);
    const QImage shown = bar->grab().toImage();
    const int left = bar->xOf(0) - GradStopBar::kMarkerWidth / 2;
    int light = 0;
    for (int y = 8; y < GradStopBar::kBarHeight - 1; ++y)
        for (int x = left + 1; x < left + GradStopBar::kMarkerWidth - 1; ++x)
            light += shown.pixelColor(x, y).lightness() > 128;
    EXPECT_GT(light, 4);
    dlg.setZoom(8);
    EXPECT_EQ(dlg.rangeText(), QStringLiteral("表示範囲：  0.0% ～ 12.5%"));
    EXPECT_EQ(dlg.viewScrollBar()->pageStep(), 125);
    EXPECT_TRUE(dlg.viewScrollBar()->isEnabled());
    // Scrolled to 48 %, the middle stop shows near the bar's left end and a click on it
    // selects it; the ends are out of view.
    dlg.viewScrollBar()->setValue(480);
    EXPECT_EQ(dlg.viewStart(), 480);
    bool visible = false;
    const int mid = bar->xOf(0x8000, &visible);
    EXPECT_TRUE(visible);
    EXPECT_NEAR(mid, GradStopBar::kOffset + bar->zoomedWidth() * 2 / 100, 2);
    bar->xOf(0, &visible);
    EXPECT_FALSE(visible);
    bar->xOf(0x10000, &visible);
    EXPECT_FALSE(visible);
    EXPECT_EQ(bar->stopAt(mid + 2), 1);
    EXPECT_EQ(bar->stopAt(mid + 40), -1);
    EXPECT_NEAR(bar->positionAt(mid), 0x8000, 0x10000 / bar->zoomedWidth() + 1);
    dlg.setViewStart(990);
    EXPECT_EQ(dlg.viewStart(), 875);
    // Back to x1 the whole gradient shows again.
    dlg.setZoom(1);
    EXPECT_EQ(dlg.viewStart(), 0);
    EXPECT_FALSE(dlg.viewScrollBar()->isEnabled());
}

TEST_F(ListWindowsTest, TheEditorCopiesTheSelectedStopAndSplitsItsInterval) {
    GradEntry entry;
    ASSERT_TRUE(entry.gradient().setTwoColors(0x000000, 0xFFFFFF, false));
    GradEditDlg dlg(nullptr, entry, 0x000000, 0xFFFFFF);
    GradObj &g = dlg.entry().gradient();
    // Split the whole interval into 4; the first piece stays selected.
    EXPECT_FALSE(dlg.commandEnabled(GradEditDlg::kDelete));
    EXPECT_TRUE(dlg.divideSelected(4));
    EXPECT_EQ(g.last(), 4);
    EXPECT_EQ(dlg.selected(), 0);
    sink.clear();
    EXPECT_FALSE(dlg.divideSelected(400));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{"分割数が細かすぎます！\n"});
    // Copies from the first stop: to all stops reaches every other one; to its left there is
    // nothing; with nothing chosen nothing happens.
    g.stop(0).color = 0x123456;
    struct Case {
        std::int32_t selected, destination;
        bool colour, opacity, copied;
    } cases[] = {
        {0, ColSlotCopyDlg::kLeft, true, false, false},
        {0, ColSlotCopyDlg::kAll, false, false, false},
        {0, ColSlotCopyDlg::kAll, true, false, true},
        {4, ColSlotCopyDlg::kRight, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected * 10 + c.destination);
        dlg.selectStop(c.selected);
        EXPECT_EQ(dlg.copySelected(c.destination, c.colour, c.opacity), c.copied);
    }
    for (std::int32_t k = 1; k <= 4; ++k)
        EXPECT_EQ(g.stop(k).color & 0xFFFFFF, 0x123456u) << k;
    // The stop menu offers what applies to the last stop.
    dlg.selectStop(4);
    EXPECT_FALSE(dlg.commandEnabled(GradEditDlg::kDivide));
    EXPECT_FALSE(dlg.commandEnabled(GradEditDlg::kSelectRight));
    EXPECT_TRUE(dlg.commandEnabled(GradEditDlg::kCopyLeft));
    EXPECT_TRUE(dlg.commandEnabled(GradEditDlg::kDeleteMiddle));
}

TEST_F(ListWindowsTest, TheEditorBindsStopsToTheDrawingColours) {
    // Stop 0 bound to the foreground at half opacity, stop 1 a colour of its own, stop 2
    // bound to the background; the stored colours are stale.
    GradEntry entry;
    ASSERT_TRUE(entry.gradient().setTwoColors(0x000000, 0xFFFFFF, false));
    ASSERT_GE(entry.gradient().insertStop(0x8000), 0);
    GradObj &stored = entry.gradient();
    ASSERT_EQ(stored.last(), 2);
    stored.stop(0).color = 0x80000000u;
    stored.stop(0).colorSource = 1;
    stored.stop(1).color = 0xFF123456u;
    stored.stop(1).colorSource = 0;
    stored.stop(2).colorSource = 2;
    {
        GradEditDlg dlg(nullptr, entry, 0x111111, 0x222222);
        const GradObj &g = dlg.entry().gradient();
        struct Case {
            std::uint32_t foreground, background, first, middle, last;
        } cases[] = {
            // Opened: the bound stops show the colours of the moment.
            {0x111111, 0x222222, 0x80111111u, 0xFF123456u, 0xFF222222u},
            // Other colours: they follow, opacity kept, the free stop stays.
            {0xAA0000, 0x00BB00, 0x80AA0000u, 0xFF123456u, 0xFF00BB00u},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.foreground);
            if (c.foreground != 0x111111)
                dlg.followColors(c.foreground, c.background);
            EXPECT_EQ(g.stop(0).color, c.first);
            EXPECT_EQ(g.stop(1).color, c.middle);
            EXPECT_EQ(g.stop(2).color, c.last);
        }
        // A stop bound afterwards takes the new colour, not the one the editor opened with.
        dlg.selectStop(1);
        dlg.setStopSource(2);
        EXPECT_EQ(g.stop(1).color, 0xFF00BB00u);
    }
    // The caller's entry is untouched until it takes the editor's copy.
    EXPECT_EQ(stored.stop(0).color, 0x80000000u);
}

// The recent-set sub-menu shows its placeholder, disabled, while there are none, then the saved
// sets newest first, a long path by its end; choosing one opens it.
TEST_F(ListWindowsTest, TheRecentSetMenuListsTheSavedSetsAndOpensOne) {
    MtdListWnd brushes(host);
    ASSERT_TRUE(
        brushes.createWindow(nullptr, nullptr, dockWndDefaults()[MtdListWnd::kWindowIndex]));
    QMenu *brushRecent = findSubMenu(brushes.tabMenu(), "最近使用したブラシ集(&L)");
    ASSERT_NE(brushRecent, nullptr);
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(openedItems(*brushRecent), (Items{{"使用したブラシ集", false}}));

    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[GradListWnd::kWindowIndex]));
    QMenu *recent = findSubMenu(w.tabMenu(), "最近使用したグラデーション集(&L)");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(openedItems(*recent), (Items{{"使用したグラデーション集", false}}));
    ASSERT_TRUE(w.duplicateItem(0));
    const std::string first = folder.file("first_gradient_set.gds");
    const std::string second = folder.file("second_gradient_set.gds");
    host.paths = {first, second};
    ASSERT_TRUE(w.saveSetAs());
    ASSERT_TRUE(w.duplicateItem(1));
    ASSERT_TRUE(w.saveSetAs());
    const auto tail = [](const std::string &path) {
        return "..." + QString::fromStdString(path).right(27);
    };
    EXPECT_EQ(openedItems(*recent),
              (Items{{"&1 " + tail(second), true}, {"&2 " + tail(first), true}}));
    recent->actions().at(1)->trigger();
    EXPECT_EQ(w.setPath(), first);
    EXPECT_EQ(w.set().count(), 1);
}

TEST_F(ListWindowsTest, TheGradientWindowTogglesPopUpDisplayAndHidesWhenLeft) {
    GradListWnd w(host);
    ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[GradListWnd::kWindowIndex]));
    CommandState state;
    ASSERT_TRUE(w.commandState(GradListWnd::kPopup, state));
    EXPECT_FALSE(state.checked);
    EXPECT_TRUE(w.runCommand(GradListWnd::kPopup));
    EXPECT_TRUE(w.isPopupMode());
    w.commandState(GradListWnd::kPopup, state);
    EXPECT_TRUE(state.checked);
    w.show();
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(&w, &deactivated);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.runCommand(GradListWnd::kPopup));
    EXPECT_FALSE(w.isPopupMode());
    w.show();
    QApplication::sendEvent(&w, &deactivated);
    EXPECT_TRUE(w.isVisible());
}

} // namespace
} // namespace morvane
