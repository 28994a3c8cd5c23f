// The area tools on a real canvas view: mouse drags and clicks with modifier keys become the
// selection, fill, erase, bucket and automatic selection commands, compared byte for byte with
// the bodies the document receives; the zoom tool and the eyedropper change the view and the
// colours.
#include "core/base/byteFields.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/modes/modifierState.h"
#include "gui/tools/areaOutline.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCursors.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The mode manager gets a host that does nothing. allViews() is empty, so no view is found through
// it, which is why tool() tells the view about the mode itself.
struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

// Modifiers come from held and not from the keyboard, so a test has to set held before it sends
// the event that should see them.
struct Keys : ModifierState {
    Qt::KeyboardModifiers held = Qt::NoModifier;
    Qt::KeyboardModifiers modifiers() const override { return held; }
    bool spaceDown() const override { return false; }
};

// The colour slots as the eyedropper writes them.
struct Colours : AreaToolHost {
    std::uint32_t fg = 0x000000, bg = 0xFFFFFF;
    // Counts calls for both slots together, so a test can tell that no call was made even when the
    // colour would have been the same.
    int changes = 0;
    std::uint32_t foreground() override { return fg; }
    bool setForeground(std::uint32_t c) override {
        fg = c;
        ++changes;
        return true;
    }
    bool setBackground(std::uint32_t c) override {
        bg = c;
        ++changes;
        return true;
    }
    std::int32_t brushOpacity() override { return 40; }
};

// The document's sender with every command written down before it runs.
class RecordingSender : public DocumentSender {
public:
    using DocumentSender::DocumentSender;
    // A command carries pointers and lengths, so the bytes are copied while the call still runs.
    struct Sent {
        std::uint8_t group, code;
        std::vector<std::uint8_t> body, extra;
    };
    // A null body or extra is recorded as an empty one. The command is written down first and then
    // passed on, so the document really changes and later steps of a test can build on the
    // selection or pixels it made.
    bool sendCommand(const CmdParam &command, Stamp stamp) override {
        Sent s{command.group, command.code, {}, {}};
        if (command.body)
            s.body.assign(command.body, command.body + command.bodyLength);
        if (command.extra)
            s.extra.assign(command.extra, command.extra + command.extraLength);
        sent.push_back(s);
        return DocumentSender::sendCommand(command, stamp);
    }
    std::vector<Sent> sent;
};

// Turns bytes into text such as "0a ff", so a failed comparison prints both bodies readably and
// the differing field can be found by its offset.
std::string hex(const std::vector<std::uint8_t> &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bodies are written out field by field, as the tools wrote them before their bodies had
// types, so these tests hold the recorded bytes.
using Body = test::Packet;

// The packet's group and code are given as 0 by the helpers below, so just the body is taken here;
// the tests compare group and code on their own.
std::vector<std::uint8_t> bytes(const Body &b) {
    return b.body;
}

// Paper coordinates travel in 16.16 fixed point: fx(10) is 655360.
constexpr std::int32_t fx(std::int32_t v) {
    return v * 65536;
}

class AreaToolsTest : public ::testing::Test {
protected:
    // Runs once for the suite. The application must exist before any widget is made, and the
    // handlers are registered per mode outside the fixture, so the matching tear-down resets those
    // modes for whatever suite runs next.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        AreaTools::installHandlers();
    }
    static void TearDownTestSuite() {
        for (std::int32_t m : {2, 3, 5, 7, 8, 9, 10})
            resetModeHandlers(m);
    }

    void SetUp() override {
        // View settings and tool configuration are shared by all views, so they are put back to
        // defaults here; several tests change them and do not restore them.
        CZarelView::settings() = ViewSettings{};
        AreaTools::config() = AreaToolConfig{};
        ModifierState::install(&keys);
        AreaTools::setHost(&colours);
        ASSERT_TRUE(modes.init({}));
        // The services must be in place before the view is built, and the mode manager has to be
        // initialised before them.
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&frame);
        view = std::make_unique<CZarelView>(&doc);
        // A frame would shift the viewport inside the view.
        view->setFrameShape(QFrame::NoFrame);
        view->resize(300, 240);
        view->show();
        ASSERT_TRUE(doc.newPaper({200, 160}));
        view->refreshLayout();
        // At scale 0x10000 one window pixel is one paper pixel. at() depends on this: it just adds
        // the paper's corner, so after a zoom its points no longer name paper pixels.
        ASSERT_EQ(view->renderer.scale, 0x10000);
        origin = view->renderer.paperPos;
        layer = static_cast<std::uint16_t>(doc.cmdMngr().activeLayer());
        mask = static_cast<std::uint16_t>(doc.cmdMngr().currentMask());
        sender = std::make_unique<RecordingSender>(doc);
        // The provider captures the fixture, so TearDown() clears it before the fixture goes away.
        // From here on the tools send through the recording sender.
        AreaTools::setSenderProvider([this](CZarelView &) { return sender.get(); });
        view->setMode(0);
    }
    void TearDown() override {
        AreaTools::setSenderProvider({});
        AreaTools::setHost(nullptr);
        ModifierState::install(nullptr);
        // The view goes first, while the services it was built with still exist; they are cleared
        // after it.
        view.reset();
        CZarelView::services() = {};
    }

    // The manager holds the pair of mode and sub-tool, the view just the mode, so both are set and
    // in this order. With a null view the manager has none to inform.
    void tool(std::int32_t mode, std::int32_t sub) {
        modes.setModeValue(nullptr, {mode, sub}, true, false);
        view->setMode(mode);
    }

    // A window point over paper pixel (x, y).
    QPoint at(std::int32_t x, std::int32_t y) const { return {origin.x + x, origin.y + y}; }

    // Builds the event the way Qt does: a move names no button and lists the held ones, and a
    // release no longer lists the released one. sendEvent() runs the handler before it returns, so
    // the result can be checked at once.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        // A move without an earlier press is a hover and carries no held button; pressed_ tells
        // the two apart.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove && !pressed_
                                          ? Qt::NoButton
                                          : Qt::MouseButtons(button);
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys.held);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        pressed_ = true;
        mouse(QEvent::MouseButtonPress, p, b);
    }
    void move(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseMove, p, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        pressed_ = false;
        mouse(QEvent::MouseButtonRelease, p, b);
    }
    // A stop halfway is sent as well, so the tool sees an outline that grows in steps, as in a
    // real drag.
    void drag(QPoint a, QPoint b) {
        press(a);
        move(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
        move(b);
        release(b);
    }
    void click(QPoint p) {
        press(p);
        release(p);
    }

    // The paper's composite at pixel (x, y) as 0x00RRGGBB.
    std::uint32_t shownAt(std::int32_t x, std::int32_t y) {
        // Rows are found through the offset table and a pixel takes 4 bytes. The first byte
        // becomes the low one of the result, and the fourth is left out.
        const XDib32 &composite = *doc.paper()->composite();
        const std::uint8_t *p = composite.bits + composite.rowOffsets[y] + 4 * x;
        return p[0] | (p[1] << 8) | (std::uint32_t{p[2]} << 16);
    }
    const RecordingSender::Sent &last() {
        // With nothing sent this gives an empty command, so a test fails on the comparison instead
        // of reading the end of an empty list.
        static const RecordingSender::Sent none{};
        return sender->sent.empty() ? none : sender->sent.back();
    }
    // Clears the record afterwards, so the selection made for preparation is not counted among the
    // commands of the drag under test.
    void selectAll() {
        ASSERT_TRUE(SelectionSenders(*sender).cmdSelection());
        sender->sent.clear();
    }

    Keys keys;
    Colours colours;
    ModeMngr modes;
    NoFrame frame;
    // The view and the sender are built on the document. They are declared after it and so
    // destroyed before it.
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<RecordingSender> sender;
    Point origin;
    std::uint16_t layer = 0, mask = 0;
    bool pressed_ = false;
};

// The 22 bytes are layer at 0, mask at 2, the way of combining at 4, the hard edge at 5 and four
// 32-bit coordinates from 6 on. For combining, 2 replaces, 3 adds, 4 subtracts and 5 intersects.
Body selectBox(std::uint16_t layer, std::uint16_t mask, std::uint8_t mode, std::uint8_t hard,
               Point a, Point b) {
    Body body(0, 0, 22);
    body.u16(0, layer).u16(2, mask).u8(4, mode).u8(5, hard);
    body.i32(6, a.x).i32(10, a.y).i32(14, b.x).i32(18, b.y);
    return body;
}

TEST_F(AreaToolsTest, SelectionDragsBecomeRectangleCommands) {
    // Shift has two meanings. Without a selection it squares the box to the longer side: 40 by 20
    // pixels from (10, 10) ends at (50, 50). With one it adds and leaves the box as drawn. Corners
    // are expected in order from top left, whichever way the drag went.
    struct Case {
        const char *name;
        bool withSelection;
        Qt::KeyboardModifiers held;
        QPoint from, to;
        std::uint8_t mode;
        Point first, second; // paper pixels
    } cases[] = {
        {"plain", false, Qt::NoModifier, {10, 10}, {50, 30}, 2, {10, 10}, {50, 30}},
        {"dragged up and left", false, Qt::NoModifier, {50, 30}, {10, 10}, 2, {10, 10}, {50, 30}},
        {"Shift squares without a selection",
         false,
         Qt::ShiftModifier,
         {10, 10},
         {50, 30},
         2,
         {10, 10},
         {50, 50}},
        {"Shift adds to a selection, unsquared",
         true,
         Qt::ShiftModifier,
         {10, 10},
         {50, 30},
         3,
         {10, 10},
         {50, 30}},
        {"Alt subtracts", true, Qt::AltModifier, {10, 10}, {50, 30}, 4, {10, 10}, {50, 30}},
        {"Shift and Alt intersect",
         true,
         Qt::ShiftModifier | Qt::AltModifier,
         {10, 10},
         {50, 30},
         5,
         {10, 10},
         {50, 30}},
        {"Alt alone replaces without a selection",
         false,
         Qt::AltModifier,
         {10, 10},
         {50, 30},
         2,
         {10, 10},
         {50, 30}},
    };
    tool(9, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves its own selection behind, and with it Shift or Alt would
        // combine instead of taking the path without a selection.
        if (doc.paperIF().hasSelection(nullptr))
            SelectionSenders(*sender).cmdDeselect(0);
        if (c.withSelection)
            selectAll();
        sender->sent.clear();
        keys.held = c.held;
        drag(at(c.from.x(), c.from.y()), at(c.to.x(), c.to.y()));
        keys.held = Qt::NoModifier;
        // The moves in between send nothing; the release sends the one command.
        ASSERT_EQ(sender->sent.size(), 1u);
        EXPECT_EQ(last().group, 10);
        EXPECT_EQ(last().code, 16);
        EXPECT_EQ(hex(last().body),
                  hex(bytes(selectBox(layer, mask, c.mode, 1, {fx(c.first.x), fx(c.first.y)},
                                      {fx(c.second.x), fx(c.second.y)}))));
    }
}

TEST_F(AreaToolsTest, ARectangleSelectionSelectsThosePixels) {
    tool(9, 0);
    drag(at(10, 10), at(50, 30));
    PaperIF &paper = doc.paperIF();
    EXPECT_NE(paper.selectionValueAt({10, 10}), 0u);
    // The far corner is exclusive: a drag to (50, 30) selects columns 10 to 49 and rows 10 to 29.
    EXPECT_NE(paper.selectionValueAt({49, 29}), 0u);
    EXPECT_EQ(paper.selectionValueAt({50, 30}), 0u);
    EXPECT_EQ(paper.selectionValueAt({9, 10}), 0u);
}

// The view shows the picture of a cursor number.
void expectCursor(const QCursor &shown, std::int32_t number) {
    const QCursor wanted = ToolCursors::cursorOf(number);
    EXPECT_EQ(shown.shape(), wanted.shape()) << number;
    // Standard shapes are settled by the shape alone. Two bitmap cursors share the same shape
    // value, so their hot spot and picture must be compared too.
    if (wanted.shape() == Qt::BitmapCursor) {
        EXPECT_EQ(shown.hotSpot(), wanted.hotSpot()) << number;
        EXPECT_EQ(shown.pixmap().toImage(), wanted.pixmap().toImage()) << number;
    }
}

TEST_F(AreaToolsTest, SelectionToolsShowHowAPressWouldCombine) {
    struct Case {
        const char *name;
        ToolPair tool;
        Qt::KeyboardModifiers held;
        QPoint point;
        std::int32_t cursor;
    };
    // A modifier wins over the place of the pointer: at (20, 20), inside the selection, no key
    // gives the move cursor 137, but Shift gives 135 and both keys 224. The wand has no move
    // cursor and shows 138 there.
    const Case cases[] = {
        {"inside the selection a press moves it", {9, 0}, {}, at(20, 20), 137},
        {"outside a new selection replaces", {9, 1}, {}, at(100, 100), 134},
        {"Shift adds", {9, 0}, Qt::ShiftModifier, at(20, 20), 135},
        {"Alt subtracts", {9, 2}, Qt::AltModifier, at(100, 100), 136},
        {"both intersect", {9, 0}, Qt::ShiftModifier | Qt::AltModifier, at(20, 20), 224},
        {"the wand replaces", {5, 1}, {}, at(20, 20), 138},
        {"the wand adds", {5, 1}, Qt::ShiftModifier, at(20, 20), 139},
        {"the wand subtracts", {5, 1}, Qt::AltModifier, at(20, 20), 140},
        {"the wand intersects", {5, 1}, Qt::ShiftModifier | Qt::AltModifier, at(20, 20), 225},
    };
    // Without a selection the tools keep their own cursors.
    tool(9, 0);
    // 0 means that these functions have no cursor of their own to offer.
    EXPECT_EQ(ToolCursors::selectCursor(*view, {at(20, 20).x(), at(20, 20).y()}), 0);
    tool(5, 1);
    EXPECT_EQ(ToolCursors::autoSelectCursor(*view), 0);
    tool(9, 0);
    // All cases below work on this one selection; they only hover, so none of them changes it.
    drag(at(10, 10), at(50, 30));
    ASSERT_TRUE(doc.paperIF().hasSelection(nullptr));
    // The frame tells the view that the paper has a selection (Alt then keeps the wand).
    struct SelectionHost : ViewInputHost {
        bool hasSelection(const CZarelDoc *) override { return true; }
    } host;
    // The host is a local object, so the pointer to it has to be taken back before the test ends.
    CZarelView::services().host = &host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tool(c.tool.mode, c.tool.sub);
        keys.held = c.held;
        move(c.point);
        expectCursor(view->viewport()->cursor(), c.cursor);
    }
    keys.held = Qt::NoModifier;
    // A flipped view shows the selection at the mirrored window point.
    tool(9, 0);
    view->setFlip(true);
    // Mirroring maps window column x to width - 1 - x. The plain point for (20, 20) then lies
    // outside the selection, which is why the second move expects the replacing cursor 134.
    move(QPoint(view->viewport()->width() - 1 - at(20, 20).x(), at(20, 20).y()));
    expectCursor(view->viewport()->cursor(), 137);
    move(at(20, 20));
    expectCursor(view->viewport()->cursor(), 134);
    view->setFlip(false);
    CZarelView::services().host = nullptr;
    // The bucket is no selection tool.
    tool(5, 0);
    EXPECT_EQ(ToolCursors::autoSelectCursor(*view), 0);
}

// The pointer rests over the paper: pressing and releasing a modifier, or choosing another
// tool, changes the cursor at once, with no mouse move in between.
TEST_F(AreaToolsTest, CursorsFollowKeysAndToolChangesWithoutAMove) {
    tool(9, 0);
    drag(at(10, 10), at(50, 30));
    ASSERT_TRUE(doc.paperIF().hasSelection(nullptr));
    struct SelectionHost : ViewInputHost {
        bool hasSelection(const CZarelDoc *) override { return true; }
    } host;
    CZarelView::services().host = &host;
    // Unlike tool(), this passes the view to the manager, which is the way a tool change reaches
    // the cursor in the steps below.
    modes.setModeValue(view.get(), {9, 0}, true, false);
    move(at(100, 100));
    // Without a mouse event the cursor is worked out from where the pointer really is, so the
    // pointer itself is moved too. The check after it stops the test if the platform did not put
    // it there.
    QCursor::setPos(view->viewport()->mapToGlobal(at(100, 100)));
    ASSERT_EQ(view->viewport()->mapFromGlobal(QCursor::pos()), at(100, 100));
    expectCursor(view->viewport()->cursor(), 134);

    struct Step {
        const char *name;
        QEvent::Type type; // a key event, or None for a tool change
        Qt::Key key;
        Qt::KeyboardModifiers heldAfter;
        ToolPair tool;
        std::int32_t cursor;
    };
    // Each step starts from the state the one before left. heldAfter is the state once the key has
    // moved: releasing Shift while Alt is down leaves Alt, hence the subtracting cursor 136.
    const Step steps[] = {
        {"Shift pressed adds", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {}, 135},
        {"Alt pressed too intersects",
         QEvent::KeyPress,
         Qt::Key_Alt,
         Qt::ShiftModifier | Qt::AltModifier,
         {},
         224},
        {"Shift released subtracts", QEvent::KeyRelease, Qt::Key_Shift, Qt::AltModifier, {}, 136},
        {"Alt released replaces", QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, {}, 134},
        {"the automatic selection chosen",
         QEvent::None,
         Qt::Key_unknown,
         Qt::NoModifier,
         {5, 1},
         138},
        {"Shift pressed adds with it", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {}, 139},
        {"the selection tool again, Shift held",
         QEvent::None,
         Qt::Key_unknown,
         Qt::ShiftModifier,
         {9, 0},
         135},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        keys.held = s.heldAfter;
        if (s.type == QEvent::None) {
            modes.setModeValue(view.get(), s.tool, true, false);
        } else {
            // Keys go to the view itself, while the mouse events of this fixture go to its
            // viewport.
            QKeyEvent e(s.type, s.key, s.heldAfter);
            QApplication::sendEvent(view.get(), &e);
        }
        expectCursor(view->viewport()->cursor(), s.cursor);
    }
    // A held button keeps the press's cursor: the keys do not rerun the hover step.
    keys.held = Qt::NoModifier;
    press(at(100, 100));
    keys.held = Qt::AltModifier;
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(view.get(), &alt);
    // The pointer still rests over the paper, so the refusal comes from the held button alone.
    EXPECT_FALSE(view->cursorAtPointer());
    keys.held = Qt::NoModifier;
    release(at(100, 100));
    CZarelView::services().host = nullptr;
}

TEST_F(AreaToolsTest, AClickOutsideTheSelectionDeselectsUnlessShiftIsHeld) {
    tool(9, 0);
    drag(at(10, 10), at(50, 30));
    // The drag's own command is dropped from the record so that the click is judged alone.
    sender->sent.clear();
    keys.held = Qt::ShiftModifier;
    click(at(100, 100));
    keys.held = Qt::NoModifier;
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_TRUE(doc.paperIF().hasSelection(nullptr));
    // The same click without Shift sends command 1, and the selection is gone.
    click(at(100, 100));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 1);
    EXPECT_FALSE(doc.paperIF().hasSelection(nullptr));
}

TEST_F(AreaToolsTest, EllipseSelectionSendsItsBoxAndRefusesTinyOnes) {
    tool(9, 2);
    drag(at(20, 20), at(60, 40));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 17);
    // Ellipses keep their antialiased edge by default: hard edge 0.
    EXPECT_EQ(hex(last().body),
              hex(bytes(selectBox(layer, mask, 2, 0, {fx(20), fx(20)}, {fx(60), fx(40)}))));
    sender->sent.clear();
    // One pixel each way is too small for an ellipse, so the drag ends without a command.
    drag(at(20, 20), at(21, 21));
    EXPECT_TRUE(sender->sent.empty());
}

TEST_F(AreaToolsTest, PolygonClosedByDoubleClickSendsItsVerticesOnce) {
    tool(9, 1);
    click(at(10, 10));
    move(at(40, 12));
    click(at(40, 12));
    click(at(40, 40));
    // A double click arrives as press, release, double click, release. The first press already
    // places the fourth corner, so the double click must close the polygon without adding that
    // corner again, or five would be sent.
    press(at(12, 38));
    release(at(12, 38));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at(12, 38),
                    view->viewport()->mapToGlobal(at(12, 38)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dbl);
    release(at(12, 38));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 18);
    Body body(0, 0, 10);
    // The body holds the number of corners, 4, at offset 6. The corners themselves travel in the
    // extra data, 8 bytes each, which makes 32.
    body.u16(0, layer).u16(2, mask).u8(4, 2).u8(5, 0).u32(6, 4);
    EXPECT_EQ(hex(last().body), hex(bytes(body)));
    std::vector<std::uint8_t> extra(32);
    const Point pts[4] = {{10, 10}, {40, 12}, {40, 40}, {12, 38}};
    for (int i = 0; i < 4; ++i) {
        putI32(extra.data() + 8 * i, fx(pts[i].x));
        putI32(extra.data() + 8 * i + 4, fx(pts[i].y));
    }
    EXPECT_EQ(hex(last().extra), hex(extra));
    EXPECT_FALSE(AreaOutline::of(*view).polygonOpen());
}

TEST_F(AreaToolsTest, EscapeCancelsAnOpenPolygonAndTheRightButtonTakesBackAVertex) {
    tool(9, 1);
    click(at(10, 10));
    click(at(40, 10));
    click(at(40, 40));
    AreaOutline &outline = AreaOutline::of(*view);
    ASSERT_EQ(outline.count, 3);
    // The right button takes the last corner away, 3 to 2, and wherever it is pressed it adds
    // none; the polygon stays open.
    press(at(30, 30), Qt::RightButton);
    release(at(30, 30), Qt::RightButton);
    EXPECT_EQ(outline.count, 2);
    EXPECT_TRUE(outline.polygonOpen());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &esc);
    EXPECT_FALSE(outline.polygonOpen());
    EXPECT_TRUE(sender->sent.empty());
}

TEST_F(AreaToolsTest, APolygonKeepsItsPaperPlaceAcrossAZoom) {
    tool(8, 1);
    click(at(10, 10));
    click(at(40, 10));
    click(at(40, 30));
    AreaOutline &outline = AreaOutline::of(*view);
    // The outline's points are window points. Had they not been moved along with the zoom, the
    // same point would lie over another paper pixel afterwards. Whole pixels are compared, because
    // the fraction can change by rounding.
    const Point before = outline.windowToPaper(outline.points[1]);
    ASSERT_TRUE(view->stepZoom(1, nullptr));
    const Point after = outline.windowToPaper(outline.points[1]);
    EXPECT_EQ(before.x >> 16, after.x >> 16);
    EXPECT_EQ(before.y >> 16, after.y >> 16);
    EXPECT_NE(view->renderer.scale, 0x10000);
}

// The 38 bytes hold layer at 0, mask at 2, flags at 4, colour at 6, opacity at 14 and the corners
// from 22 on; the bytes between are left as the packet starts out.
Body fillBox(std::uint16_t layer, std::uint16_t mask, std::uint16_t flags, std::uint32_t colour,
             std::int32_t opacity, Point a, Point b) {
    Body body(0, 0, 38);
    body.u16(0, layer).u16(2, mask).u16(4, flags).u32(6, colour).i32(14, opacity);
    body.i32(22, a.x).i32(26, a.y).i32(30, b.x).i32(34, b.y);
    return body;
}

TEST_F(AreaToolsTest, FillAndEraseDragsBecomeFillCommands) {
    // In the flags 4 is the hard edge and 32 erases, so a rectangle erase has 4 + 32 = 36 and an
    // ellipse erase 32. Filling and erasing share the command code, which tells the shape. Shift
    // turns the 40 by 20 drag into a square of 40.
    struct Case {
        const char *name;
        std::int32_t sub;
        Qt::KeyboardModifiers held;
        std::uint8_t code;
        std::uint16_t flags;
        Point second;
    } cases[] = {
        {"rectangle fill, hard edge", 0, Qt::NoModifier, 0, 4, {60, 40}},
        {"rectangle erase", 4, Qt::NoModifier, 0, 36, {60, 40}},
        {"ellipse fill, antialiased", 2, Qt::NoModifier, 1, 0, {60, 40}},
        {"ellipse erase", 6, Qt::NoModifier, 1, 32, {60, 40}},
        {"constrained square", 0, Qt::ShiftModifier, 0, 4, {60, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tool(8, c.sub);
        sender->sent.clear();
        keys.held = c.held;
        drag(at(20, 20), at(60, 40));
        keys.held = Qt::NoModifier;
        ASSERT_EQ(sender->sent.size(), 1u);
        EXPECT_EQ(last().group, 16);
        EXPECT_EQ(last().code, c.code);
        // The current colour is in the body even when erasing, and 1000 stands for full opacity.
        EXPECT_EQ(hex(last().body),
                  hex(bytes(fillBox(layer, mask, c.flags, sender->currentColor(), 1000,
                                    {fx(20), fx(20)}, {fx(c.second.x), fx(c.second.y)}))));
    }
}

// Zoomed out to 5 %, a drag far past the window reaches beyond what a paper coordinate holds in
// 16.16 (32768 pixels): the outline stops there, its corners still in order.
TEST_F(AreaToolsTest, ABoxOutlineDraggedFarPastAZoomedOutPaperStopsAtTheLimit) {
    ASSERT_TRUE(view->setZoomLevel(0));
    // The selection box, the fill box and the erase box.
    for (const auto &[mode, sub] : {std::pair{9, 0}, std::pair{8, 0}, std::pair{8, 4}}) {
        SCOPED_TRACE(testing::Message() << "tool " << mode << "/" << sub);
        tool(mode, sub);
        // At 5 % one window pixel covers 20 paper pixels, so 2000 across is about 40000, past the
        // limit. at() still uses the corner measured at full size and gives just some starting
        // point here.
        press(at(0, 0));
        move(QPoint(2000, 1800));
        const AreaOutline &outline = AreaOutline::of(*view);
        ASSERT_EQ(outline.count, 4);
        // Points 0 and 2 are opposite corners. A coordinate that ran over would turn negative and
        // land before the first corner.
        EXPECT_LT(outline.points[0].x, outline.points[2].x);
        EXPECT_LT(outline.points[0].y, outline.points[2].y);
        // Ends the drag, so the next tool starts with a fresh outline.
        release(QPoint(2000, 1800));
    }
}

TEST_F(AreaToolsTest, AFreeFillThatStaysInOnePixelSendsNothing) {
    tool(8, 3);
    press(at(20, 20));
    move(at(20, 20));
    release(at(20, 20));
    EXPECT_TRUE(sender->sent.empty());
    press(at(20, 20));
    move(at(40, 20));
    move(at(40, 40));
    release(at(20, 40));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 2);
    // The number of corners is at offset 22: the press, the two moves and the release, which adds
    // its own point.
    EXPECT_EQ(getU32(last().body.data() + 22), 4u);
}

TEST_F(AreaToolsTest, BucketAndAutomaticSelectionSendTheirPointAndSettings) {
    tool(5, 0);
    click(at(30, 20));
    ASSERT_EQ(sender->sent.size(), 1u);
    // The clicked point is at 30 and 34 in 16.16, and the colour and opacity fields are at the
    // same places as in the box fills.
    Body bucket(0, 0, 42);
    bucket.u16(0, layer).u16(2, mask).u32(6, sender->currentColor()).u32(14, 1000);
    bucket.u16(22, 0).u16(24, 10).u8(26, 0).u16(28, 0xFFFF).i32(30, fx(30)).i32(34, fx(20));
    EXPECT_EQ(last().group, 16);
    EXPECT_EQ(last().code, 4);
    EXPECT_EQ(hex(last().body), hex(bytes(bucket)));

    // Set before the click, because the command is made up from the configuration at that time.
    AreaTools::config().wandConnect = false;
    tool(5, 1);
    sender->sent.clear();
    click(at(30, 20));
    ASSERT_EQ(sender->sent.size(), 1u);
    // The automatic selection has the way of combining at 4, where 2 replaces, and no colour or
    // opacity, so its point comes earlier, at 14 and 18.
    Body wand(0, 0, 26);
    wand.u16(0, layer)
        .u16(2, mask)
        .u8(4, 2)
        .u16(6, 0)
        .u16(8, 10)
        .u8(10, 0)
        .u16(12, 0xFFFF)
        .i32(14, fx(30))
        .i32(18, fx(20));
    EXPECT_EQ(last().group, 10);
    EXPECT_EQ(last().code, 21);
    EXPECT_EQ(hex(last().body), hex(bytes(wand)));

    // Outside the paper nothing is sent.
    sender->sent.clear();
    tool(5, 0);
    click(at(200, 20));
    EXPECT_TRUE(sender->sent.empty());
    // The paper is 200 pixels wide, so 199 is its last column and 200 is already outside.
    click(at(199, 20));
    EXPECT_EQ(sender->sent.size(), 1u);
}

TEST_F(AreaToolsTest, TheBucketInsideASelectionOverAFlatAreaStaysInside) {
    tool(9, 0);
    drag(at(10, 10), at(50, 30));
    CmdMngr &m = doc.cmdMngr();
    const std::int32_t layer = m.activeLayer();
    // Read before the click, so the test needs no fixed paper colour: it compares each place with
    // what it was.
    std::uint32_t inside0 = 0, outside0 = 0;
    ASSERT_TRUE(m.layerPixel(layer, {20, 20}, inside0));
    ASSERT_TRUE(m.layerPixel(layer, {80, 80}, outside0));
    colours.fg = 0xFF0000;
    tool(5, 0);
    click(at(20, 20));
    std::uint32_t inside = 0, outside = 0, edge = 0;
    ASSERT_TRUE(m.layerPixel(layer, {20, 20}, inside));
    ASSERT_TRUE(m.layerPixel(layer, {80, 80}, outside));
    // Column 50 is the first one right of the selection. The layer is flat, so untouched it must
    // equal the other outside pixel; a fill that ran one pixel too far would show here.
    ASSERT_TRUE(m.layerPixel(layer, {50, 20}, edge));
    EXPECT_NE(inside, inside0);
    EXPECT_EQ(outside, outside0);
    EXPECT_EQ(edge, outside0);
}

TEST_F(AreaToolsTest, ZoomToolClicksStepTheZoomEachWay) {
    tool(2, 0);
    click(at(50, 50));
    EXPECT_GT(view->renderer.scale, 0x10000);
    // The right button reverses the sub-tool's direction and lands exactly on the scale before the
    // left click.
    press(at(50, 50), Qt::RightButton);
    release(at(50, 50), Qt::RightButton);
    EXPECT_EQ(view->renderer.scale, 0x10000);
    tool(2, 1);
    click(at(50, 50));
    EXPECT_LT(view->renderer.scale, 0x10000);
}

// A free zoom drag redraws the paper rough while it lasts; the release brings the smooth
// display back.
TEST_F(AreaToolsTest, AFreeZoomDragShowsTheRoughDisplayUntilTheRelease) {
    view->setAntialias(true, 0);
    ASSERT_TRUE(view->renderer.antialias);
    tool(2, 0);
    press(at(150, 100));
    move(at(190, 130));
    EXPECT_GT(view->renderer.scale, 0x10000);
    // The display is checked while the button is still down, since the release switches it back.
    EXPECT_FALSE(view->renderer.antialias);
    release(at(190, 130));
    EXPECT_TRUE(view->renderer.antialias);
    // -1 means that no display quality is kept for later, so the next drag starts clean.
    EXPECT_EQ(view->savedQuality, -1);
}

TEST_F(AreaToolsTest, ZoomAreaBoxSmallerThanTheMinimumDoesNotZoom) {
    AreaTools::config().toolLBtnDragZoom = false; // the left button draws the area box
    tool(2, 0);
    // 19 pixels each way is too small. The second box is just 5 high but 30 wide and does zoom, so
    // one long enough side will do.
    drag(at(10, 10), at(29, 29));
    EXPECT_EQ(view->renderer.scale, 0x10000);
    drag(at(10, 10), at(40, 15));
    EXPECT_GT(view->renderer.scale, 0x10000);
}

TEST_F(AreaToolsTest, EyedropperPicksTheCompositeIntoTheSlots) {
    ASSERT_NE(doc.paper(), nullptr);
    const std::uint32_t under = shownAt(10, 10);
    // Flipping the lowest bit of each channel gives a colour that surely differs from the paper,
    // whatever the paper shows, so the pick has something to change.
    colours.fg = under ^ 0x010101;
    tool(3, 0);
    click(at(10, 10));
    EXPECT_EQ(colours.fg, under);
    EXPECT_EQ(colours.changes, 1);
    // The same colour again changes nothing.
    click(at(10, 10));
    EXPECT_EQ(colours.changes, 1);
    // The right button picks into the background; outside the paper nothing is picked.
    colours.bg = 0x123456;
    press(at(10, 10), Qt::RightButton);
    release(at(10, 10), Qt::RightButton);
    EXPECT_EQ(colours.bg, under);
    press(at(-5, 10), Qt::RightButton);
    release(at(-5, 10), Qt::RightButton);
    // One change for the foreground and one for the background; the press left of the paper added
    // none.
    EXPECT_EQ(colours.changes, 2);
}

TEST_F(AreaToolsTest, TheBucketsRightButtonPicksIntoTheForegroundAsTheLeftWould) {
    ASSERT_NE(doc.paper(), nullptr);
    const std::uint32_t under = shownAt(10, 10);
    colours.fg = under ^ 0x010101;
    // Both slots start with colours unlike the paper and unlike each other, so the test can tell
    // which one was written. With the eyedropper tool itself the right button writes the
    // background.
    colours.bg = under ^ 0x020202;
    AreaTools::config().toolRBtnSpuit = true;
    tool(5, 0);
    press(at(10, 10), Qt::RightButton);
    release(at(10, 10), Qt::RightButton);
    EXPECT_EQ(colours.fg, under);
    EXPECT_EQ(colours.bg, under ^ 0x020202);
    // The right click picks a colour and must not fill as well.
    EXPECT_TRUE(sender->sent.empty());
}

TEST_F(AreaToolsTest, TheRubberBandIsDrawnDottedOverThePaper) {
    tool(9, 0);
    press(at(10, 10));
    move(at(30, 20));
    move(at(50, 30));
    // The box is drawn only while the drag lasts, so the picture is taken before the release.
    const QImage shown = view->viewport()->grab().toImage();
    release(at(50, 30));
    // The top edge alternates black and white dots along the box.
    const QPoint p = at(20, 10);
    // Which of the two neighbours is black is left open: they must differ, and each must be pure
    // black or pure white.
    const QRgb a = shown.pixel(p), b = shown.pixel(p + QPoint(1, 0));
    EXPECT_NE(a, b);
    EXPECT_TRUE(qGray(a) == 0 || qGray(a) == 255);
    EXPECT_TRUE(qGray(b) == 0 || qGray(b) == 255);
}

} // namespace
} // namespace morvane
