/*
 * Drives the radius list window together with a real pen-tip window. The links callbacks carry a
 * picked entry into the pen, and syncFromPen carries the pen's state back into the list. The list
 * counts in tenths and the pen in hundredths, so an entry of 125 is a pen radius of 1250. With an
 * image tip the window switches from the radius list to the zoom list, and drawn icons are kept in
 * the entries of the list they belong to.
 */
#include "gui/materials/radiusListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/uiListPart.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

std::vector<std::int32_t> values(const PenValueList &list) {
    std::vector<std::int32_t> v;
    for (const auto &e : list.entries)
        v.push_back(e.value);
    return v;
}

class RadiusListWndTest : public ::testing::Test {
protected:
    // The pen window is created first and the links are filled in before createWindow, so the list
    // window can reach a finished pen from the start.
    void SetUp() override {
        ASSERT_TRUE(pen.create(&frame, nullptr, toolRecord(7, "ペン先")));
        profile.radiusAutoSort = false;
        wnd.links.tip = [this]() -> const PenShapeObj * { return &pen.editedTip(); };
        wnd.links.setSize = [this](std::int32_t v) {
            return pen.setShapeParam(PenWnd::kRadius, v);
        };
        wnd.links.useBrushTool = [this] { ++brushToolCalls; };
        ASSERT_TRUE(wnd.createWindow(&frame, nullptr, toolRecord(16, "半径リスト")));
    }
    std::int32_t penRadius() { return pen.editedTip().params.shape.radius; }
    void setList(std::vector<std::int32_t> v, std::int32_t selected) {
        PenValueList &l = wnd.radii();
        l.clear();
        for (std::int32_t x : v)
            l.insert(l.count(), x);
        l.selected = selected;
        // Reset last, after the inserts, so that changed reports just what the test itself does.
        l.changed = false;
    }

    QApplication &app_ = guiTestApp();
    TempDir dir;
    FakeToolFrame frame;
    AppProfile profile;
    PenWnd pen;
    RadiusListWnd wnd{profile, dir.path(), 1000};
    int brushToolCalls = 0;
};

TEST_F(RadiusListWndTest, NearestEntryIsFramedAndAClickTakesIt) {
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1234));
    ASSERT_TRUE(wnd.syncFromPen(true, false));
    EXPECT_FALSE(wnd.isZoomList());
    // 1234 in the pen is 123 in the list. The nearest entry, 125, is selected while current keeps
    // the pen's own value.
    EXPECT_EQ(wnd.radii().current, 123);
    const std::int32_t sel = wnd.radii().selected;
    ASSERT_GE(sel, 0);
    EXPECT_EQ(wnd.radii().valueAt(sel), 125);

    // The list part's own click: the cell of entry sel under the mouse.
    auto *list = dynamic_cast<UIListPart *>(wnd.parts.part(0));
    ASSERT_NE(list, nullptr);
    // Scrolled into view first, because the cell box is used as a mouse position and has to lie
    // within the visible area.
    list->ensureVisible(sel);
    const Box cell = list->cellBox(sel);
    const QPoint at(cell.x + cell.w / 2, cell.y + cell.h / 2);
    sendMouse(wnd.clientArea(), QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    sendMouse(wnd.clientArea(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
    EXPECT_EQ(penRadius(), 1250);
    EXPECT_EQ(brushToolCalls, 1);
    EXPECT_EQ(wnd.radii().current, 125);
    // The pen-tip window's radius field shows the size taken.
    EXPECT_EQ(numberPart(pen, PenWnd::kRadius)->field()->format.value, 125);
}

TEST_F(RadiusListWndTest, EditsFollowTheirRules) {
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1000)); // 100 tenths
    struct Case {
        const char *what;
        // For a move, second is the gap to drop into, numbered before the entry is taken out.
        // Moving 0 to 3 lifts 300 off {300, 50, 120} and puts it back at index 2, behind the two
        // that are left.
        int action, index, second;
        bool autoSort;
        std::vector<std::int32_t> out;
        std::int32_t selected;
        bool done;
    } cases[] = {
        {"store", 2, 1, 0, false, {300, 100, 120}, 1, true},
        {"append on the empty cell", 2, 3, 0, false, {300, 50, 120, 100}, 3, true},
        {"append sorts", 2, 3, 0, true, {50, 100, 120, 300}, 1, true},
        {"insert", 3, 0, 0, false, {100, 300, 50, 120}, 0, true},
        {"duplicate", 4, 1, 0, false, {300, 50, 50, 120}, 2, true},
        {"move down", 6, 0, 3, false, {50, 120, 300}, 2, true},
        {"move up", 6, 2, 0, false, {120, 300, 50}, 0, true},
        {"move refused while sorting", 6, 0, 3, true, {300, 50, 120}, 2, false},
        {"insert past the end", 3, 7, 0, false, {300, 50, 120}, 2, false},
    };
    // Each round starts from the same three entries and a pen size of 100, the value that is
    // stored or inserted. Index 3 is the empty cell, where storing appends; with sorting on, the
    // selection follows 100 to index 1. A refused action must leave the list, selection and
    // changed flag as they were.
    for (const auto &c : cases) {
        setList({300, 50, 120}, 2);
        profile.radiusAutoSort = c.autoSort;
        EXPECT_EQ(wnd.onListAction(c.action, c.index, c.second), c.done) << c.what;
        EXPECT_EQ(values(wnd.radii()), c.out) << c.what;
        EXPECT_EQ(wnd.radii().selected, c.selected) << c.what;
        EXPECT_EQ(wnd.radii().changed, c.done) << c.what;
    }
}

TEST_F(RadiusListWndTest, DeletingTheLastSelectedAppliesTheNewLast) {
    setList({50, 150, 200}, 2);
    // Index 2 no longer exists after the deletion, so the selection falls back to 1 and its 150
    // goes to the pen as 1500.
    EXPECT_TRUE(wnd.deleteEntry(2));
    EXPECT_EQ(values(wnd.radii()), (std::vector<std::int32_t>{50, 150}));
    EXPECT_EQ(wnd.radii().selected, 1);
    EXPECT_EQ(penRadius(), 1500);
}

TEST_F(RadiusListWndTest, StepsWrapAroundTheList) {
    setList({50, 100, 200}, 2);
    EXPECT_TRUE(wnd.stepEntry(1));
    EXPECT_EQ(wnd.radii().selected, 0);
    EXPECT_EQ(penRadius(), 500);
    // Nothing selected is a case of its own: stepping back from -1 gives the last entry, 2, where
    // plain wrapping modulo 3 would give 1.
    wnd.radii().selected = -1;
    EXPECT_TRUE(wnd.stepEntry(-1));
    EXPECT_EQ(wnd.radii().selected, 2);
    setList({50}, 0);
    EXPECT_FALSE(wnd.stepEntry(1));
}

TEST_F(RadiusListWndTest, IconsAreCachedUntilTheTipChanges) {
    setList({50, 5000}, 0);
    wnd.syncFromPen(false, false);
    wnd.radii().dropCells();
    DibDC32 cache;
    ASSERT_TRUE(cache.create(40, 40, true));
    ASSERT_TRUE(wnd.drawCell(0, cache, Box{0, 0, 32, 32}));
    ASSERT_TRUE(wnd.radii().entries[0].cell);
    // A value beyond the bounds falls back to a plain cell, never cached.
    wnd.radii().maximum = 1000;
    ASSERT_TRUE(wnd.drawCell(1, cache, Box{0, 0, 32, 32}));
    EXPECT_FALSE(wnd.radii().entries[1].cell);
    wnd.radii().maximum = 5000;
    // A flatter tip drops the cached cells: the redrawn icon differs.
    const Dib32 &before = *wnd.radii().entries[0].cell;
    // The pixels are copied because the tip change may free the cell that before refers to. 32 x
    // 32 pixels of 4 bytes are read as one run.
    std::vector<std::uint8_t> round(before.getPixelPtr(0, 0),
                                    before.getPixelPtr(0, 0) + 32 * 32 * 4);
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kFlattening, 60));
    wnd.syncFromPen(false, false);
    ASSERT_TRUE(wnd.drawCell(0, cache, Box{0, 0, 32, 32}));
    ASSERT_TRUE(wnd.radii().entries[0].cell);
    const Dib32 &after = *wnd.radii().entries[0].cell;
    EXPECT_NE(
        std::vector<std::uint8_t>(after.getPixelPtr(0, 0), after.getPixelPtr(0, 0) + 32 * 32 * 4),
        round);
}

TEST_F(RadiusListWndTest, HintsNameTheClickClasses) {
    setList({50}, 0);
    EXPECT_EQ(wnd.hintText(0).toStdString(),
              "ブラシ半径1：  5.0 ： [クリック]取得、[Alt+クリック]削除、[Shift+クリック]保存、"
              "[Ctrl+Shift+クリック]挿入、[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
    // While sorting is on a move is refused, so the hint leaves dragging out.
    profile.radiusAutoSort = true;
    EXPECT_EQ(wnd.hintText(0).toStdString().find("ドラッグ"), std::string::npos);
    profile.toolListAutoAppend = false;
    EXPECT_EQ(wnd.hintText(1).toStdString(), "ブラシ 半径リスト ： [Shift+クリック]新規追加");
}

TEST_F(RadiusListWndTest, AutoSaveWritesBothDefaultLists) {
    profile.radiusAutoSave = true;
    EXPECT_TRUE(wnd.queryClose());
    EXPECT_EQ(readFileBytes(dir.file("default.prl")).substr(0, 6), "7\r\n10\r");
    EXPECT_EQ(readFileBytes(dir.file("default.pzl")).substr(0, 6), "5\r\n10\r");
    // The next window starts from them.
    RadiusListWnd next(profile, dir.path(), 1000);
    EXPECT_EQ(next.radii().count(), 28);
    // Loading a list at the start does not count as changing it.
    EXPECT_FALSE(next.radii().changed);
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// An image tip of side x side pixels, a dark disc on white.
bool makeImageTip(PenShapeObj &tip, std::int32_t side) {
    Dib32 img;
    if (!img.create(side, side, true))
        return false;
    img.fillAll(0xFFFFFFFF);
    // The dark part is the middle half in both directions: with side 64, rows and columns 16 to
    // 47.
    for (std::int32_t y = side / 4; y < side * 3 / 4; ++y)
        for (std::int32_t x = side / 4; x < side * 3 / 4; ++x)
            *img.pixel32(x, y) = 0xFF202020;
    return tip.setImageFromDib32(img);
}

TEST_F(RadiusListWndTest, DroppingZoomIconsDrawsTheZoomListAgain) {
    PenShapeObj tip(nullptr);
    ASSERT_TRUE(makeImageTip(tip, 64));
    ASSERT_TRUE(pen.setShape(tip));
    ASSERT_TRUE(wnd.syncFromPen(false, false));
    ASSERT_TRUE(wnd.isZoomList());
    ASSERT_GT(wnd.zooms().count(), 0);
    // A one-pixel stand-in for a cell drawn before: the list draws its cells anew at once.
    auto &cell = wnd.zooms().entries[0].cell;
    cell = std::make_unique<Dib32>();
    ASSERT_TRUE(cell->create(1, 1, true));
    wnd.dropZoomIcons();
    // Either outcome is right: the icon is gone, or it was redrawn at once at full size. The
    // one-pixel cell must not remain.
    EXPECT_TRUE(cell == nullptr || cell->width == 32);
    DibDC32 cache;
    ASSERT_TRUE(cache.create(40, 40, true));
    ASSERT_TRUE(wnd.drawCell(0, cache, Box{0, 0, 32, 32}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->width, 32);
}

// A hidden list follows the pen without drawing its icons; shown, it draws the ones it shows.
TEST_F(RadiusListWndTest, AHiddenListDrawsItsIconsWhenShown) {
    PenShapeObj tip(nullptr);
    ASSERT_TRUE(makeImageTip(tip, 256));
    ASSERT_TRUE(pen.setShape(tip));
    ASSERT_TRUE(wnd.syncFromPen(true, true));
    ASSERT_TRUE(wnd.isZoomList());
    auto drawn = [this] {
        std::int32_t n = 0;
        for (const auto &e : wnd.zooms().entries)
            n += e.cell != nullptr;
        return n;
    };
    EXPECT_EQ(drawn(), 0);
    // Kept small so that some entries stay out of view; otherwise there could be as many icons
    // drawn as entries.
    wnd.resize(120, 120);
    wnd.show();
    QCoreApplication::processEvents();
    // repaint paints before it returns, so the count that follows sees its result.
    wnd.clientArea()->repaint();
    EXPECT_GT(drawn(), 0);
    EXPECT_LT(drawn(), wnd.zooms().count()); // the scrolled-out ones wait
    wnd.hide();
}

} // namespace
} // namespace morvane
