/*
 * Exercises the UI parts of a control window: button, check box, label, image, canvas, choice,
 * numeric field, text field and tool bar, plus a few drawing and placement helpers. Most tests
 * build a UICtrlWnd from a small table of part descriptions whose params point at a handler on the
 * test's stack. They then feed synthetic mouse, wheel or key input through wnd.parts. Results are
 * read from what the handler recorded and from the pixels of the part list's buffer. Handlers
 * answer with values the tests change between steps, so a redraw or update is needed before a part
 * shows the new answer.
 */
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiImagePart.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/uiframe/uiNumEditPart.h"
#include "gui/uiframe/uiTextEditPart_p.h"
#include "gui/uiframe/uiToolBarPart.h"
#include "uiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class UIPartsTest : public ::testing::Test {
protected:
    // The application comes first: the fixture's windows are members made before SetUp.
    QApplication &app_ = guiTestApp();
    // Built afresh for each test and destroyed after the test body's locals, so the window
    // outlives the handlers and params it was created with. Tearing the parts down must therefore
    // not call back into a handler.
    UICtrlWnd wnd;
};

// Counts the pixels of a box that differ from the background.
int inkIn(UIPartList &list, const Box &b) {
    // Reads the part list's own buffer, not the screen. The box is half open, so {10, 10, 60, 20}
    // covers x 10 to 69 and y 10 to 29. It must lie inside the buffer, because every pixel pointer
    // is dereferenced; a box with no area counts 0.
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x)
            n += *list.buffer().pixel32(x, y) != list.bgPixel();
    return n;
}

TEST_F(UIPartsTest, ADisabledButtonVanishesAndTakesNoClick) {
    CountingButtons handler;
    UIButtonParams params;
    params.handler = &handler;
    const UIPartDesc d =
        partDesc(0, kUIButton, {10, 10, 60, 20}, 0, &params, uitext::kCentredLine, "閉じる");
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 60), &d, 1));
    wnd.show(); // only a window on screen draws its parts
    UIPart &button = *wnd.parts.part(0);
    // The buffer is read on the next line with no event loop in between, so the test relies on
    // invalidatePart drawing the part before it returns.
    wnd.parts.invalidatePart(0);
    EXPECT_GT(inkIn(wnd.parts, button.rect()), 0);
    button.setEnabled(false);
    wnd.parts.invalidatePart(0);
    EXPECT_EQ(inkIn(wnd.parts, button.rect()), 0);
    // The point (30, 20) is well inside the button's box (x 10 to 69, y 10 to 29), so the refusal
    // can only come from the disabled state, not from a missed hit test.
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {30, 20})));
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, {30, 20})));
    EXPECT_TRUE(handler.clicks.empty());
}

// A check box handler that can either follow the part or overrule it. A non-negative forced value
// replaces whatever the part holds, while -1 hands the part's own value back unchanged.
class CheckHandler : public UICheckHandler {
public:
    std::int32_t currentValue(std::int32_t value) override { return forced >= 0 ? forced : value; }
    // Any positive value counts as checked, so the 5 left by a right click would toggle to 0, not
    // to 6 or 1.
    std::int32_t toggled(std::int32_t value) override { return value > 0 ? 0 : 1; }
    bool rightClicked(const UIMouse &, std::int32_t *value) override {
        *value = 5;
        return true;
    }
    std::int32_t forced = -1;
};

TEST_F(UIPartsTest, TheCheckBoxHasItsSquareAndTextWhereTheyBelongAndItsHandlerOwnsTheValue) {
    CheckHandler handler;
    UICheckParams params;
    params.handler = &handler;
    params.textDx = 3;
    const UIPartDesc d =
        partDesc(0, kUICheck, {10, 20, 80, 16}, 0, &params, uitext::kLeftLine, "反転");
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(120, 60), &d, 1));
    wnd.show(); // only a window on screen draws its parts
    auto &check = *static_cast<UICheckPart *>(wnd.parts.part(0));
    EXPECT_EQ(check.boxRect(), (Box{10, 22, 14, 14}));
    // The square covers x 10 to 23, one pixel is left free at 24, and the text would start at 25;
    // textDx then shifts it by 3 to 28.
    EXPECT_EQ(check.textRect().x, 25 + 3);
    EXPECT_EQ(check.value(), 0);
    // The left press goes through toggled (0 becomes 1), the right press through rightClicked,
    // which writes 5 through its pointer. Both land inside the square.
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {12, 25})));
    EXPECT_EQ(check.value(), 1);
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, {12, 25})));
    EXPECT_EQ(check.value(), 5);
    handler.forced = 0;
    // No click happens here: the value falls from 5 to 0 merely because drawing asks currentValue
    // and the part keeps the answer.
    wnd.parts.invalidatePart(0);
    EXPECT_EQ(check.value(), 0);
    // A checked box has a mark inside its white square.
    auto marked = [&] {
        int n = 0;
        // Scans x 13 to 20 and y 25 to 32, the inner 8 by 8 pixels of the square at (10, 22, 14,
        // 14). Three pixels are left out on each side so that the square's border is not mistaken
        // for the mark.
        for (int y = 25; y < 33; ++y)
            for (int x = 13; x < 21; ++x)
                n += *wnd.parts.buffer().pixel32(x, y) != 0xFFFFFFFFu;
        return n;
    };
    EXPECT_EQ(marked(), 0);
    handler.forced = 1;
    wnd.parts.invalidatePart(0);
    EXPECT_GT(marked(), 0);
    check.setEnabled(false);
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {12, 25})));
}

TEST_F(UIPartsTest, LabelsAlignTheirTextByStyle) {
    UIPartParams params;
    // The first two labels differ only in alignment, and the third has no params at all, which a
    // label must accept and still draw its text.
    const UIPartDesc table[] = {
        partDesc(0, kUILabel, {0, 0, 200, 20}, 0, &params, uitext::kRightLine, "100"),
        partDesc(1, kUILabel, {0, 30, 200, 20}, 0, &params, uitext::kLeftLine, "100"),
        partDesc(2, kUILabel, {0, 60, 200, 20}, 0, nullptr, uitext::kLeftLine, "100"),
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(200, 80), table, 3));
    wnd.show(); // only a window on screen draws its parts
    wnd.parts.paint(wnd.parts.buffer(), {0, 0, 200, 80});
    // Each 200 pixel wide label is split at x = 100. The short text must leave ink in one half
    // only: the right half for kRightLine, the left half for kLeftLine.
    EXPECT_EQ(inkIn(wnd.parts, {0, 0, 100, 20}), 0);
    EXPECT_GT(inkIn(wnd.parts, {100, 0, 100, 20}), 0);
    EXPECT_GT(inkIn(wnd.parts, {0, 30, 100, 20}), 0);
    EXPECT_EQ(inkIn(wnd.parts, {100, 30, 100, 20}), 0);
    EXPECT_GT(inkIn(wnd.parts, {0, 60, 100, 20}), 0);
    static_cast<UILabelPart *>(wnd.parts.part(0))->setText("");
    wnd.parts.invalidatePart(0);
    // The old text was in the buffer before this redraw, so a count of 0 shows that drawing a
    // label restores the background under it first, even when there is nothing to write.
    EXPECT_EQ(inkIn(wnd.parts, {0, 0, 200, 20}), 0);
}

class ImageHandler : public UIImageHandler {
public:
    std::int32_t getOpacity(std::int32_t) override { return opacity; }
    // The Box and Point outputs are left untouched, so the part has to work with the values it
    // gave them before the call.
    const Dib32 *getImage(std::int32_t, Box *, Point *) override { return image; }
    void mouseDown(const UIMouse &) override { ++downs; }
    void mouseUp(const UIMouse &mouse) override { upButton = mouse.button; }
    std::int32_t opacity = 255;
    const Dib32 *image = nullptr;
    int downs = 0;
    Qt::MouseButton upButton = Qt::NoButton;
};

TEST_F(UIPartsTest, AnImagePartLaysItsImageOverTheBackgroundByOpacity) {
    ImageHandler handler;
    UIImageParams params;
    params.handler = &handler;
    const UIPartDesc d = partDesc(0, kUIImage, {10, 10, 8, 8}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(60, 40), &d, 1));
    UIPart &part = *wnd.parts.part(0);
    DibDC32 &buffer = wnd.parts.buffer();
    // The part is drawn directly into the buffer, so the window need not be shown. With a null
    // image draw returns false and leaves the background as it was.
    EXPECT_FALSE(part.draw(buffer, part.rect()));
    EXPECT_EQ(*buffer.pixel32(12, 12), wnd.parts.bgPixel());
    Dib32 image;
    ASSERT_TRUE(image.create(8, 8, true));
    image.fillAll(0xFF102030);
    handler.image = &image;
    // Opacity 0 is not the same as having no image: draw now returns true, yet the pixel keeps the
    // background colour.
    handler.opacity = 0;
    EXPECT_TRUE(part.draw(buffer, part.rect()));
    EXPECT_EQ(*buffer.pixel32(12, 12), wnd.parts.bgPixel());
    handler.opacity = 255;
    EXPECT_TRUE(part.draw(buffer, part.rect()));
    // The mask drops the top byte, so only the colour is compared and the alpha left in the buffer
    // does not matter.
    EXPECT_EQ(*buffer.pixel32(12, 12) & 0xFFFFFF, 0x102030u);
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {12, 12})));
    // The release is outside the part's box (x and y 10 to 17) and is of another button than the
    // press, yet it reaches the handler, which is told the button actually released. The part must
    // therefore hold the mouse after a press.
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::release(Qt::RightButton, {50, 30})));
    EXPECT_EQ(handler.upButton, Qt::RightButton);
    part.setEnabled(false);
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {12, 12})));
    // Still 1 from the first press: the press on the disabled part never got to the handler.
    EXPECT_EQ(handler.downs, 1);
}

// Records each call with the points exactly as given, so a test can check the coordinates the part
// passes on. Setting *capture in leftDown is what asks for the mouse to be held; the double click
// has no such output.
class CanvasHandler : public UICanvasHandler {
public:
    void leftDown(const Point &p, bool *capture) override {
        downs.push_back(p);
        *capture = true;
    }
    void rightDoubleClick(const Point &) override { ++rightDoubles; }
    void drag(const Point &p) override { drags.push_back(p); }
    void buttonUp(const Point &p) override { ups.push_back(p); }
    void dragCancelled() override { ++cancels; }
    void paint(DibDC32 &image) override { painted = image.size(); }
    std::vector<Point> downs, drags, ups;
    int rightDoubles = 0, cancels = 0;
    Size painted;
};

TEST_F(UIPartsTest, ACanvasPartTracksTheMouseInItsOwnCoordinates) {
    CanvasHandler handler;
    UICanvasParams params;
    params.handler = &handler;
    const UIPartDesc d = partDesc(0, kUICanvas, {120, 60, 100, 50}, uiflag::kGrowWidth, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(240, 130), &d, 1));
    wnd.show();
    UIPartList &list = wnd.parts;
    EXPECT_TRUE(list.dispatchMouse(UIMouse::press(Qt::LeftButton, {130, 70})));
    // Window coordinates less the part's origin: (130, 70) - (120, 60) = (10, 10).
    EXPECT_EQ(handler.downs.back(), (Point{10, 10}));
    EXPECT_EQ(list.captureIndex(), 0);
    EXPECT_TRUE(list.dispatchMouse(UIMouse::move(Qt::LeftButton, {5, 5})));
    // While captured, a move outside the part is still delivered and is not clamped: (5, 5) -
    // (120, 60) = (-115, -55).
    EXPECT_EQ(handler.drags.back(), (Point{-115, -55}));
    EXPECT_TRUE(list.dispatchMouse(UIMouse::release(Qt::LeftButton, {125, 62})));
    EXPECT_EQ(handler.ups.back(), (Point{5, 2}));
    EXPECT_EQ(list.captureIndex(), -1);
    EXPECT_TRUE(list.dispatchMouse(UIMouse::doubleClick(Qt::RightButton, {130, 70})));
    EXPECT_EQ(handler.rightDoubles, 1);
    EXPECT_EQ(list.captureIndex(), -1);
    // Esc while dragging cancels.
    list.dispatchMouse(UIMouse::press(Qt::LeftButton, {130, 70}));
    // The key finds the canvas through the capture taken by the press just before. Cancelling must
    // both tell the handler and give the capture up, leaving index -1.
    EXPECT_TRUE(list.dispatchKey(UIKey{Qt::Key_Escape, {}, false}));
    EXPECT_EQ(handler.cancels, 1);
    EXPECT_EQ(list.captureIndex(), -1);
    // A wider window makes the image wider before the next draw.
    const Size extra = UICtrlWnd::frameExtraSize(wnd.wndStyle(), false);
    // The frame's extra size is added because resize takes the outer size, so the client area
    // grows from 240 to 260. With kGrowWidth the part takes the 20 extra pixels, 100 to 120, and
    // its height stays 50.
    wnd.resize(260 + extra.w, 130 + extra.h);
    wnd.parts.invalidatePart(0);
    EXPECT_EQ(handler.painted, (Size{120, 50}));
}

class ChoiceHandler : public UIChoiceHandler {
public:
    // Each action carries its command number as data, 500 to 502. That has to agree with the
    // commandBase in the test's params, since the index given to select is the number less the
    // base.
    ChoiceHandler() {
        for (int i = 0; i < 3; ++i)
            menu.addAction(QStringLiteral("choice %1").arg(i))->setData(500 + i);
    }
    QMenu *getMenu() override { return &menu; }
    bool canOpen() override { return open; }
    bool select(std::int32_t index) override {
        selected.push_back(index);
        return true;
    }
    QString itemText(std::int32_t index) override { return QStringLiteral("item %1").arg(index); }
    bool getSelection(std::int32_t *index) override {
        *index = current;
        return true;
    }
    QMenu menu;
    bool open = true;
    std::int32_t current = 1;
    std::vector<int> selected;
};

TEST_F(UIPartsTest, AChoicePartOpensItsMenuAndReportsTheChoice) {
    ChoiceHandler handler;
    UIChoiceParams params;
    params.handler = &handler;
    params.commandBase = 500;
    const UIPartDesc d =
        partDesc(0, kUIChoice, {10, 10, 100, 20}, 0, &params, uitext::kCentredLine);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(140, 60), &d, 1));
    wnd.show();
    auto &choice = *static_cast<UIChoicePart *>(wnd.parts.part(0));
    // current() is a command number, not an index: base 500 plus the handler's selection of 1.
    EXPECT_EQ(choice.current(), 501);
    // Choose the current item again: still reported.
    QTimer::singleShot(0, [&handler] {
        // Runs from the timer because the press below does not return until the menu closes. The
        // timer must be set before that press, or nothing would choose an item and the test would
        // hang in the menu.
        handler.menu.setActiveAction(handler.menu.actions()[1]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&handler.menu, &enter);
    });
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {20, 15})));
    // The chosen action carries 501, so select receives 501 - 500 = 1.
    EXPECT_EQ(handler.selected, std::vector<int>{1});
    handler.open = false;
    // The part takes the press even when canOpen refuses the menu. No timer is set this time, so a
    // menu that did open would wait for input.
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {20, 15})));
    EXPECT_EQ(handler.selected.size(), 1u);
    choice.setEnabled(false);
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {20, 15})));
}

TEST_F(UIPartsTest, ChoiceMenusOpenWhereThereIsRoom) {
    // One placement: the part's box, the alignment asked for and the menu's height, then the
    // expected anchor point and flags. A result with kBottomAlign means that the menu's bottom
    // edge sits on the point, so it opens upwards.
    struct Case {
        const char *what;
        Box rect;
        std::uint32_t flags;
        int height;
        Point point;
        std::uint32_t flagsOut;
    };
    const Box low{100, 900, 80, 20};
    const Box high{100, 50, 80, 20};
    // The limit is 984. For low, 920 + 95 = 1015 is too far, so the menu goes above at y 900; for
    // high, 70 + 95 = 165 fits. Asking for above from high fails since only 50 pixels are free
    // there, and the flag is cleared. An empty menu counts as 160: 850 + 160 = 1010 goes above,
    // 820 + 160 = 980 fits. At the edge, 520 + 464 = 984 still fits but 521 + 464 = 985 does not.
    // Centring uses the middle, 100 + 80 / 2 = 140.
    const Case cases[] = {
        {"below", high, 0, 95, {100, 70}, 0},
        {"centred below", high, uitpm::kCenterAlign, 95, {140, 70}, uitpm::kCenterAlign},
        {"above near the bottom", low, 0, 95, {100, 900}, uitpm::kBottomAlign},
        {"asked above, no room", high, uitpm::kBottomAlign, 95, {100, 70}, 0},
        {"asked above, room", low, uitpm::kBottomAlign, 95, {100, 900}, uitpm::kBottomAlign},
        {"empty menu counts 160", {100, 830, 80, 20}, 0, 0, {100, 830}, uitpm::kBottomAlign},
        {"empty menu fits", {100, 800, 80, 20}, 0, 0, {100, 820}, 0},
        {"fits below to the last pixel", {100, 500, 80, 20}, 0, 464, {100, 520}, 0},
        // The part's top leaves room for the menu but its bottom does not.
        {"the part's own height is no room",
         {100, 501, 80, 20},
         0,
         464,
         {100, 501},
         uitpm::kBottomAlign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ChoiceMenuPlace place = choiceMenuPlace(c.rect, {}, c.flags, c.height, 984);
        EXPECT_EQ(place.point, c.point);
        EXPECT_EQ(place.flags, c.flagsOut);
    }
}

// Supplies value and range while known is true; otherwise getNumber returns false without writing
// anything. valueChanged only records, so v stays as it was unless a test copies the change back.
class NumHandler : public UINumEditHandler {
public:
    bool getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                   std::int32_t *decimals) override {
        if (!known)
            return false;
        *value = v;
        *min = lo;
        *max = hi;
        *decimals = 0;
        return true;
    }
    void valueChanged(std::int32_t value) override { changes.push_back(value); }
    bool known = true;
    std::int32_t v = 10, lo = 0, hi = 100;
    std::vector<int> changes;
};

TEST_F(UIPartsTest, ANumericFieldStepsByItsRange) {
    struct Case {
        int max;
        int step;
    };
    // The cases sit on both sides of each change of step: 30 and 31, 50 and 51, 99 and 100. The
    // minimum is 0, so the maximum is the whole range. Starting from 10, one step stays within
    // each range, as in 10 + 1 = 11 of 30 or 10 + 10 = 20 of 100, and clamping cannot hide a wrong
    // step.
    const Case cases[] = {{30, 1}, {31, 2}, {50, 2}, {51, 5}, {99, 5}, {100, 10}, {5000, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        // A window and handler of its own for each case, so the value starts at 10 again and
        // changes holds only this case's report.
        UICtrlWnd w;
        NumHandler handler;
        handler.hi = c.max;
        UINumEditParams params;
        params.handler = &handler;
        const UIPartDesc d = partDesc(0, kUINumEdit, {10, 10, 60, 20}, 0, &params);
        ASSERT_TRUE(w.create(nullptr, nullptr, windowDefaults(100, 40), &d, 1));
        w.show();
        auto &part = *static_cast<UINumEditPart *>(w.parts.part(0));
        EXPECT_EQ(part.field()->step, c.step);
        // A wheel notch over the field through the window's wheel path.
        EXPECT_TRUE(w.parts.dispatchMouse(UIMouse::wheel(120, {20, 15})));
        EXPECT_EQ(part.field()->format.value, 10 + c.step);
        ASSERT_FALSE(handler.changes.empty());
        EXPECT_EQ(handler.changes.back(), 10 + c.step);
    }
}

TEST_F(UIPartsTest, ANumericFieldShowsItsBlockWithoutAHandlerNumberAndTellsOnlyChanges) {
    NumHandler handler;
    // Makes getNumber fail, so the part has to use the value and range in its params.
    handler.known = false;
    UINumEditParams params;
    params.handler = &handler;
    params.value = 250;
    params.min = 0;
    params.max = 200;
    params.fixedId = 1234;
    const UIPartDesc d = partDesc(0, kUINumEdit, {10, 10, 60, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 40), &d, 1));
    auto &part = *static_cast<UINumEditPart *>(wnd.parts.part(0));
    // The starting value is clamped as well: 250 with a maximum of 200 is shown as 200.
    EXPECT_EQ(part.control()->text(), QStringLiteral("200"));
    EXPECT_EQ(part.controlId(), 1234);
    // setValue returns whether the value changed. 200 is already held, so it returns false and the
    // handler hears nothing.
    EXPECT_FALSE(part.setValue(200));
    EXPECT_TRUE(handler.changes.empty());
    EXPECT_TRUE(part.setValue(-5));
    EXPECT_EQ(part.control()->text(), QStringLiteral("0"));
    // The handler is told the clamped 0, not the -5 that was asked for. The single entry also
    // shows that the clamping of 250 at creation was not reported.
    EXPECT_EQ(handler.changes, std::vector<int>{0});
    // Typing a number tells the handler.
    part.control()->setText(QStringLiteral("42"));
    // QLineEdit emits textEdited for a user's typing but not for setText, so the test emits it
    // itself to stand for the keystrokes.
    emit part.control()->textEdited(QStringLiteral("42"));
    EXPECT_EQ(handler.changes.back(), 42);
}

// Typed text beyond the range stays while the user types, and gives way to the kept value when
// the field is left.
TEST_F(UIPartsTest, ANumericFieldLeftShowsTheValueItKept) {
    struct Case {
        const char *typed;
        const char *shown;
        int kept;
    };
    // The order matters, since the cases share one field: the empty text gives no new number, so
    // leaving the field brings back the 42 kept by the case before it.
    const Case cases[] = {{"150", "100", 100}, {"42", "42", 42}, {"", "42", 42}};
    NumHandler handler;
    UINumEditParams params;
    params.handler = &handler;
    const UIPartDesc d = partDesc(0, kUINumEdit, {10, 10, 60, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 40), &d, 1));
    auto &part = *static_cast<UINumEditPart *>(wnd.parts.part(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        part.control()->setText(QString::fromUtf8(c.typed));
        // Stands in for a handler that stores what it is told; without it getNumber would go on
        // answering 10. For the typed 150 the clamped 100 must already have been reported here,
        // before the field is left, because v is not written again before the check below.
        if (!handler.changes.empty())
            handler.v = handler.changes.back();
        EXPECT_EQ(part.control()->text(), QString::fromUtf8(c.typed));
        // Sending the event straight to the control avoids depending on real keyboard focus, which
        // a window that was never shown does not have.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(part.control(), &left);
        EXPECT_EQ(part.control()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(handler.v, c.kept);
    }
}

// The layout tables let a label's box reach under its field, and size the fields for a
// narrower face: the label's text ends where the field begins, and the field's value shows
// whole in the field, in a smaller size where it must.
TEST_F(UIPartsTest, ALabelEndsAtItsFieldAndTheFieldShowsItsValueWhole) {
    NumHandler handler;
    handler.v = 100;
    handler.hi = 1000;
    UINumEditParams numbers;
    numbers.handler = &handler;
    UIPartParams labels;
    // The label covers x 6 to 30 and the field starts at 26, so their boxes share five columns, 26
    // to 30.
    const UIPartDesc table[] = {
        partDesc(0, kUILabel, {6, 4, 25, 14}, 0, &labels, uitext::kLeftLine, "入り"),
        partDesc(1, kUINumEdit, {26, 3, 25, 16}, 0, &numbers),
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(80, 24), table, 2));
    wnd.show();
    wnd.parts.paint(wnd.parts.buffer(), {0, 0, 80, 24});
    EXPECT_GT(inkIn(wnd.parts, {6, 4, 20, 14}), 0);
    // These are the five shared columns. The field's text lives in a separate QLineEdit, so ink
    // found here in the buffer would be the label's.
    EXPECT_EQ(inkIn(wnd.parts, {26, 4, 5, 14}), 0) << "the label's text runs under its field";
    const QLineEdit &edit = *static_cast<UINumEditPart *>(wnd.parts.part(1))->control();
    ASSERT_EQ(edit.text(), QStringLiteral("100"));
    // The frame width depends on the style in use, so it is asked for rather than assumed. With a
    // frame of 2, for instance, the text may take 25 - 4 - 5 = 16 pixels.
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    EXPECT_LE(QFontMetrics(edit.font()).horizontalAdvance(edit.text()), 25 - 2 * frame - 5);
    // A value that fits again takes the part's own font back.
    handler.v = 5;
    // update makes the part read the handler's new value. The font has to be worked out from the
    // part's own font each time; starting from the already reduced one would keep a short value
    // small.
    static_cast<UINumEditPart *>(wnd.parts.part(1))->update();
    EXPECT_EQ(edit.font(), wnd.parts.part(1)->font());
}

// Answers getText with the same text every time and only records edits, so what the field shows
// after an edit does not come from here.
class TextHandler : public UITextEditHandler {
public:
    bool getText(std::string *text) override {
        *text = "名前";
        return true;
    }
    void textChanged(const std::string &text) override { changes.push_back(text); }
    void editFinished() override { ++finished; }
    std::vector<std::string> changes;
    int finished = 0;
};

TEST_F(UIPartsTest, ATextFieldReportsEveryEditAndMovesButNeverResizesWithItsPart) {
    TextHandler handler;
    UITextEditParams params;
    params.handler = &handler;
    params.baseId = 700;
    // The label is there to put the text field at index 1, so that its control id, baseId + index
    // = 701, differs from the base itself.
    const UIPartDesc table[] = {
        partDesc(0, kUILabel, {0, 0, 10, 10}),
        partDesc(1, kUITextEdit, {10, 10, 60, 20}, uiflag::kGrowWidth | uiflag::kMoveY, &params),
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 40), table, 2));
    wnd.show();
    auto &part = *static_cast<UITextEditPart *>(wnd.parts.part(1));
    EXPECT_EQ(part.controlId(), 701);
    EXPECT_EQ(part.control()->text(), QStringLiteral("名前"));
    part.control()->setText(QStringLiteral("abc"));
    emit part.control()->textEdited(QStringLiteral("abc"));
    // Exactly one entry: setText alone must not be reported, only the textEdited that follows it.
    EXPECT_EQ(handler.changes, std::vector<std::string>{"abc"});
    const Size extra = UICtrlWnd::frameExtraSize(wnd.wndStyle(), false);
    wnd.resize(140 + extra.w, 60 + extra.h);
    // The client area grows from 100 by 40 to 140 by 60. kGrowWidth turns the part's width 60 into
    // 100 and kMoveY its y 10 into 30. The line edit follows the move but keeps its width of 60.
    EXPECT_EQ(part.rect(), (Box{10, 30, 100, 20}));
    EXPECT_EQ(part.control()->geometry(), QRect(10, 30, 60, 20));
    part.setShown(false);
    EXPECT_FALSE(part.control()->isVisible());
}

// Adds nothing to the base handler: the test needs one to pass in the params, while button
// commands are observed at the frame.
class Buttons : public UIPartHandler {};

TEST_F(UIPartsTest, AToolBarTakesTheExtentOfItsButtonsAndTheirStatesFollowTheRules) {
    // Three 16 by 16 pictures side by side, for the picture numbers 0 to 2 in the button table.
    QImage strip(48, 16, QImage::Format_ARGB32);
    strip.fill(Qt::darkGray);
    const UIToolButton buttons[] = {
        {0, 901, uitb::kEnabled, 0},
        {0, 0, 0, uitb::kSeparator},
        {1, 902, uitb::kEnabled, uitb::kCheck},
        {2, 903, uitb::kEnabled, 0},
    };
    Buttons handler;
    UIToolBarParams params;
    params.controlId = 920;
    params.bitmap = &strip;
    params.buttons = buttons;
    params.buttonCount = 4;
    params.buttonWidth = 16;
    params.buttonHeight = 16;
    params.handler = &handler;
    // The 500 by 500 size is far more than the buttons need and is there to be replaced: after
    // creation the part's box and its description hold the extent of the buttons, and only the
    // position (2, 2) remains.
    const UIPartDesc d = partDesc(0, kUIToolBar, {2, 2, 500, 500}, 0, &params);
    FakeToolFrame frame;
    ASSERT_TRUE(wnd.create(&frame, nullptr, windowDefaults(200, 60), &d, 1));
    wnd.show();
    auto &part = *static_cast<UIToolBarPart *>(wnd.parts.part(0));
    const QPoint corner = part.control()->lastButtonCorner();
    EXPECT_EQ(part.rect(), (Box{2, 2, corner.x(), corner.y()}));
    EXPECT_EQ(part.desc().width, corner.x());
    EXPECT_LT(corner.x(), 200);
    // A press reaches the frame's routing as the button's command.
    part.control()->action(0)->trigger();
    EXPECT_EQ(frame.routed, std::vector<int>{901});

    class Rules : public CommandTarget {
    public:
        bool runCommand(int) override { return false; }
        // Covers the three outcomes: 901 is answered as off, 902 as enabled and checked, and 903
        // is not answered at all.
        bool commandState(int id, CommandState &state) override {
            if (id == 901)
                state = {false, false};
            else if (id == 902)
                state = {true, true};
            else
                return false;
            return true;
        }
    } rules;
    // The result counts the separator too, hence 4 for three real buttons. 903 began enabled, but
    // with no answer from the target it ends with state 0.
    EXPECT_EQ(wnd.updateToolBarUI(920, &rules, true), 4);
    EXPECT_EQ(part.control()->state(901) & uitb::kEnabled, 0);
    EXPECT_EQ(part.control()->state(902), uitb::kEnabled | uitb::kChecked);
    // Action indexes follow the button table with the separator included, so index 2 is command
    // 902.
    EXPECT_TRUE(part.control()->action(2)->isChecked());
    EXPECT_EQ(part.control()->state(903), 0);
    // No tool bar has the id 921, which gives -1 rather than a count of 0.
    EXPECT_EQ(wnd.updateToolBarUI(921, &rules, true), -1);

    // No bitmap or no buttons: the part, and the window, fail.
    UICtrlWnd other;
    // The description d refers to params by pointer, so changing the count here changes what the
    // second window is created from.
    params.buttonCount = 0;
    EXPECT_FALSE(other.create(nullptr, nullptr, windowDefaults(200, 60), &d, 1));
}

// The sunken edge written pixel by pixel is the painter's edge: the same lines in the same
// order (the corners where they meet), clipped to the image, for boxes down to one pixel.
TEST_F(UIPartsTest, TheSunkenEdgeInPixelsIsThePaintersEdge) {
    // Beside ordinary boxes there are ones that fill the image, hang over its top left or bottom
    // right corner, are too small for both lines of the edge to stay apart, or have no width and
    // must draw nothing different.
    const Box boxes[] = {{2, 3, 30, 20},   {0, 0, 40, 30}, {-3, -2, 12, 9},
                         {35, 25, 10, 10}, {5, 5, 4, 4},   {5, 5, 3, 3},
                         {5, 5, 2, 7},     {5, 5, 1, 1},   {5, 5, 0, 6}};
    DibDC32 painted, written;
    ASSERT_TRUE(painted.create(40, 30, true));
    ASSERT_TRUE(written.create(40, 30, true));
    for (const Box &b : boxes) {
        SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.w << "x" << b.h);
        // Both images return to the same colour before each box, so lines left from the previous
        // one cannot add to or hide a difference.
        painted.fillAll(0xFF102030u);
        written.fillAll(0xFF102030u);
        {
            // The inner block ends the painter before the pixels are compared, so that all its
            // drawing has reached the image.
            QPainter painter(&painted.surface());
            drawSunkenEdge(painter, b);
        }
        drawSunkenEdge(written, b);
        int differing = 0;
        // Compares the whole image, not just the box, so a pixel written outside the edge counts
        // as a difference too.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                differing += *painted.pixel32(x, y) != *written.pixel32(x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// Texts of the tool windows' layout tables in their boxes: made for a narrower face than the
// desktop's, they are drawn whole in a smaller size rather than cut.
TEST(PartText, ATextWiderThanItsBoxIsDrawnWholeInASmallerSize) {
    // These tests have no fixture, and Qt needs its application object before fonts can be
    // measured.
    guiTestApp();
    QFont base;
    base.setPixelSize(12);
    const struct {
        const char *text;
        int width;
    } cases[] = {{"扁平率", 32}, {"add", 18},       {"flat", 18},    {"間隔%", 30},
                 {"彩度", 20},   {"RGBカラー", 40}, {"消しゴム", 30}};
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QFont fitted = fittedFont(base, text, c.width);
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(text), c.width) << c.text;
        // QFontInfo gives the size of the font really in use, which can differ from the size
        // requested.
        EXPECT_GE(QFontInfo(fitted).pixelSize(), kSmallestTextPixels) << c.text;
    }
    // A text that fits keeps its font; one that cannot fit stops at the smallest size.
    EXPECT_EQ(fittedFont(base, QStringLiteral("X"), 40), base);
    // Ten letters in 10 pixels would need one pixel each, so the size limit wins over the width
    // and the text stays wider than its box.
    EXPECT_EQ(QFontInfo(fittedFont(base, QStringLiteral("XXXXXXXXXX"), 10)).pixelSize(),
              kSmallestTextPixels);
}

} // namespace
} // namespace morvane
