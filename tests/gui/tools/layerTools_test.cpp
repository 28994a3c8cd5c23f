// The tools of mode 6 on a real canvas view: layer and selection moves by drag and by keys, the
// split of a selected part, the transform frame, the rect tracker's crop and extension and the
// gradient, each compared with the command the document receives and the paper it leaves.
#include "core/base/blockImgCore.h"
#include "core/base/byteFields.h"
#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/modes/modifierState.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCursors.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

struct Keys : ModifierState {
    Qt::KeyboardModifiers held = Qt::NoModifier;
    Qt::KeyboardModifiers modifiers() const override { return held; }
    bool spaceDown() const override { return false; }
};

class RecordingSender : public DocumentSender {
public:
    using DocumentSender::DocumentSender;
    struct Sent {
        std::uint8_t group, code;
        std::vector<std::uint8_t> body;
    };
    bool sendCommand(const CmdParam &command, Stamp stamp) override {
        Sent s{command.group, command.code, {}};
        if (command.body)
            s.body.assign(command.body, command.body + command.bodyLength);
        sent.push_back(s);
        return DocumentSender::sendCommand(command, stamp);
    }
    void warn(const std::string &text) override { warnings.push_back(text); }
    void beep() override { ++beeps; }
    std::vector<Sent> sent;
    std::vector<std::string> warnings;
    int beeps = 0;
};

class LayerToolsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        AreaTools::installHandlers();
    }
    static void TearDownTestSuite() {
        for (std::int32_t m : {2, 3, 5, 6, 7, 8, 9, 10})
            resetModeHandlers(m);
    }

    void SetUp() override {
        CZarelView::settings() = ViewSettings{};
        AreaTools::config() = AreaToolConfig{};
        ModifierState::install(&keys);
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        LayerTools::install();
        modes.setHost(&frame);
        view = std::make_unique<CZarelView>(&doc);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(300, 240);
        view->show();
        ASSERT_TRUE(doc.newPaper({200, 160}));
        view->refreshLayout();
        ASSERT_EQ(view->renderer.scale, 0x10000);
        origin = view->renderer.paperPos;
        sender = std::make_unique<RecordingSender>(doc);
        AreaTools::setSenderProvider([this](CZarelView &) { return sender.get(); });
        // A red 40 x 30 block at (20, 20) on a transparent layer.
        ASSERT_TRUE(LayerSenders(*sender).cmdSetLayerAlphaAll(active(), 0));
        selectBox(20, 20, 40, 30);
        ASSERT_TRUE(SelectionSenders(*sender).cmdFill(active(), mask(), 0xFFFF0000, 1000, 0));
        SelectionSenders(*sender).cmdDeselect(mask());
        sender->sent.clear();
        view->setMode(0);
    }
    void TearDown() override {
        AreaTools::setSenderProvider({});
        ModifierState::install(nullptr);
        view.reset();
        CZarelView::services() = {};
    }

    std::int32_t active() { return doc.cmdMngr().activeLayer(); }
    std::int32_t mask() { return doc.cmdMngr().currentMask(); }

    void selectBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        tool(9, 0);
        drag(at(x, y), at(x + w, y + h));
    }

    void tool(std::int32_t mode, std::int32_t sub) {
        modes.setModeValue(nullptr, {mode, sub}, true, false);
        view->setMode(mode);
    }

    QPoint at(std::int32_t x, std::int32_t y) const { return {origin.x + x, origin.y + y}; }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove && !pressed_
                                          ? Qt::NoButton
                                          : Qt::MouseButtons(button);
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys.held);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void drag(QPoint a, QPoint b) {
        pressed_ = true;
        mouse(QEvent::MouseButtonPress, a);
        mouse(QEvent::MouseMove, QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
        mouse(QEvent::MouseMove, b);
        pressed_ = false;
        mouse(QEvent::MouseButtonRelease, b);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        keys.held = m;
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(view.get(), &e);
        keys.held = Qt::NoModifier;
    }

    // The paper's composite as bytes.
    std::vector<std::uint8_t> composite() {
        XDib32 *image = doc.paper()->composite();
        const std::uint8_t *p = image->getPixelPtr(0, 0);
        return {p, p + static_cast<std::size_t>(image->stride) * image->height};
    }
    // The composite's pixel as 0x00RRGGBB.
    std::uint32_t shown(std::int32_t x, std::int32_t y) {
        const std::uint8_t *p = doc.paper()->composite()->getPixelPtr(x, y);
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    std::uint32_t layerPixel(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        doc.paperIF().layerPixel(active(), {x, y}, v);
        return v;
    }
    const RecordingSender::Sent &last() {
        static const RecordingSender::Sent none{};
        return sender->sent.empty() ? none : sender->sent.back();
    }
    Point offsetOf(const RecordingSender::Sent &s) {
        return {static_cast<std::int32_t>(getU32(s.body.data() + 4)),
                static_cast<std::int32_t>(getU32(s.body.data() + 8))};
    }

    Keys keys;
    ModeMngr modes;
    NoFrame frame;
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<RecordingSender> sender;
    Point origin;
    bool pressed_ = false;
};

TEST_F(LayerToolsTest, ALayerDragBecomesOneMoveWhichUndoRestores) {
    const std::vector<std::uint8_t> before = composite();
    tool(6, 2);
    drag(at(30, 30), at(55, 40));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 8);
    EXPECT_EQ(last().code, 4);
    EXPECT_EQ(offsetOf(last()), (Point{25, 10}));
    EXPECT_EQ(layerPixel(45, 30) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(layerPixel(20, 20) >> 24, 0u);
    // No preview is left behind.
    EXPECT_EQ(doc.preview.moveOn, 0);
    ASSERT_TRUE(doc.doUndo(true));
    EXPECT_EQ(composite(), before);
    ASSERT_TRUE(doc.doUndo(false));
    EXPECT_EQ(layerPixel(45, 30) & 0xFFFFFF, 0xFF0000u);
}

// The information window follows a layer drag: the pointer's paper position and the drag from
// the press.
TEST_F(LayerToolsTest, TheInformationWindowFollowsALayerDrag) {
    struct InfoHost : ViewInputHost {
        bool infoVisible() override { return true; }
        void showCursorPosition(Point, Point paper) override {
            cursor = {paper.x >> 16, paper.y >> 16};
        }
        bool showDrag(Point origin, Point extent) override {
            drag = {origin.x, origin.y, extent.x, extent.y};
            return true;
        }
        Point cursor{-1, -1};
        Box drag{};
    } host;
    CZarelView::services().host = &host;
    tool(6, 2);
    pressed_ = true;
    mouse(QEvent::MouseButtonPress, at(30, 30));
    mouse(QEvent::MouseMove, at(50, 40));
    mouse(QEvent::MouseMove, at(90, 70));
    EXPECT_EQ(host.cursor, (Point{90, 70}));
    EXPECT_EQ(host.drag, (Box{30, 30, 60, 40}));
    pressed_ = false;
    mouse(QEvent::MouseButtonRelease, at(90, 70));
    CZarelView::services().host = nullptr;
}

// A key move of the selected-layer tool; a press on another layer's picture commits the
// gathered offset and drags that layer, while a press on the moving layer adds to the offset.
TEST_F(LayerToolsTest, APressOnAnotherLayerDuringAKeyMoveCommitsAndPicksIt) {
    ASSERT_TRUE(doc.runCommand(32783));
    const std::int32_t above = active();
    selectBox(120, 80, 20, 20);
    ASSERT_TRUE(SelectionSenders(*sender).cmdFill(above, mask(), 0xFF0000FF, 1000, 0));
    SelectionSenders(*sender).cmdDeselect(mask());
    LayerSenders(*sender).setActiveLayer(0);
    sender->sent.clear();
    AreaTools::config().moveAutoSel = true;
    tool(6, 4);
    keys.held = Qt::ControlModifier;
    drag(at(30, 30), at(30, 30));
    keys.held = Qt::NoModifier;
    key(Qt::Key_Right);
    drag(at(31, 30), at(33, 30));
    EXPECT_TRUE(sender->sent.empty()) << "the press on the moving layer goes on with the keys";
    EXPECT_EQ(doc.preview.moveDx, 3);
    drag(at(125, 85), at(135, 95));
    ASSERT_EQ(sender->sent.size(), 2u);
    EXPECT_EQ(sender->sent[0].code, 4);
    EXPECT_EQ(offsetOf(sender->sent[0]), (Point{3, 0}));
    EXPECT_EQ(getU32(sender->sent[0].body.data()) & 0xFFFF, 0u);
    EXPECT_EQ(active(), above);
    EXPECT_EQ(last().code, 4);
    EXPECT_EQ(getU32(last().body.data()) & 0xFFFF, static_cast<std::uint32_t>(above));
    EXPECT_EQ(offsetOf(last()), (Point{10, 10}));
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 4}));
}

TEST_F(LayerToolsTest, ADragOnAZoomedViewMovesByPaperPixels) {
    ASSERT_TRUE(view->setZoomLevel(kZoomLevel100 + 1 == kZoomLevelCount ? kZoomLevel100
                                                                        : kZoomLevel100 + 1));
    const std::int32_t scale = view->renderer.scale;
    ASSERT_GT(scale, 0x10000);
    tool(6, 2);
    const Point a = view->renderer.paperToWindowInt({30, 30}, true, true);
    const Point b = view->renderer.paperToWindowInt({50, 40}, true, true);
    drag(QPoint(a.x, a.y), QPoint(b.x, b.y));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(offsetOf(last()), (Point{20, 10}));
}

// At 5 % a drag across the screen (or past it) asks for a move farther than one layer can
// reach beside the paper: the layer goes as far as it can, and the move is made, not refused.
TEST_F(LayerToolsTest, ADragFarPastThePaperMovesTheLayerAsFarAsALayerReaches) {
    ASSERT_TRUE(view->setZoomLevel(0));
    tool(6, 2);
    const Point a = view->renderer.paperToWindowInt({30, 30}, true, true);
    drag(QPoint(a.x, a.y), QPoint(a.x + 3000, a.y));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 4);
    const Point offset = offsetOf(last());
    EXPECT_EQ(offset.x, kBlockImageMaxSide - 60) << "the block's right edge at the limit";
    const VisibleBounds moved = doc.cmdMngr().visibleBounds(active());
    EXPECT_EQ(moved.rect, (Box{20 + offset.x, 20, 40, 30})) << "the move was made";
}

TEST_F(LayerToolsTest, ClicksWithoutMovementAndHiddenLayersSendNothing) {
    tool(6, 2);
    drag(at(30, 30), at(30, 30));
    EXPECT_TRUE(sender->sent.empty());
    LayerInfo info;
    resetLayerInfo(info, 0);
    ASSERT_TRUE(doc.cmdMngr().layerInfo(active(), info));
    info.attrs.visible = 0;
    ASSERT_TRUE(LayerSenders(*sender).cmdSetLayerAttr(active(), info));
    sender->sent.clear();
    drag(at(30, 30), at(60, 60));
    EXPECT_TRUE(sender->sent.empty());
    ASSERT_EQ(sender->warnings.size(), 1u);
    EXPECT_EQ(sender->warnings[0], "非表示レイヤは移動できません！\n");
}

TEST_F(LayerToolsTest, ArrowKeysMoveTheLayerAndEnterCommitsOnce) {
    tool(6, 2);
    // The arrow that enters the key move takes one pixel, also with Shift.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_EQ(doc.preview.moveOn, 1);
    EXPECT_EQ(doc.preview.moveDx, 2);
    EXPECT_EQ(doc.preview.moveDy, 10);
    // A drag in the key mode adds to the gathered offset.
    drag(at(100, 100), at(103, 100));
    EXPECT_TRUE(sender->sent.empty());
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().code, 4);
    EXPECT_EQ(offsetOf(last()), (Point{5, 10}));
    // Escape after arrows sends nothing and removes the preview.
    key(Qt::Key_Left);
    key(Qt::Key_Escape);
    EXPECT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(doc.preview.moveOn, 0);
}

TEST_F(LayerToolsTest, TheSelectionMovesAndAPressInsideItSplitsThePart) {
    selectBox(20, 20, 20, 10);
    sender->sent.clear();
    tool(6, 3);
    drag(at(25, 25), at(35, 45));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 10);
    EXPECT_EQ(last().code, 7);
    EXPECT_NE(doc.paperIF().selectionValueAt({30, 40}), 0u);
    EXPECT_EQ(doc.paperIF().selectionValueAt({20, 20}), 0u);

    // The selected part (now 30..50 x 40..50, half of it red) is cut and moved.
    sender->sent.clear();
    tool(6, 4);
    drag(at(32, 42), at(132, 82));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 8);
    EXPECT_EQ(last().code, 20);
    EXPECT_EQ(offsetOf(last()), (Point{100, 40}));
    EXPECT_EQ(layerPixel(135, 85) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(layerPixel(35, 45) >> 24, 0u);
    EXPECT_EQ(layerPixel(25, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(doc.editTarget.kind, EditTarget::kNone);
}

// In a selection tool the arrow keys gather a move of the selection's outline under the key
// selection move, hooked over the tool: Enter sends it as one command and gives the tool
// back, Escape drops it with nothing sent. The first arrow takes one pixel, later ones ten
// with Shift, and a drag meanwhile adds to it.
TEST_F(LayerToolsTest, ArrowKeysInASelectionToolGatherOneSelectionMove) {
    selectBox(20, 20, 20, 10);
    sender->sent.clear();
    ASSERT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(sender->sent.empty()) << "nothing is sent before Enter";
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 6}));
    drag(at(100, 100), at(102, 100));
    EXPECT_TRUE(sender->sent.empty()) << "a drag adds to the keys' move";
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 6})) << "the release keeps the key move";
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 10);
    EXPECT_EQ(last().code, 7);
    EXPECT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    EXPECT_NE(doc.paperIF().selectionValueAt({25, 30}), 0u) << "moved by (5, 10)";
    EXPECT_EQ(doc.paperIF().selectionValueAt({24, 29}), 0u);
    ASSERT_TRUE(doc.doUndo(true));
    EXPECT_NE(doc.paperIF().selectionValueAt({20, 20}), 0u) << "one undo takes the whole move";

    key(Qt::Key_Left);
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    EXPECT_EQ(sender->sent.size(), 1u) << "Escape sends nothing";
    EXPECT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    EXPECT_NE(doc.paperIF().selectionValueAt({20, 20}), 0u);

    // Another tool chosen during a key move takes its place; the move is dropped.
    key(Qt::Key_Left);
    modes.setModeValue(view.get(), {2, 0}, true, false);
    EXPECT_EQ(modes.currentTool(), (ToolPair{2, 0}));
    EXPECT_EQ(view->inputFlags & CZarelView::kHooked, 0u);
    EXPECT_EQ(sender->sent.size(), 1u);
}

// The frame's answer to where a press moves the selection.
struct SelectionMoveHost : ViewInputHost {
    bool pressMovesSelection(CZarelView &view, Point point) override {
        return LayerTools::pressMovesSelection(view, point);
    }
};

// A plain press inside the selection moves it; with Shift, Alt or both held the drag outlines
// a rectangle that adds to, subtracts from or intersects it, wherever it starts.
TEST_F(LayerToolsTest, APressInsideTheSelectionMovesItUnlessAModifierCombines) {
    struct Case {
        const char *name;
        Qt::KeyboardModifiers keys;
        std::uint8_t code;    // 7 the selection moved, 16 a rectangle selected
        std::uint8_t combine; // of a rectangle: 3 add, 4 subtract, 5 intersect
        Point inside, outside;
    };
    const Case cases[] = {
        {"plain", Qt::NoModifier, 7, 0, {42, 32}, {22, 22}},
        {"Shift", Qt::ShiftModifier, 16, 3, {42, 32}, {50, 40}},
        {"Alt", Qt::AltModifier, 16, 4, {22, 22}, {30, 27}},
        {"Shift+Alt", Qt::ShiftModifier | Qt::AltModifier, 16, 5, {30, 27}, {22, 22}},
    };
    SelectionMoveHost host;
    CZarelView::services().host = &host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionSenders(*sender).cmdDeselect(mask());
        selectBox(20, 20, 20, 10);
        sender->sent.clear();
        // The view asks where the pointer is when the button goes down.
        QCursor::setPos(view->viewport()->mapToGlobal(at(25, 25)));
        keys.held = c.keys;
        drag(at(25, 25), at(45, 35));
        keys.held = Qt::NoModifier;
        ASSERT_EQ(sender->sent.size(), 1u);
        EXPECT_EQ(last().group, 10);
        EXPECT_EQ(last().code, c.code);
        if (c.code == 16)
            EXPECT_EQ(last().body[4], c.combine);
        EXPECT_NE(doc.paperIF().selectionValueAt(c.inside), 0u);
        EXPECT_EQ(doc.paperIF().selectionValueAt(c.outside), 0u);
        // The selection tool stays, or is back after the move.
        EXPECT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    }
    CZarelView::services().host = nullptr;
}

void expectCursor(const QCursor &shown, std::int32_t number) {
    const QCursor wanted = ToolCursors::cursorOf(number);
    EXPECT_EQ(shown.shape(), wanted.shape()) << number;
    EXPECT_EQ(shown.hotSpot(), wanted.hotSpot()) << number;
    EXPECT_EQ(shown.pixmap().toImage(), wanted.pixmap().toImage()) << number;
}

// Over the paper the selected-layer move shows whether a press moves the layer or splits off
// the selected part, and with Alt that it copies; a flipped view asks at the mirrored point.
TEST_F(LayerToolsTest, TheSelectedLayerMoveCursorShowsASplitAndACopy) {
    struct Case {
        const char *name;
        bool selection, flipped;
        Qt::KeyboardModifiers held;
        QPoint point;
        std::int32_t cursor;
    };
    const Case cases[] = {
        {"no selection", false, false, Qt::NoModifier, at(25, 25), 246},
        {"outside the selection", true, false, Qt::NoModifier, at(100, 100), 246},
        {"inside the selection", true, false, Qt::NoModifier, at(25, 25), 247},
        {"Alt outside", true, false, Qt::AltModifier, at(100, 100), 248},
        {"Alt inside", true, false, Qt::AltModifier, at(25, 25), 249},
        {"flipped, inside", true, true, Qt::NoModifier, at(25, 25), 247},
        {"flipped, outside", true, true, Qt::NoModifier, at(100, 100), 246},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionSenders(*sender).cmdDeselect(mask());
        if (c.selection)
            selectBox(20, 20, 20, 10);
        tool(6, 4);
        view->setFlip(c.flipped);
        keys.held = c.held;
        // A flipped view shows the paper point at the mirrored window point.
        const QPoint shownAt =
            c.flipped ? QPoint(view->viewport()->width() - 1 - c.point.x(), c.point.y()) : c.point;
        mouse(QEvent::MouseMove, shownAt);
        expectCursor(view->viewport()->cursor(), c.cursor);
        keys.held = Qt::NoModifier;
        view->setFlip(false);
    }
    // Alt pressed and released while the pointer rests inside the selection.
    QCursor::setPos(view->viewport()->mapToGlobal(at(25, 25)));
    ASSERT_EQ(view->viewport()->mapFromGlobal(QCursor::pos()), at(25, 25));
    keys.held = Qt::AltModifier;
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(view.get(), &alt);
    expectCursor(view->viewport()->cursor(), 249);
    keys.held = Qt::NoModifier;
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &up);
    expectCursor(view->viewport()->cursor(), 247);
    // The simple layer move keeps its tool's cursor.
    tool(6, 2);
    mouse(QEvent::MouseMove, at(26, 26));
    EXPECT_EQ(ToolCursors::moveCursor(*view, {at(26, 26).x(), at(26, 26).y()}), 0);
}

// Over the transform frame (the block's 40 x 30 at (20, 20)) the pointer shows what a press
// would do: the program's own pictures inside and in the outer zones, the sizing shapes on the
// handles; Ctrl makes a corner free and, outside the frame, an edge too.
TEST_F(LayerToolsTest, TheTransformFrameShowsTheCursorOfEachZone) {
    struct Case {
        const char *name;
        Qt::KeyboardModifiers held;
        QPoint point;
        std::int32_t cursor; // 0: the shape below
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {"inside", Qt::NoModifier, at(40, 35), 149, Qt::BitmapCursor},
        {"top-left handle", Qt::NoModifier, at(20, 20), 0, Qt::SizeFDiagCursor},
        {"top handle", Qt::NoModifier, at(40, 20), 0, Qt::SizeVerCursor},
        {"outside top-left", Qt::NoModifier, at(10, 13), 212, Qt::BitmapCursor},
        {"outside top-right", Qt::NoModifier, at(70, 13), 213, Qt::BitmapCursor},
        {"outside bottom-left", Qt::NoModifier, at(10, 57), 214, Qt::BitmapCursor},
        {"outside bottom-right", Qt::NoModifier, at(70, 57), 215, Qt::BitmapCursor},
        {"outside top", Qt::NoModifier, at(40, 8), 262, Qt::BitmapCursor},
        {"outside bottom", Qt::NoModifier, at(40, 62), 263, Qt::BitmapCursor},
        {"outside left", Qt::NoModifier, at(8, 35), 264, Qt::BitmapCursor},
        {"outside right", Qt::NoModifier, at(72, 35), 265, Qt::BitmapCursor},
        {"Ctrl on the top-left handle", Qt::ControlModifier, at(20, 20), 258, Qt::BitmapCursor},
        {"Ctrl outside bottom-right", Qt::ControlModifier, at(70, 57), 261, Qt::BitmapCursor},
        {"Ctrl outside top", Qt::ControlModifier, at(40, 8), 289, Qt::BitmapCursor},
        {"Ctrl outside left", Qt::ControlModifier, at(8, 35), 291, Qt::BitmapCursor},
        {"far away", Qt::NoModifier, at(150, 120), 0, Qt::ArrowCursor},
    };
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keys.held = c.held;
        mouse(QEvent::MouseMove, c.point);
        if (c.cursor != 0) {
            expectCursor(view->viewport()->cursor(), c.cursor);
        } else {
            EXPECT_EQ(view->viewport()->cursor().shape(), c.shape);
        }
        keys.held = Qt::NoModifier;
    }
    // Each zone's picture is its own.
    const std::int32_t numbers[] = {149, 212, 213, 214, 215, 258, 259, 260, 261,
                                    262, 263, 264, 265, 289, 290, 291, 292, 208};
    for (std::int32_t a : numbers)
        for (std::int32_t b : numbers)
            if (a < b) {
                EXPECT_NE(ToolCursors::cursorOf(a).pixmap().toImage(),
                          ToolCursors::cursorOf(b).pixmap().toImage())
                    << a << " " << b;
            }
}

TEST_F(LayerToolsTest, TheFreeTransformCommandShowsTheFrameAndEnterSendsTheMatrix) {
    ASSERT_TRUE(view->runCommand(33479));
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 11}));
    LayerToolState &s = LayerToolState::of(*view);
    ASSERT_TRUE(s.frameShown);
    // The layer's content: the red block.
    EXPECT_EQ(s.source, (Box{20, 20, 40, 30}));
    // Corner 2 (bottom-right handle) dragged by (40, 30): twice the size.
    drag(at(60, 50), at(100, 80));
    EXPECT_EQ(s.paper[2], (Point{100 * 65536, 80 * 65536}));
    EXPECT_TRUE(sender->sent.empty());
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 8);
    EXPECT_EQ(last().code, 14);
    EXPECT_EQ(layerPixel(95, 75) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(layerPixel(15, 15) >> 24, 0u);
    // The free transform ends with its commit, back to the tool it was entered from.
    EXPECT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    EXPECT_FALSE(s.frameShown);
}

// The tool bar's free-transform button: a left click carries the transform out, a right click
// cancels it without a command: a free transform goes back to its tool, the transform tool's
// own frame back to the untransformed layer.
TEST_F(LayerToolsTest, TheToolBarButtonCarriesOutWithTheLeftButtonAndCancelsWithTheRight) {
    struct ToolBarHost : ViewInputHost {
        bool left = true;
        bool toolBarLeftPress() override { return left; }
    };
    struct Case {
        const char *name;
        bool free; // entered by the button, else the transform tool chosen
        bool left;
        bool sent;      // one transform command
        ToolPair after; // the tool afterwards
    };
    const Case cases[] = {
        {"free, right", true, false, false, {9, 0}},
        {"free, left", true, true, true, {9, 0}},
        {"tool, right", false, false, false, {6, 11}},
        {"tool, left", false, true, true, {6, 11}},
    };
    ToolBarHost host;
    CZarelView::services().host = &host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LayerTools::switchTool(*view, {9, 0}));
        ASSERT_TRUE(LayerSenders(*sender).cmdSetLayerAlphaAll(active(), 0));
        selectBox(20, 20, 40, 30);
        ASSERT_TRUE(SelectionSenders(*sender).cmdFill(active(), mask(), 0xFFFF0000, 1000, 0));
        SelectionSenders(*sender).cmdDeselect(mask());
        const std::uint32_t undo = doc.latestUndoSerial();
        sender->sent.clear();
        host.left = true;
        if (c.free)
            ASSERT_TRUE(view->runCommand(33480));
        else
            ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
        ASSERT_EQ(modes.currentTool(), (ToolPair{6, 11}));
        const LayerToolState &s = LayerToolState::of(*view);
        ASSERT_TRUE(s.frameShown);
        const FrameCorners origin = s.paper;
        drag(at(40, 35), at(140, 115));
        ASSERT_EQ(shown(125, 105), 0xFF0000u);
        host.left = c.left;
        ASSERT_TRUE(view->runCommand(33480));
        EXPECT_EQ(modes.currentTool(), c.after);
        if (c.sent) {
            ASSERT_EQ(sender->sent.size(), 1u);
            EXPECT_EQ(last().group, 8);
            EXPECT_EQ(layerPixel(125, 105) & 0xFFFFFF, 0xFF0000u);
            continue;
        }
        EXPECT_TRUE(sender->sent.empty());
        EXPECT_EQ(doc.latestUndoSerial(), undo) << "nothing to undo";
        EXPECT_EQ(shown(25, 25), 0xFF0000u);
        EXPECT_EQ(shown(125, 105), 0xFFFFFFu);
        if (s.frameShown)
            EXPECT_EQ(s.paper, origin);
    }
    CZarelView::services().host = nullptr;
}

TEST_F(LayerToolsTest, TheLayerFollowsATransformDragBeforeTheRelease) {
    struct Case {
        std::int32_t sampling;
        bool live;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(c.sampling);
        AreaTools::config().transformDragPrev = c.sampling;
        ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
        ASSERT_EQ(shown(95, 75), 0xFFFFFFu);
        // The bottom-right handle held at twice the size, not released.
        pressed_ = true;
        mouse(QEvent::MouseButtonPress, at(60, 50));
        mouse(QEvent::MouseMove, at(80, 65));
        mouse(QEvent::MouseMove, at(100, 80));
        EXPECT_EQ(shown(95, 75), c.live ? 0xFF0000u : 0xFFFFFFu);
        EXPECT_EQ(shown(25, 25), 0xFF0000u);
        // Only the picture changed: the layer and the document wait for Enter.
        EXPECT_EQ(layerPixel(95, 75) >> 24, 0u);
        EXPECT_TRUE(sender->sent.empty());
        pressed_ = false;
        mouse(QEvent::MouseButtonRelease, at(100, 80));
        // The settled frame is drawn in any case.
        EXPECT_EQ(shown(95, 75), 0xFF0000u);
        key(Qt::Key_Escape);
        EXPECT_EQ(shown(95, 75), 0xFFFFFFu);
        EXPECT_TRUE(sender->sent.empty());
        ASSERT_TRUE(LayerTools::switchTool(*view, {9, 0}));
        EXPECT_EQ(doc.preview.editTarget, nullptr);
    }
}

TEST_F(LayerToolsTest, AltAtTheFirstPressCopiesAndThePictureShowsBoth) {
    const std::vector<std::uint8_t> before = composite();
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    // Inside the frame with Alt: the block is copied, and the copy moves by (60, 0).
    keys.held = Qt::AltModifier;
    pressed_ = true;
    mouse(QEvent::MouseButtonPress, at(40, 35));
    keys.held = Qt::NoModifier;
    mouse(QEvent::MouseMove, at(70, 35));
    mouse(QEvent::MouseMove, at(100, 35));
    EXPECT_EQ(shown(25, 25), 0xFF0000u);
    EXPECT_EQ(shown(85, 25), 0xFF0000u);
    pressed_ = false;
    mouse(QEvent::MouseButtonRelease, at(100, 35));
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(layerPixel(25, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(layerPixel(85, 25) & 0xFFFFFF, 0xFF0000u);
    // Undo gives the paper back exactly.
    ASSERT_TRUE(LayerTools::switchTool(*view, {9, 0}));
    ASSERT_TRUE(doc.doUndo(true));
    EXPECT_EQ(composite(), before);
}

TEST_F(LayerToolsTest, TheToolDrawsFastWhileItRunsAndOnlyItsOwnStepsUndo) {
    ASSERT_TRUE(view->setAntialias(true, 1));
    const std::uint32_t serial = doc.newestUndoSerial();
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    EXPECT_EQ(doc.transformUndoMark, static_cast<std::int32_t>(serial));
    EXPECT_EQ(view->savedQuality, 2);
    EXPECT_FALSE(view->renderer.antialias);
    // Leaving the tool puts the quality back.
    ASSERT_TRUE(LayerTools::switchTool(*view, {9, 0}));
    EXPECT_EQ(view->savedQuality, -1);
    EXPECT_TRUE(view->renderer.antialias);
    EXPECT_EQ(view->renderer.quality, 1);
    // Without the setting the quality stays as it is.
    CZarelView::settings().lowDragQuality = false;
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    EXPECT_EQ(view->savedQuality, -1);
    EXPECT_TRUE(view->renderer.antialias);
}

TEST_F(LayerToolsTest, UndoInsideATransformTakesBackItsFrameEditsBeforeAnyCommand) {
    ASSERT_TRUE(view->runCommand(33479));
    const LayerToolState &s = LayerToolState::of(*view);
    const FrameCorners origin = s.paper;
    // Nothing changed yet: Undo is the document's, which the transform holds back.
    CommandState state;
    EXPECT_FALSE(view->commandState(57643, state));
    EXPECT_FALSE(view->runCommand(57643));
    // A drag of the inside by (30, 0), then Shift+Down (10 down): two edits.
    drag(at(40, 35), at(70, 35));
    const FrameCorners moved = s.paper;
    ASSERT_NE(moved, origin);
    key(Qt::Key_Down, Qt::ShiftModifier);
    const FrameCorners nudged = s.paper;
    ASSERT_TRUE(view->commandState(57643, state));
    EXPECT_TRUE(state.enabled);
    // Undo steps back one edit at a time, the picture with it; Redo steps forward.
    ASSERT_TRUE(view->runCommand(57643));
    EXPECT_EQ(s.paper, moved);
    EXPECT_EQ(shown(25, 25), 0xFFFFFFu);
    EXPECT_EQ(shown(55, 25), 0xFF0000u);
    ASSERT_TRUE(view->runCommand(57643));
    EXPECT_EQ(s.paper, origin);
    EXPECT_EQ(shown(25, 25), 0xFF0000u);
    EXPECT_FALSE(view->commandState(57643, state));
    ASSERT_TRUE(view->runCommand(32787));
    EXPECT_EQ(s.paper, moved);
    // A new edit drops what was undone.
    key(Qt::Key_Right);
    EXPECT_FALSE(view->commandState(32787, state));
    EXPECT_NE(s.paper, nudged);
    // Nothing reached the document, and the transform is still pending.
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 11}));
    // Escape's reset is an edit too: Undo brings the frame back.
    key(Qt::Key_Escape);
    EXPECT_EQ(s.paper, origin);
    ASSERT_TRUE(view->runCommand(57643));
    EXPECT_NE(s.paper, origin);
    // A commit begins anew with no edits to undo.
    key(Qt::Key_Return);
    EXPECT_FALSE(view->commandState(57643, state));
}

TEST_F(LayerToolsTest, TheTransformBelongsToTheActiveViewAndEndsWhenAnotherIsActivated) {
    // A second view of a second paper, both told of every tool change; the frame says which
    // is active.
    struct TwoViews : ModeMngrHost, ViewInputHost {
        void selectToolInToolBox(ToolPair) override {}
        void rebuildToolOptions(std::int32_t) override {}
        std::vector<ModeChangeTarget *> allViews() override { return views; }
        bool isActiveView(const CZarelView &v) override { return &v == active; }
        std::vector<ModeChangeTarget *> views;
        const CZarelView *active = nullptr;
    } host;
    CZarelDoc otherDoc;
    CZarelView other(&otherDoc);
    other.resize(300, 240);
    other.show();
    ASSERT_TRUE(otherDoc.newPaper({120, 90}));
    other.refreshLayout();
    host.views = {view.get(), &other};
    host.active = view.get();
    modes.setHost(&host);
    CZarelView::services().host = &host;
    const auto focusIn = [](CZarelView &v) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&v, &in);
    };
    focusIn(*view);
    ASSERT_TRUE(view->runCommand(33479));
    EXPECT_TRUE(LayerToolState::of(*view).frameShown);
    EXPECT_FALSE(LayerToolState::of(other).frameShown);
    EXPECT_EQ(otherDoc.preview.editTarget, nullptr);
    // The other view activated: the free transform goes back to the tool it replaced, in
    // both views.
    host.active = &other;
    focusIn(other);
    EXPECT_EQ(modes.currentTool(), (ToolPair{9, 0}));
    EXPECT_FALSE(LayerToolState::of(*view).frameShown);
    EXPECT_FALSE(LayerToolState::of(other).frameShown);
    EXPECT_EQ(doc.preview.editTarget, nullptr);
    modes.setHost(&frame);
    CZarelView::services().host = nullptr;
}

TEST_F(LayerToolsTest, AnotherLayerPickedDuringATransformCommitsItFirst) {
    // A second layer above the block's, the block's layer active again.
    ASSERT_TRUE(doc.runCommand(32783));
    const std::int32_t above = active();
    ASSERT_EQ(above, 1);
    LayerSenders(*sender).setActiveLayer(0);
    ASSERT_EQ(active(), 0);
    sender->sent.clear();
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    // Untouched: the transform only moves to the other layer.
    EXPECT_FALSE(LayerTools::switchTransformLayer(*view, 0, true));
    ASSERT_TRUE(LayerTools::switchTransformLayer(*view, above, true));
    EXPECT_EQ(active(), above);
    EXPECT_TRUE(std::none_of(sender->sent.begin(), sender->sent.end(),
                             [](const auto &c) { return c.group == 8 && c.code == 14; }));
    // Moved by 10 pixels, then the block's layer picked: the move is committed on the way.
    ASSERT_TRUE(LayerTools::switchTransformLayer(*view, 0, true));
    key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(LayerTools::switchTransformLayer(*view, above, true));
    EXPECT_EQ(active(), above);
    std::uint32_t moved = 0;
    ASSERT_TRUE(doc.paperIF().layerPixel(0, {65, 25}, moved));
    EXPECT_EQ(moved & 0xFFFFFF, 0xFF0000u);
}

TEST_F(LayerToolsTest, EnterWithoutAChangeRepeatsTheLastTransform) {
    LayerTools::forgetLastTransform();
    ASSERT_TRUE(LayerTools::switchTool(*view, {6, 11}));
    // Untouched, with nothing to repeat yet: a beep and no command.
    key(Qt::Key_Return);
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_EQ(sender->beeps, 1);
    // Shift+Right moves the frame by 10 pixels; Enter commits and the tool begins anew.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 1u);
    const LayerToolState &s = LayerToolState::of(*view);
    ASSERT_TRUE(s.frameShown);
    EXPECT_EQ(s.source, (Box{30, 20, 40, 30}));
    // Enter on the untouched frame repeats the move; Enter again commits it.
    key(Qt::Key_Return);
    EXPECT_EQ(s.paper[0], (Point{40 * 65536, 20 * 65536}));
    key(Qt::Key_Return);
    ASSERT_EQ(sender->sent.size(), 2u);
    EXPECT_EQ(layerPixel(45, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(layerPixel(35, 25) >> 24, 0u);
}

TEST_F(LayerToolsTest, ASelectionAtTheRightEndKeepsItsLastColumnInTheSource) {
    // One pixel at the right and bottom end of the layer's rectangle (the paper).
    selectBox(199, 159, 1, 1);
    ASSERT_TRUE(view->runCommand(33479));
    // At least 8 by 8, ending at the layer's right and bottom end.
    EXPECT_EQ(LayerToolState::of(*view).source, (Box{192, 152, 8, 8}));
}

TEST_F(LayerToolsTest, TheTrackerCropsAndWithShiftExtendsThePaper) {
    ASSERT_TRUE(view->runCommand(33360));
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 10}));
    LayerToolState &s = LayerToolState::of(*view);
    EXPECT_EQ(s.cropRect, (Box{0, 0, 200, 160}));
    // Enter over the whole paper beeps and crops nothing.
    key(Qt::Key_Return);
    EXPECT_EQ(sender->beeps, 1);
    EXPECT_TRUE(sender->sent.empty());

    ASSERT_TRUE(LayerTools::startTrackerRect(*view, {10, 20, 100, 50}));
    // Alt+Right with Shift: ten pixels wider; the arrow: one to the right.
    QKeyEvent wider(QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    keys.held = Qt::AltModifier | Qt::ShiftModifier;
    QApplication::sendEvent(view.get(), &wider);
    keys.held = Qt::NoModifier;
    key(Qt::Key_Right);
    EXPECT_EQ(s.cropRect, (Box{11, 20, 110, 50}));
    key(Qt::Key_Return);
    EXPECT_EQ(doc.cmdMngr().paperSize(), (Size{110, 50}));
    // The red block was at (20, 20): now at (9, 0).
    EXPECT_EQ(layerPixel(9, 0) & 0xFFFFFF, 0xFF0000u);

    ASSERT_TRUE(LayerTools::startTrackerRect(*view, {-10, 0, 130, 50}));
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(doc.cmdMngr().paperSize(), (Size{130, 50}));
    EXPECT_EQ(layerPixel(19, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(LayerToolsTest, TrimmingHandsItsBoxToTheTrackerAndAnEdgeDragSettles) {
    tool(6, 1);
    drag(at(10, 10), at(110, 60));
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 10}));
    LayerToolState &s = LayerToolState::of(*view);
    EXPECT_EQ(s.cropRect, (Box{10, 10, 100, 50}));
    // The right edge dragged to 3 pixels from the left: 8 wide at release.
    drag(at(110, 35), at(13, 35));
    EXPECT_EQ(s.cropRect, (Box{10, 10, 8, 50}));
    key(Qt::Key_Escape);
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 1}));
    EXPECT_TRUE(sender->sent.empty());
}

TEST_F(LayerToolsTest, AGradientFollowsTheDraggedLine) {
    tool(6, 0);
    drag(at(10, 10), at(10, 10));
    EXPECT_TRUE(sender->sent.empty());
    drag(at(10, 10), at(150, 10));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(last().group, 16);
    EXPECT_EQ(last().code, 7);
}

} // namespace
} // namespace morvane
