#include "gui/base/guiTestApp.h"
#include "gui/uiframe/uiListPart.h"
#include "uiTestSupport.h"

#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

// A list of coloured items that logs what the part asks and does. Items are the values 0..n-1;
// a plain click selects, a move (mode 6) reorders.
class ListLog : public UIListHandler {
public:
    std::int32_t itemCount() override { return static_cast<std::int32_t>(items.size()); }
    std::int32_t rowHeight() override { return rowH; }
    bool press(std::int32_t index, const Point &inRow, bool *startDrag) override {
        if (useIconPress)
            return UIListHandler::press(index, inRow, startDrag);
        *startDrag = true;
        return true;
    }
    bool rightPress(std::int32_t index, const Point &) override {
        rightPresses.push_back(index);
        return true;
    }
    bool canDropOnItem(std::int32_t, std::int32_t, const Point &) override { return ontoItems; }
    bool drop(std::int32_t from, std::int32_t to, const UIMouse &mouse) override {
        seen.push_back(offerSeen());
        return UIListHandler::drop(from, to, mouse);
    }
    void move(std::int32_t from, std::int32_t to) override {
        seen.push_back(offerSeen());
        moves.push_back({from, to});
        if (useIconPress)
            UIListHandler::move(from, to);
    }
    bool doAction(std::int32_t mode, std::int32_t index, std::int32_t second,
                  const Point &) override {
        actions.push_back({mode, index, second});
        if (mode == kClickPlain) {
            selected = index;
            return true;
        }
        if (mode == kClickMove && index >= 0 && index < itemCount() && second >= 0 &&
            second <= itemCount()) {
            const int v = items[static_cast<std::size_t>(index)];
            items.erase(items.begin() + index);
            items.insert(items.begin() + (second > index ? second - 1 : second), v);
            selected = second > index ? second - 1 : second;
            return true;
        }
        return false;
    }
    Size cellSize(std::int32_t) override { return cell; }
    void beforeCells(std::int32_t first, std::int32_t end) override {
        announced.push_back({first, end, static_cast<int>(drawn.size())});
    }
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t) override {
        drawn.push_back(index);
        if (index == failingCell)
            return false;
        cache.fillBox(rect, colorOf(index));
        return true;
    }
    bool drawItem(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t) override {
        cache.fillBox(rect, colorOf(index));
        return true;
    }
    std::int32_t selectedIndex() override { return selected; }
    bool showsClickMode(std::int32_t, std::int32_t) override { return cursorsShown; }
    std::uint32_t colorOf(std::int32_t index) const {
        return 0xFF000000u | static_cast<std::uint32_t>(items[static_cast<std::size_t>(index)] + 1);
    }

    // What the sending part offers while the handler drops: insert, frame, pressed, drop item.
    std::array<int, 4> offerSeen() const {
        const UIRowListPart *part = rowList();
        return {part->insertMode(), part->frameMode(), part->pressedItem(), part->dropItem()};
    }

    std::vector<int> items;
    std::vector<std::array<int, 4>> seen;
    bool ontoItems = false;
    std::int32_t rowH = 20;
    Size cell{32, 32};
    bool useIconPress = false;
    bool cursorsShown = true;
    std::int32_t selected = -1;
    std::int32_t failingCell = -1; // drawCell draws nothing for this one
    std::vector<std::pair<int, int>> moves;
    std::vector<int> rightPresses;
    std::vector<std::array<int, 3>> actions;
    std::vector<std::array<int, 3>> announced; // first, end, cells drawn before
    std::vector<int> drawn;
};

class UIListPartTest : public ::testing::Test {
protected:
    QApplication &app_ = guiTestApp();
    UICtrlWnd wnd;
    ListLog log;
    UIListParams params;

    // Builds a window with one list part whose list area is areaW x areaH.
    template <class P> P &make(int kind, int count, int areaW, int areaH) {
        log.items.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            log.items[static_cast<std::size_t>(i)] = i;
        params.handler = &log;
        const int sbw = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const UIPartDesc d =
            partDesc(0, kind, {10, 10, areaW + sbw + 4, areaH + 4}, 0, &params, 0x6);
        EXPECT_TRUE(
            wnd.create(nullptr, nullptr, windowDefaults(areaW + sbw + 40, areaH + 40), &d, 1));
        wnd.show();
        auto &part = *static_cast<P *>(wnd.parts.part(0));
        EXPECT_EQ(part.scrollBarWidth(), sbw);
        return part;
    }
    // A left press, a move with the left button held, or the left release.
    bool mouse(UIMouse::Kind kind, Point p) {
        switch (kind) {
        case UIMouse::Kind::kPress:
            return wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, p));
        case UIMouse::Kind::kRelease:
            return wnd.parts.dispatchMouse(UIMouse::release(Qt::LeftButton, p));
        default:
            return wnd.parts.dispatchMouse(UIMouse::move(Qt::LeftButton, p));
        }
    }
};

// Creates w with one icon grid at (5, 5) of the size part, drawn by the handler of p; null when
// it cannot.
UIListPart *gridIn(UICtrlWnd &w, UIListParams &p, bool shared, int labelHeight, Size part,
                   Size window) {
    p.sharedBorders = shared;
    p.labelHeight = labelHeight;
    const UIPartDesc d = partDesc(0, kUIList, {5, 5, part.w, part.h}, 0, &p, 0x6);
    if (!w.create(nullptr, nullptr, windowDefaults(window.w, window.h), &d, 1))
        return nullptr;
    return static_cast<UIListPart *>(w.parts.part(0));
}

// Opaque pixels unlike their neighbours: what a buffer may hold before a paint.
void fillNoise(Dib32 &image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            *image.pixel32(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729);
}

TEST_F(UIListPartTest, RowsScrollByLinePageWheelAndThumbWithinTheirRange) {
    auto &list = make<UIRowListPart>(kUIRowList, 10, 120, 100);
    EXPECT_EQ(list.listArea(), (Box{12, 12, 120, 100}));
    EXPECT_EQ(list.totalHeight(), 200);
    EXPECT_EQ(list.maxScroll(), 100);
    EXPECT_TRUE(list.scrollBar()->isVisible());
    struct Step {
        int code, pos, expected;
    } steps[] = {
        {UIRowListPart::kPageDown, 0, 20},  {UIRowListPart::kLineDown, 0, 22},
        {UIRowListPart::kLineUp, 0, 20},    {UIRowListPart::kBottom, 0, 100},
        {UIRowListPart::kPageDown, 0, 100}, {UIRowListPart::kThumbTrack, 37, 37},
        {UIRowListPart::kTop, 0, 0},        {UIRowListPart::kPageUp, 0, 0},
    };
    for (const Step &s : steps) {
        EXPECT_TRUE(list.onVScroll(s.code, s.pos, list.scrollBar()));
        EXPECT_EQ(list.scrollPos(), s.expected) << s.code;
        EXPECT_EQ(list.scrollBar()->value(), s.expected);
    }
    // The wheel, one notch down, scrolls a row; outside the list it does nothing.
    wnd.parts.dispatchMouse(UIMouse::wheel(-120, {20, 20}));
    EXPECT_EQ(list.scrollPos(), 20);
    EXPECT_FALSE(list.onMouseWheel(UIMouse::wheel(-120, {200, 20})));
    // Dragging the bar's own page step moves by a row, not by the bar's page.
    list.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list.scrollPos(), 40);
    // Hit test counts the scroll.
    Point in;
    EXPECT_EQ(list.hitTest({20, 15}, &in), 2);
    EXPECT_EQ(in, (Point{8, 3}));
    EXPECT_TRUE(list.ensureVisible(0));
    EXPECT_EQ(list.scrollPos(), 0);
    EXPECT_TRUE(list.ensureVisible(9));
    EXPECT_EQ(list.scrollPos(), 100);
    EXPECT_FALSE(list.ensureVisible(8));
    // Fewer items than fit: no bar, no scroll, no hit past the last.
    log.items.resize(3);
    list.refresh();
    EXPECT_EQ(list.maxScroll(), 0);
    EXPECT_EQ(list.scrollPos(), 0);
    EXPECT_FALSE(list.scrollBar()->isVisible());
    EXPECT_EQ(list.hitTest({20, 12 + 70}, nullptr), -1);
}

TEST_F(UIListPartTest, ARowDragDropsBetweenRowsByTheEdgeZones) {
    log.rowH = 24;
    auto &list = make<UIRowListPart>(kUIRowList, 8, 120, 8 * 24);
    const int top = list.listArea().y;
    // Press on row 1, move down into row 5 and release: the upper edge gives the gap after row
    // 4, the lower edge row 5. Moving up into row 0: lower edge row 1 (nothing), upper row 0.
    struct Case {
        int pressRow, releaseRow, yInRow, expectedTo;
    } cases[] = {{1, 5, 3, 4}, {1, 5, 20, 5}, {4, 0, 3, 0}, {4, 2, 20, 3}};
    for (const Case &c : cases) {
        log.moves.clear();
        ASSERT_TRUE(mouse(UIMouse::Kind::kPress, {30, top + c.pressRow * 24 + 12}));
        EXPECT_TRUE(list.dragging());
        const Point at{30, top + c.releaseRow * 24 + c.yInRow};
        mouse(UIMouse::Kind::kMove, at);
        EXPECT_TRUE(list.insertMode());
        EXPECT_EQ(list.dropItem(), c.expectedTo);
        mouse(UIMouse::Kind::kRelease, at);
        EXPECT_FALSE(list.dragging());
        ASSERT_EQ(log.moves.size(), 1u);
        EXPECT_EQ(log.moves[0], (std::pair<int, int>{c.pressRow, c.expectedTo}));
    }
    // A click without moving moves nothing; Esc cancels a drag.
    log.moves.clear();
    mouse(UIMouse::Kind::kPress, {30, top + 30});
    mouse(UIMouse::Kind::kRelease, {30, top + 30});
    mouse(UIMouse::Kind::kPress, {30, top + 30});
    mouse(UIMouse::Kind::kMove, {30, top + 5 * 24 + 3});
    EXPECT_TRUE(wnd.parts.dispatchKey(UIKey{Qt::Key_Escape, {}, false}));
    EXPECT_FALSE(list.dragging());
    mouse(UIMouse::Kind::kRelease, {30, top + 5 * 24 + 3});
    EXPECT_TRUE(log.moves.empty());
}

TEST_F(UIListPartTest, ARowDraggedIntoTheEmptyAreaBelowTheRowsGoesAfterTheLast) {
    log.rowH = 24;
    // Three rows in an area of five: the lower two rows' room is empty list.
    auto &list = make<UIRowListPart>(kUIRowList, 3, 120, 5 * 24);
    const int top = list.listArea().y;
    struct Case {
        int pressRow, yInList;
        std::vector<std::pair<int, int>> moves;
    } cases[] = {
        {0, 4 * 24, {{0, 2}}}, // the top row, released well below the last one
        {1, 3 * 24, {{1, 2}}}, // just below the last row
        {2, 4 * 24, {}},       // the last row itself stays where it is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pressRow);
        log.moves.clear();
        ASSERT_TRUE(mouse(UIMouse::Kind::kPress, {30, top + c.pressRow * 24 + 12}));
        mouse(UIMouse::Kind::kMove, {30, top + c.yInList});
        mouse(UIMouse::Kind::kRelease, {30, top + c.yInList});
        EXPECT_EQ(log.moves, c.moves);
    }
}

// Two quick right clicks arrive as a press and a double click: each opens the row's menu, so a
// menu chosen from and opened again at once on the same row still comes.
TEST_F(UIListPartTest, EveryRightClickOnARowReachesTheHandlerEvenWhenItCountsAsADoubleClick) {
    log.rowH = 24;
    auto &list = make<UIRowListPart>(kUIRowList, 3, 120, 3 * 24);
    const Point row1{30, list.listArea().y + 24 + 12};
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, row1)));
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::doubleClick(Qt::RightButton, row1)));
    EXPECT_EQ(log.rightPresses, (std::vector<int>{1, 1}));
}

TEST_F(UIListPartTest, TheHandlerSeesWhereTheDragEndedWhileItDropsAndMoves) {
    const int h = 34; // rows with a middle between their two 12-pixel edge zones
    log.rowH = h;
    log.ontoItems = true;
    auto &list = make<UIRowListPart>(kUIRowList, 8, 120, 8 * h);
    const int top = list.listArea().y;
    // From row 1: the middle of row 5 offers the row itself, its upper edge the gap after row
    // 4; a drag that then leaves the list below keeps the last offer while it scrolls.
    struct Case {
        int yInList;
        std::array<int, 4> seen; // insert, frame, pressed, drop item
    } cases[] = {{5 * h + 17, {0, 1, 1, 5}}, {5 * h + 3, {1, 0, 1, 4}}, {8 * h + 40, {1, 0, 1, 4}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yInList);
        log.seen.clear();
        ASSERT_TRUE(mouse(UIMouse::Kind::kPress, {30, top + h + 17}));
        mouse(UIMouse::Kind::kMove, {30, top + 5 * h + 3});
        mouse(UIMouse::Kind::kMove, {30, top + c.yInList});
        mouse(UIMouse::Kind::kRelease, {30, top + c.yInList});
        // Both the drop and the move that follows it see the offer; afterwards it is gone.
        ASSERT_EQ(log.seen.size(), 2u);
        EXPECT_EQ(log.seen[0], c.seen);
        EXPECT_EQ(log.seen[1], c.seen);
        EXPECT_FALSE(list.insertMode() || list.frameMode());
        EXPECT_EQ(list.pressedItem(), -1);
        EXPECT_EQ(list.dropItem(), -1);
    }
}

TEST_F(UIListPartTest, ADragHeldAboveTheListScrollsItUpFourPixelsPerMove) {
    auto &list = make<UIRowListPart>(kUIRowList, 20, 120, 100);
    list.scrollTo(60);
    const int top = list.listArea().y;
    mouse(UIMouse::Kind::kPress, {30, top + 10});
    mouse(UIMouse::Kind::kMove, {30, top - 4});
    EXPECT_EQ(list.scrollPos(), 56);
    mouse(UIMouse::Kind::kMove, {30, top - 4});
    EXPECT_EQ(list.scrollPos(), 52);
    // Within three pixels nothing scrolls.
    mouse(UIMouse::Kind::kMove, {30, top - 3});
    EXPECT_EQ(list.scrollPos(), 52);
    mouse(UIMouse::Kind::kMove, {30, top + 100 + 3});
    EXPECT_EQ(list.scrollPos(), 56);
    mouse(UIMouse::Kind::kRelease, {30, top + 10});
}

TEST_F(UIListPartTest, IconGridGeometryAndHitTests) {
    struct Case {
        bool shared;
        int usable, columns, listWidth;
    } cases[] = {{true, 100, 3, 94}, {false, 100, 3, 96}, {true, 20, 1, 32}, {false, 64, 2, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.usable);
        UICtrlWnd w;
        ListLog h;
        h.items.assign(7, 0);
        UIListParams p;
        p.handler = &h;
        p.sharedBorders = c.shared;
        const int sbw = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const UIPartDesc d = partDesc(0, kUIList, {0, 0, c.usable + sbw + 4, 104}, 0, &p, 0x6);
        ASSERT_TRUE(w.create(nullptr, nullptr, windowDefaults(200, 120), &d, 1));
        auto &list = *static_cast<UIListPart *>(w.parts.part(0));
        EXPECT_EQ(list.columns(), c.columns);
        EXPECT_EQ(list.listWidth(), c.listWidth);
        // 7 items: rows = 7 / columns + 1.
        const int rows = 7 / c.columns + 1;
        EXPECT_EQ(list.totalHeight(), rows * 32 - (c.shared ? rows - 1 : 0));
    }
    auto &list = make<UIListPart>(kUIList, 7, 100, 100);
    const Point o{list.listArea().x, list.listArea().y};
    struct Hit {
        Point p;
        int index;
        Point in;
    } hits[] = {
        {{0, 0}, 0, {0, 0}},     {{31, 5}, 0, {31, 5}},  {{32, 5}, 1, {1, 5}},
        {{93, 31}, 2, {31, 31}}, {{10, 32}, 3, {10, 1}}, {{70, 70}, 8, {8, 8}},
    };
    for (const Hit &h : hits) {
        Point in;
        EXPECT_EQ(list.hitTest({o.x + h.p.x, o.y + h.p.y}, &in), h.index) << h.p.x << "," << h.p.y;
        EXPECT_EQ(in, h.in);
    }
    EXPECT_EQ(list.hitTest({o.x + 96, o.y}, nullptr), -1);
    EXPECT_EQ(list.hitTest({o.x - 1, o.y}, nullptr), -1);
    // A new icon size changes the cells once and tells the handler.
    log.cell = {48, 40};
    list.setIconSize(2);
    EXPECT_EQ(list.cellWidth(), 48);
    EXPECT_EQ(list.cellHeight(), 40);
    list.refresh();
    EXPECT_EQ(list.columns(), 2);
    EXPECT_EQ(list.rowHeight(), 40);
    // The wheel steps a row less the shared border.
    log.items.assign(40, 0);
    list.refresh();
    wnd.parts.dispatchMouse(UIMouse::wheel(-120, {o.x + 5, o.y + 5}));
    EXPECT_EQ(list.scrollPos(), 39);
}

TEST_F(UIListPartTest, ClickModesFollowTheKeys) {
    using H = UIListHandler;
    const auto shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    struct Case {
        bool dragging, onItem, below;
        Qt::KeyboardModifiers keys;
        bool shiftBeyond;
        int mode;
    } cases[] = {
        {true, true, true, Qt::NoModifier, false, H::kClickMove},
        {false, true, true, Qt::NoModifier, false, H::kClickPlain},
        {false, true, true, shift | ctrl, false, H::kClickShiftCtrl},
        {false, true, true, shift, false, H::kClickShift},
        {false, true, true, ctrl | alt, false, H::kClickCtrlAlt},
        {false, true, true, ctrl, false, H::kClickCtrlOrAlt},
        {false, true, true, alt, false, H::kClickCtrlOrAlt},
        {false, false, true, shift, true, H::kClickNone},
        {false, false, false, Qt::NoModifier, false, H::kClickNone},
        {false, false, false, shift, false, H::kClickShift},
        {false, false, false, Qt::NoModifier, true, H::kClickShift},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UIListPart::clickMode(c.dragging, c.onItem, c.below, c.keys, c.shiftBeyond),
                  c.mode);
}

TEST_F(UIListPartTest, DraggingTheSelectedIconReordersWithAMarkAtTheGap) {
    log.useIconPress = true;
    auto &list = make<UIListPart>(kUIList, 5, 100, 100);
    QWidget *client = wnd.clientArea();
    auto centre = [&](int index) {
        const Box b = list.cellBox(index);
        return QPoint(b.x + b.w / 2, b.y + b.h / 2);
    };
    // The first click selects item 1 without a drag; pressing it again starts one.
    auto press = [&](QPoint p) {
        sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, p, Qt::LeftButton);
    };
    auto drag = [&](QPoint p) {
        sendMouse(client, QEvent::MouseMove, Qt::NoButton, p, Qt::LeftButton);
    };
    auto release = [&](QPoint p) {
        sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, p);
    };
    press(centre(1));
    release(centre(1));
    EXPECT_EQ(log.selected, 1);
    EXPECT_FALSE(list.dragging());
    press(centre(1));
    EXPECT_TRUE(list.dragging());
    drag(centre(4));
    EXPECT_EQ(list.dropItem(), 4);
    // The mark is the magenta exclusive-or bar at the left edge of the drop cell.
    wnd.parts.invalidatePart(0);
    const Box cell = list.cellBox(4);
    EXPECT_EQ(*wnd.parts.buffer().pixel32(cell.x + 1, cell.y + 10), log.colorOf(4) ^ 0x00FF00FFu);
    EXPECT_EQ(*wnd.parts.buffer().pixel32(cell.x + 3, cell.y + 10), log.colorOf(4));
    release(centre(4));
    EXPECT_FALSE(list.dragging());
    EXPECT_EQ(log.items, (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(log.selected, 3);
    // A drop past the last item moves to the end.
    press(centre(3));
    drag(centre(7));
    EXPECT_EQ(list.dropItem(), 5);
    release(centre(7));
    EXPECT_EQ(log.items, (std::vector<int>{0, 2, 3, 4, 1}));
}

TEST_F(UIListPartTest, CellsAndLabelsDrawWhereTheyBelong) {
    params.labelHeight = 12;
    auto &list = make<UIListPart>(kUIList, 4, 100, 100);
    log.selected = 1;
    wnd.parts.invalidatePart(0);
    DibDC32 &buf = wnd.parts.buffer();
    for (int i = 0; i < 4; ++i) {
        const Box c = list.cellBox(i);
        EXPECT_EQ(c.h, 44);
        // The icon lies under the label; the label is the built-in light one.
        EXPECT_EQ(*buf.pixel32(c.x + 10, c.y + 12 + 20), log.colorOf(i)) << i;
        EXPECT_EQ(*buf.pixel32(c.x + 28, c.y + 5), pixelOfColor(0xF8F8F8, 0xFF)) << i;
        // Every cell but the selected one has its separator under the label; the selected
        // one, drawn last, keeps the frame of its label there.
        EXPECT_EQ(*buf.pixel32(c.x + 10, c.y + 12),
                  pixelOfColor(i == 1 ? 0x202020 : 0xAAAAAA, 0xFF))
            << i;
    }
    // Past the items the list colour shows.
    const Box after = list.cellBox(5);
    EXPECT_EQ(*buf.pixel32(after.x + 10, after.y + 30), pixelOfColor(0xE0E0E0, 0xFF));
    // Beside the list area, under the scroll bar, the window's colour shows.
    const Box area = list.listArea(), r = list.rect();
    EXPECT_EQ(*buf.pixel32(area.x + area.w + 1, area.y + 20),
              pixelOfColor(wnd.parts.bgColor(), 0xFF));
    EXPECT_LT(area.x + area.w + 1, r.x + r.w - 2);
}

// The icon grid fills the list's colour only where no cell is drawn. Whatever the buffer held
// before, the part must come out as it does over a buffer of the list's colour, which is what
// filling the whole area first gives: no pixel of the old content may show beside, between or
// below the cells, nor where a cell could not be drawn.
TEST_F(UIListPartTest, TheGridPaintsEveryPixelOfItsPartWhateverTheBufferHeld) {
    struct Case {
        const char *what;
        int count, scroll, labelHeight, failing;
        bool shared;
        Size part = {130, 110};
    } cases[] = {
        {"full rows", 9, 0, 0, -1, true},
        {"a short last row", 7, 0, 0, -1, true},
        {"a short last row, borders apart", 7, 0, 0, -1, false},
        {"scrolled into a row, labels", 20, 10, 12, -1, true},
        {"a cell that is not drawn", 8, 0, 12, 4, true},
        {"the last cell not drawn", 7, 0, 0, 6, false},
        {"scrolled to the end", 40, 1000, 0, -1, true},
        {"no items", 0, 0, 12, -1, true},
        {"narrower than a cell", 5, 0, 12, -1, true, {40, 110}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UICtrlWnd w;
        ListLog h;
        h.items.resize(static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
            h.items[static_cast<std::size_t>(i)] = i;
        h.failingCell = c.failing;
        h.selected = 2;
        UIListParams p;
        p.handler = &h;
        UIListPart *grid = gridIn(w, p, c.shared, c.labelHeight, c.part, {160, 130});
        ASSERT_NE(grid, nullptr);
        UIListPart &list = *grid;
        ASSERT_GT(list.listArea().w, 0);
        if (c.part.w < 130) {
            EXPECT_LT(list.listArea().w, list.cellWidth());
        }
        list.scrollTo(c.scroll);
        const Box r = list.rect();
        DibDC32 plain, noisy;
        ASSERT_TRUE(plain.create(150, 125, true));
        ASSERT_TRUE(noisy.create(150, 125, true));
        plain.fillAll(pixelOfColor(p.listColor, 0xFF));
        fillNoise(noisy);
        ASSERT_TRUE(list.draw(plain, r));
        ASSERT_TRUE(list.draw(noisy, r));
        int differing = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                differing += *plain.pixel32(x, y) != *noisy.pixel32(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A handler whose cells also paint a margin around their rectangle, as a label's halo or a
// mark at the edge may, and whose labels have texts.
class StrayCells : public ListLog {
public:
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t p) override {
        Box around{rect.x - 3, rect.y - 3, rect.w + 6, rect.h + 6};
        cache.fillBoxClipped(around, 0xFFFF00FFu);
        return ListLog::drawCell(index, cache, rect, p);
    }
    const QString &labelText(std::int32_t index, DibDC32 &cache, const Box &rect) override {
        return static_cast<std::size_t>(index) < texts.size()
                   ? texts[static_cast<std::size_t>(index)]
                   : ListLog::labelText(index, cache, rect);
    }
    std::vector<QString> texts;
};

// The grid shows each cell's rectangle as the handler drew it, its label above and the
// separator between, in drawing order (on shared borders the selected cell last), clipped to
// the list area: nothing the handler drew beyond a rectangle, no cell's part outside the area
// while scrolled, nothing the buffer or the caches held before. The labels are empty here, so
// the expected picture is plain boxes.
TEST_F(UIListPartTest, TheGridShowsEachCellInDrawingOrderClippedToTheArea) {
    struct Case {
        const char *what;
        bool shared;
        int labelHeight, count, scroll, selected, failing;
        Size part = {150, 110};
        Size cell = {32, 32};
    } cases[] = {
        {"top row half scrolled out", true, 0, 20, 10, 3, -1},
        {"labels, scrolled into the second row", true, 12, 20, 25, 5, -1},
        {"borders apart, a short last row", false, 12, 13, 7, 4, -1},
        {"scrolled to the end, the last cell selected", true, 12, 17, 1000, 16, 2},
        {"the selected cell scrolled away", true, 12, 20, 50, 0, -1},
        {"narrower than a cell", true, 12, 5, 20, 1, -1, {40, 110}},
        // The handler draws the whole cell it is given: its cache must hold it.
        {"far narrower than a wide cell", false, 0, 4, 0, 1, -1, {40, 110}, {120, 40}},
    };
    const std::uint32_t listColour = pixelOfColor(0xE0E0E0, 0xFF);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UICtrlWnd w;
        StrayCells h;
        for (int i = 0; i < c.count; ++i)
            h.items.push_back(i);
        h.selected = c.selected;
        h.failingCell = c.failing;
        h.cell = c.cell;
        UIListParams p;
        p.handler = &h;
        UIListPart *grid = gridIn(w, p, c.shared, c.labelHeight, c.part, {170, 130});
        ASSERT_NE(grid, nullptr);
        UIListPart &list = *grid;
        list.scrollTo(c.scroll);
        const Box area = list.listArea();
        DibDC32 shown, expected;
        ASSERT_TRUE(shown.create(170, 125, true));
        ASSERT_TRUE(expected.create(170, 125, true));
        fillNoise(shown);
        // Twice: the second paint starts from the caches the first one left.
        ASSERT_TRUE(list.draw(shown, list.rect()));
        ASSERT_TRUE(list.draw(shown, list.rect()));

        expected.fillAll(listColour);
        const auto paint = [&](Box b, std::uint32_t pixel) {
            if (intersectBox(b, area))
                expected.fillBox(b, pixel);
        };
        std::vector<int> order;
        for (int i = 0; i < c.count; ++i)
            if (!(c.shared && i == c.selected))
                order.push_back(i);
        if (c.shared && c.selected >= 0 && c.selected < c.count)
            order.push_back(c.selected);
        const int lh = c.labelHeight, frameH = lh + (c.shared ? 1 : 0);
        for (const int i : order) {
            const Box cell = list.cellBox(i);
            paint({cell.x, cell.y + lh, cell.w, cell.h - lh},
                  i == c.failing ? listColour : h.colorOf(i));
            if (lh <= 0)
                continue;
            paint({cell.x, cell.y, cell.w, frameH}, pixelOfColor(0x202020, 0xFF));
            paint({cell.x + 1, cell.y + 1, cell.w - 2, frameH - 2}, pixelOfColor(0xF8F8F8, 0xFF));
            if (i != c.selected)
                paint({cell.x, cell.y + lh, cell.w, 1}, pixelOfColor(0xAAAAAA, 0xFF));
        }
        int differing = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                differing += *shown.pixel32(x, y) != *expected.pixel32(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// An icon grid whose font can change after it was made, as a part made again from another
// block would have it.
class RefontableList : public UIListPart {
public:
    void useFont(const UIFontSpec &spec) { resolvePartFont(&spec); }
};

// Labels are kept as pictures between paints: after their text, the list's font or the cell
// size changed, the next paint shows every label as a list made that way from the start draws
// it, the kept ones left unchanged included.
TEST_F(UIListPartTest, AKeptLabelIsDrawnAnewWhenWhatItWasDrawnFromChanged) {
    struct Painted {
        UICtrlWnd w;
        StrayCells h;
        UIListParams p;
        RefontableList list;
        DibDC32 buffer;
        bool make(const std::vector<QString> &texts, Size cell, std::int32_t fontHeight) {
            h.items = {0, 1, 2};
            h.texts = texts;
            h.cell = cell;
            p.handler = &h;
            p.sharedBorders = true;
            p.labelHeight = 14;
            p.font.height = fontHeight;
            const UIPartDesc d = partDesc(0, kUIList, {5, 5, 150, 110}, 0, &p, 0x6);
            return w.create(nullptr, nullptr, windowDefaults(170, 130), nullptr, 0) &&
                   list.create(d, &w.parts) && buffer.create(170, 125, true) && paint();
        }
        bool paint() { return list.draw(buffer, list.rect()); }
        // The pixels of the labels, cell by cell.
        std::vector<std::uint32_t> labels() {
            std::vector<std::uint32_t> px;
            for (int i = 0; i < list.count(); ++i) {
                const Box cell = list.cellBox(i);
                for (int y = cell.y; y < cell.y + list.labelHeight(); ++y)
                    for (int x = cell.x; x < cell.x + cell.w; ++x)
                        px.push_back(*buffer.pixel32(x, y));
            }
            return px;
        }
    };
    const std::vector<QString> texts = {"A", "B", "C"};
    struct Case {
        const char *what;
        std::vector<QString> texts;
        Size cell;
        std::int32_t fontHeight;
    } cases[] = {
        {"a text", {"A", "WWW", "C"}, {32, 32}, 12},
        {"a text of the same length", {"A", "W", "C"}, {32, 32}, 12},
        {"the font", texts, {32, 32}, 9},
        {"the cell width", texts, {40, 32}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Painted changed, fresh;
        ASSERT_TRUE(changed.make(texts, {32, 32}, 12));
        const std::vector<std::uint32_t> before = changed.labels();
        changed.h.texts = c.texts;
        changed.h.cell = c.cell;
        UIFontSpec font;
        font.height = c.fontHeight;
        changed.list.useFont(font);
        changed.list.refresh();
        ASSERT_TRUE(changed.paint());
        ASSERT_TRUE(fresh.make(c.texts, c.cell, c.fontHeight));
        EXPECT_NE(changed.labels(), before);
        EXPECT_EQ(changed.labels(), fresh.labels());
    }
}

// Each paint of the grid tells the handler which cells it is about to draw before it draws the
// first of them, so that a handler can make their icons in one run: the cells announced are
// those drawn, scrolled or not.
TEST_F(UIListPartTest, TheGridAnnouncesThePaintsCellsBeforeDrawingThem) {
    auto &list = make<UIListPart>(kUIList, 40, 100, 100);
    for (const int scroll : {0, 45, 1000}) {
        SCOPED_TRACE(scroll);
        list.scrollTo(scroll);
        log.announced.clear();
        log.drawn.clear();
        DibDC32 buffer;
        ASSERT_TRUE(buffer.create(wnd.clientArea()->width(), wnd.clientArea()->height(), true));
        ASSERT_TRUE(list.draw(buffer, list.rect()));
        ASSERT_EQ(log.announced.size(), 1u);
        ASSERT_FALSE(log.drawn.empty());
        const auto [first, last] = std::minmax_element(log.drawn.begin(), log.drawn.end());
        EXPECT_EQ(log.announced[0][0], *first);
        EXPECT_EQ(log.announced[0][1], *last + 1);
        EXPECT_EQ(log.announced[0][2], 0);
        EXPECT_EQ(static_cast<int>(log.drawn.size()), *last + 1 - *first);
    }
}

// A window's paint leaves the window's colour unfilled under the list parts, which paint all
// of their rectangles: whatever its buffer held, it must come out as over a clean buffer, with
// the colour wherever no list paints (around them, under a hidden one, beside one that reaches
// past the window) and the other parts over them as before.
TEST_F(UIListPartTest, AWindowPaintsEveryPixelOfItsBufferWhateverItHeld) {
    struct Case {
        const char *what;
        std::vector<UIPartDesc> parts;
        int hidden = -1; // the index of a part hidden before the paint
    };
    ListLog h;
    h.items = {0, 1, 2, 3, 4, 5, 6};
    UIListParams p;
    p.handler = &h;
    p.labelHeight = 12;
    UIPartParams label;
    const std::vector<Case> cases = {
        {"one icon list", {partDesc(0, kUIList, {5, 5, 130, 110}, 0x6, &p)}},
        {"a row list beside an icon list",
         {partDesc(0, kUIRowList, {0, 0, 90, 130}, 0x6, &p),
          partDesc(1, kUIList, {100, 10, 120, 100}, 0x6, &p)}},
        {"a label over the list",
         {partDesc(0, kUIList, {5, 5, 130, 110}, 0x6, &p),
          partDesc(1, kUILabel, {20, 20, 80, 20}, 0, &label, uitext::kLeftLine, "100")}},
        {"overlapping lists",
         {partDesc(0, kUIList, {5, 5, 130, 110}, 0x6, &p),
          partDesc(1, kUIRowList, {60, 40, 150, 60}, 0x6, &p)}},
        {"a hidden list", {partDesc(0, kUIList, {5, 5, 130, 110}, 0x6, &p)}, 0},
        {"a list past the window's edge", {partDesc(0, kUIList, {150, 60, 200, 200}, 0x6, &p)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UICtrlWnd w;
        ASSERT_TRUE(w.create(nullptr, nullptr, windowDefaults(240, 130), c.parts.data(),
                             static_cast<int>(c.parts.size())));
        if (c.hidden >= 0)
            w.parts.part(c.hidden)->setShown(false);
        DibDC32 plain, noisy;
        ASSERT_TRUE(plain.create(240, 130, true));
        ASSERT_TRUE(noisy.create(240, 130, true));
        for (int y = 0; y < noisy.height; ++y)
            for (int x = 0; x < noisy.width; ++x)
                *noisy.pixel32(x, y) = static_cast<std::uint32_t>(x * 7919 + y * 104729) | 1u;
        const Box all{0, 0, 240, 130};
        EXPECT_EQ(w.parts.paint(plain, all), w.parts.paint(noisy, all));
        int differing = 0;
        for (int y = 0; y < plain.height; ++y)
            differing += std::memcmp(plain.pixel32(0, y), noisy.pixel32(0, y), 240 * 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(UIListPartTest, ListPartsRefuseAMissingHandlerOrBlock) {
    UIListParams noHandler;
    for (int kind : {kUIRowList, kUIList}) {
        UICtrlWnd w;
        const UIPartDesc withoutBlock = partDesc(0, kind, {0, 0, 80, 80});
        const UIPartDesc withoutHandler = partDesc(0, kind, {0, 0, 80, 80}, 0, &noHandler);
        w.create(nullptr, nullptr, windowDefaults(100, 100), nullptr, 0);
        EXPECT_FALSE(w.parts.addPart(withoutBlock));
        EXPECT_FALSE(w.parts.addPart(withoutHandler));
    }
}

TEST_F(UIListPartTest, TheCursorOverAnIconListShowsTheClickModeTheListAllows) {
    auto &list = make<UIListPart>(kUIList, 5, 100, 100);
    auto cursorKey = [&] { return list.ownerWnd()->cursor().pixmap().cacheKey(); };
    const Box first = list.cellBox(0), blank = list.cellBox(7);
    struct Case {
        Box cell;
        bool shown;
        std::int32_t mode; // -1: the plain arrow
    } cases[] = {
        {first, true, UIListHandler::kClickPlain},
        {blank, true, UIListHandler::kClickShift}, // Shift beyond the items is on
        {first, false, -1},
    };
    for (const Case &c : cases) {
        log.cursorsShown = c.shown;
        EXPECT_TRUE(list.onSetCursor({c.cell.x + 3, c.cell.y + 3}));
        if (c.mode < 0) {
            EXPECT_EQ(list.ownerWnd()->cursor().shape(), Qt::ArrowCursor);
        } else {
            EXPECT_EQ(cursorKey(), UIListPart::clickCursor(c.mode).pixmap().cacheKey());
        }
    }
    // Each mode has a cursor of its own.
    for (std::int32_t m = 1; m < 6; ++m)
        EXPECT_NE(UIListPart::clickCursor(m).pixmap().cacheKey(),
                  UIListPart::clickCursor(m + 1).pixmap().cacheKey());
}

TEST_F(UIListPartTest, AResizedGradientListWindowGrowsAndMovesItsPartsByTheirFlags) {
    // The gradient list's layout, labels standing in for every part: layout follows the flags
    // alone.
    std::vector<UIPartDesc> table = {
        {0, kUILabel, 5, 5, 182, 36, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
        {1, kUILabel, 6, 44, 174, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
        {2, kUILabel, 8, 107, 170, 60, 0, 0, 0, 0, 0x6, 0x21, nullptr, nullptr},
        {3, kUILabel, 10, 66, 30, 14, 0, 0, 0, 0, 0x24, 0x20, nullptr, nullptr},
        {4, kUILabel, 36, 64, 80, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
        {5, kUILabel, 120, 64, 40, 17, 0, 0, 0, 0, 0x25, 0x30, nullptr, nullptr},
        {6, kUILabel, 10, 86, 30, 14, 0, 0, 0, 0, 0x24, 0x20, nullptr, nullptr},
        {7, kUILabel, 36, 84, 46, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
        {8, kUILabel, 86, 85, 30, 16, 0, 0, 0, 0, 0x10000, 0x30, nullptr, nullptr},
        {9, kUILabel, 120, 85, 60, 14, 0, 0, 0, 0, 0x24, 0x30, nullptr, nullptr},
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(192, 172), table.data(),
                           static_cast<int>(table.size())));
    wnd.parts.setBaseSize({192, 172});
    wnd.clientArea()->resize(192 + 20, 172 + 30);
    wnd.parts.onSize();
    for (const UIPartDesc &d : table) {
        const Box r = wnd.parts.part(d.id)->rect();
        const bool grows = d.id == 0 || d.id == 1 || d.id == 2 || d.id == 4 || d.id == 7;
        const bool movesX = d.id == 5 || d.id == 8 || d.id == 9;
        EXPECT_EQ(r.w, d.width + (grows ? 20 : 0)) << d.id;
        EXPECT_EQ(r.x, d.x + (movesX ? 20 : 0)) << d.id;
        EXPECT_EQ(r.h, d.height + (d.id == 0 ? 30 : 0)) << d.id;
        EXPECT_EQ(r.y, d.y + (d.id == 0 ? 0 : 30)) << d.id;
    }
}

} // namespace
} // namespace morvane
