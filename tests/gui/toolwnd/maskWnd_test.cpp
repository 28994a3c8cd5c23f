// The mask window over a real paper with a selection and two masks: choosing a row, Ctrl+click
// into the selection, invert and delete with undo, dragging a preview onto a row and reordering.
#include "gui/toolwnd/maskWnd.h"

#include "core/cmd/paperIF.h"
#include "gui/doc/docTestSupport.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/uiframe/uiTestSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class MaskDocFrame : public FakeToolFrame {
public:
    ToolWndDocument *activeDocument() override { return doc; }
    CZarelDoc *doc = nullptr;
};

class MaskWndTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_TRUE(doc->newPaper({64, 48}));
        DocumentSender sender(*doc);
        SelectionSenders s(sender);
        // Masks 1 and 2 from a full selection, then the selection cleared.
        ASSERT_TRUE(s.cmdSelection());
        ASSERT_TRUE(s.cmdMaskTransfer(0, paper().maskCount(), 1));
        ASSERT_TRUE(s.cmdMaskTransfer(0, paper().maskCount(), 1));
        ASSERT_TRUE(s.cmdDeselect(-2));
        toolFrame.doc = doc.get();
        DockWndDefault defaults = windowDefaults(190, 230);
        defaults.index = MaskWnd::kIndex;
        wnd = std::make_unique<MaskWnd>();
        wnd->modifiers = [this] { return keys; };
        ASSERT_TRUE(wnd->createWindow(&toolFrame, nullptr, defaults));
    }
    void TearDown() override {
        wnd.reset();
        DocFixture::TearDown();
    }
    PaperIF &paper() { return doc->paperIF(); }
    Point rowPoint(std::int32_t row, std::int32_t x, std::int32_t y = 17) {
        const Box list = wnd->parts.part(MaskWnd::kListPart)->rect();
        return {list.x + x, list.y + row * MaskListHandler::kRowHeight + y};
    }
    void press(Point p) {
        wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, p));
        wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, p));
    }
    void drag(Point from, Point to) {
        wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, from));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {from.x, from.y + 4}));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, to));
        wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, to));
    }

    MaskDocFrame toolFrame;
    std::unique_ptr<MaskWnd> wnd;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
};

TEST_F(MaskWndTest, HintsNameTheRowAndWhatItsButtonsDo) {
    MaskInfo first;
    ASSERT_TRUE(paper().maskInfo(1, first));
    ASSERT_NE(first.name, nullptr);
    const QString name = QString::fromStdString(*first.name);
    const Box list = wnd->parts.part(MaskWnd::kListPart)->rect();
    struct Case {
        Point point;
        QString text;
    };
    const Case cases[] = {
        {rowPoint(1, 100),
         name + QString::fromUtf8(" ： [ダブルクリック]プロパティ、[右クリック]メニュー、"
                                  "[左ドラッグ]マスク順序移動、[Ctrl+クリック]マスク=>選択範囲")},
        {{list.x + 10, list.y + list.h - 2},
         QString::fromUtf8("選択範囲・マスク一覧 ： [右クリック]メニュー")},
    };
    for (const Case &c : cases) {
        Point at = c.point;
        QString text;
        std::uint32_t id = MaskWnd::kListPart;
        ASSERT_TRUE(wnd->partHint(MaskWnd::kListPart, &at, {}, &text, &id));
        EXPECT_EQ(text, c.text);
    }
    // The tool bar's first button, with the selection chosen and empty.
    UIToolBarCtrl *bar = wnd->toolBar();
    ASSERT_NE(bar, nullptr);
    wnd->show();
    QWidget *button = bar->widgetForAction(bar->action(0));
    const QPoint centre = button->mapTo(wnd->clientArea(), button->rect().center());
    Point at{centre.x(), centre.y()};
    QString text;
    std::uint32_t id = MaskWnd::kToolBarPart;
    ASSERT_TRUE(wnd->partHint(MaskWnd::kToolBarPart, &at, {}, &text, &id));
    EXPECT_EQ(text, QString::fromUtf8("[マスク=>選択範囲]このマスクを選択範囲にする"));
    EXPECT_EQ(id >> 16, 0u);
}

TEST_F(MaskWndTest, ChoosingARowAndTakingAMaskIntoTheSelection) {
    ASSERT_EQ(wnd->listHandler().rowCount(), 3);
    const std::uint32_t serial = doc->latestUndoSerial();
    press(rowPoint(2, 120));
    EXPECT_EQ(wnd->panel(), 2);
    EXPECT_EQ(doc->latestUndoSerial(), serial) << "choosing a row is no command";
    EXPECT_FALSE(paper().hasSelection(nullptr));
    keys = Qt::ControlModifier;
    press(rowPoint(1, 120));
    EXPECT_TRUE(paper().hasSelection(nullptr));
    EXPECT_EQ(wnd->panel(), 2) << "Ctrl+click combines without choosing";
}

TEST_F(MaskWndTest, InvertAndDeleteFollowThePanel) {
    // An empty selection inverted selects everything; deleting then clears it.
    wnd->selectPanel(0);
    CommandState state;
    ASSERT_TRUE(wnd->ownCommandState(MaskWnd::kDelete, state));
    EXPECT_FALSE(state.enabled) << "nothing to clear";
    EXPECT_TRUE(wnd->onWindowCommand(MaskWnd::kInvert));
    EXPECT_TRUE(paper().hasSelection(nullptr));
    EXPECT_TRUE(wnd->onWindowCommand(MaskWnd::kDelete));
    EXPECT_FALSE(paper().hasSelection(nullptr));
    // On a mask's row, delete removes the mask; undo brings it back.
    wnd->selectPanel(2);
    EXPECT_TRUE(wnd->onWindowCommand(MaskWnd::kDelete));
    EXPECT_EQ(paper().maskCount(), 2);
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(paper().maskCount(), 3);
    EXPECT_FALSE(wnd->onWindowCommand(12345));
    // The tool bar's delete button follows its rule: nothing to clear on the empty selection.
    wnd->selectPanel(0);
    wnd->updateCmdUI(nullptr, false);
    ASSERT_NE(wnd->toolBar(), nullptr);
    EXPECT_FALSE(wnd->toolBar()->state(MaskWnd::kDelete) & uitb::kEnabled);
    EXPECT_TRUE(wnd->toolBar()->state(MaskWnd::kInvert) & uitb::kEnabled);
}

TEST_F(MaskWndTest, PreviewDragsCombineAndCopyAndRowDragsReorder) {
    // Mask 1's preview dropped onto the selection's row replaces the selection.
    const Point preview1 = rowPoint(1, 12);
    drag(preview1, rowPoint(0, 100));
    EXPECT_TRUE(paper().hasSelection(nullptr));
    // Dropped between rows 1 and 2, it inserts a copy as a new mask.
    drag(preview1, rowPoint(2, 100, 0));
    EXPECT_EQ(paper().maskCount(), 4);
    // A row dragged to another place reorders the masks.
    MaskInfo before;
    ASSERT_TRUE(paper().maskInfo(3, before));
    const std::string name = before.name != nullptr ? *before.name : std::string();
    drag(rowPoint(3, 120), rowPoint(1, 120, 0));
    MaskInfo after;
    ASSERT_TRUE(paper().maskInfo(1, after));
    EXPECT_EQ(after.name != nullptr ? *after.name : std::string(), name);
}

TEST_F(MaskWndTest, APreviewDragShowsTheCombinationOfTheKeysHeld) {
    const auto picture = [](const QCursor &c) { return c.pixmap().toImage(); };
    const Point preview1 = rowPoint(1, 12);
    wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, preview1));
    ASSERT_TRUE(wnd->listHandler().rowList()->dragging());
    // The selection is empty, yet the keys choose add, subtract or intersect for the drop.
    struct Case {
        Qt::KeyboardModifiers keys;
        int operation; // 0: the arrow
    } cases[] = {{Qt::ControlModifier | Qt::AltModifier, 4},
                 {Qt::NoModifier, 0},
                 {Qt::ControlModifier | Qt::ShiftModifier, 3},
                 {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 5},
                 {Qt::ControlModifier, 2}};
    std::int32_t y = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        keys = c.keys;
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, rowPoint(0, 100, y++)));
        const QCursor shown = wnd->clientArea()->cursor();
        if (c.operation == 0) {
            EXPECT_EQ(shown.shape(), Qt::ArrowCursor);
        } else {
            EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
            EXPECT_EQ(picture(shown), picture(combineCursor(c.operation)));
        }
    }
    wnd->parts.dispatchKey(UIKey{Qt::Key_Escape, {}, false});
    EXPECT_FALSE(paper().hasSelection(nullptr)) << "a cancelled drag drops nothing";
}

TEST_F(MaskWndTest, ARowDraggedOntoTheNewMaskButtonPressesItOnlyFromTheSelection) {
    wnd->show();
    UIToolBarCtrl *bar = wnd->toolBar();
    ASSERT_NE(bar, nullptr);
    int newMask = -1;
    for (int i = 0; i < bar->buttonCount(); ++i)
        if (bar->button(i).command == MaskWnd::kNewMask)
            newMask = i;
    ASSERT_GE(newMask, 0);
    QWidget *button = bar->widgetForAction(bar->action(newMask));
    const QPoint centre = button->mapTo(wnd->clientArea(), button->rect().center());
    const Point over{centre.x(), centre.y()};
    // A mask's row chooses the mask: the button stays up. The selection's row presses it.
    for (const auto &[row, pressed] : {std::pair{1, -1}, std::pair{0, newMask}}) {
        SCOPED_TRACE(row);
        const Point from = rowPoint(row, 120);
        wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, from));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {from.x, from.y + 4}));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, over));
        EXPECT_EQ(wnd->listHandler().pressedButton(), pressed);
        wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, over));
        EXPECT_EQ(wnd->listHandler().pressedButton(), -1);
    }
    // Only the drop from the selection's row sends the button's command, once the drag ended.
    EXPECT_TRUE(toolFrame.routed.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(toolFrame.routed.size(), 1u);
    EXPECT_EQ(toolFrame.routed[0], MaskWnd::kNewMask);
}

} // namespace
} // namespace morvane
