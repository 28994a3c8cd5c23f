// The layer window over a real document: rows of a stack with a folder, the eye, selection,
// blend mode, protections, the throttled opacity preview, drags that reorder the stack, folding,
// and the properties dialog.
#include "gui/toolwnd/layerWnd.h"

#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/opacityPercent.h"
#include "gui/doc/docTestSupport.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/modes/modeMngr.h"
#include "gui/tools/layerToolState.h"
#include "gui/uiframe/uiTestSupport.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class DocToolFrame : public FakeToolFrame {
public:
    ToolWndDocument *activeDocument() override { return doc; }
    CZarelDoc *doc = nullptr;
};

class LayerWndTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_TRUE(doc->newPaper({64, 48}));
        toolFrame.doc = doc.get();
        DockWndDefault defaults = windowDefaults(190, 250);
        defaults.index = LayerWnd::kIndex;
        wnd = std::make_unique<LayerWnd>();
        wnd->modifiers = [this] { return keys; };
        wnd->clock = [this] { return now; };
        ASSERT_TRUE(wnd->createWindow(&toolFrame, nullptr, defaults));
    }
    void TearDown() override {
        wnd.reset();
        DocFixture::TearDown();
    }

    // Adds a layer (32783) or a folder (33268) above the active layer, as the tool bar does.
    void add(int command) {
        ASSERT_TRUE(doc->runCommand(command));
        wnd->refresh(false);
    }
    PaperIF &paper() { return doc->paperIF(); }
    LayerInfo info(std::int32_t layer) {
        LayerInfo i;
        resetLayerInfo(i, LayerInfo::kFolder);
        EXPECT_TRUE(paper().layerInfo(layer, i));
        return i;
    }
    // A point of list row r in client coordinates, x from the row's left edge.
    Point rowPoint(std::int32_t r, std::int32_t x, std::int32_t y = 17) {
        const Box list = wnd->parts.part(LayerWnd::kListPart)->rect();
        return {list.x + x, list.y + r * LayerListHandler::kRowHeight + y};
    }
    void click(Point p) {
        wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, p));
        wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, p));
    }
    void dragRow(Point from, Point to) {
        wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, from));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {from.x, from.y + 3}));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, to));
        wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, to));
    }
    std::vector<std::int32_t> depths() {
        std::vector<std::int32_t> d;
        for (std::int32_t i = 0; i < paper().layerCount(); ++i)
            d.push_back(info(i).attrs.depth);
        return d;
    }

    DocToolFrame toolFrame;
    std::unique_ptr<LayerWnd> wnd;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    std::int64_t now = 1000;
};

TEST_F(LayerWndTest, RowsFollowTheStackAndTheEyeHidesWithUndo) {
    add(32783);
    EXPECT_EQ(wnd->listHandler().stack().rowCount(), 2);
    // The top row is the new layer; its eye hides it, undo shows it again.
    const std::int32_t top = paper().layerCount() - 1;
    click(rowPoint(0, 8, 8));
    EXPECT_EQ(info(top).attrs.visible, 0);
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(info(top).attrs.visible, 1);
    // A click on the bottom row's name makes it active; no command.
    const std::uint32_t serial = doc->latestUndoSerial();
    click(rowPoint(1, 100));
    EXPECT_EQ(paper().activeLayer(), 0);
    EXPECT_EQ(doc->latestUndoSerial(), serial);
}

TEST_F(LayerWndTest, BlendModeAndProtectionsSendAttributes) {
    auto *choice = wnd->parts.part(LayerWnd::kBlendPart);
    ASSERT_NE(choice, nullptr);
    BlendPopupHandler blend(*wnd);
    blend.sender = choice;
    EXPECT_TRUE(blend.select(1));
    EXPECT_EQ(info(paper().activeLayer()).attrs.blendMode, 1);
    const std::uint32_t serial = doc->latestUndoSerial();
    EXPECT_FALSE(blend.select(1)) << "the same mode again sends nothing";
    EXPECT_EQ(doc->latestUndoSerial(), serial);
    EXPECT_EQ(blend.itemText(0), QString::fromUtf8("乗算"));

    click({wnd->parts.part(LayerWnd::kColorProtectPart)->rect().x + 3, 14});
    EXPECT_EQ(info(paper().activeLayer()).attrs.colorProtect, 255);
    click({wnd->parts.part(LayerWnd::kAlphaProtectPart)->rect().x + 3, 14});
    EXPECT_EQ(info(paper().activeLayer()).attrs.alphaProtect, 1);

    // A folder has neither a mode to choose nor protections.
    add(33268);
    ASSERT_TRUE(info(paper().activeLayer()).isFolder);
    EXPECT_EQ(blend.itemText(0), QString::fromUtf8("[フォルダ]"));
    EXPECT_FALSE(blend.canOpen());
    EXPECT_TRUE(wnd->parts.part(LayerWnd::kColorProtectPart)->isDisabled());
}

// The protection boxes are drawn for the layer active at the draw, though no refresh of the
// window came between the change and the draw (a command, then its undo, from the menu).
TEST_F(LayerWndTest, ProtectionBoxesFollowTheActiveLayerAtEachDraw) {
    auto protectionsDisabled = [this] {
        DibDC32 &buffer = wnd->parts.buffer();
        wnd->parts.paint(buffer, Box{0, 0, buffer.width, std::abs(buffer.height)});
        const bool color = wnd->parts.part(LayerWnd::kColorProtectPart)->isDisabled();
        EXPECT_EQ(wnd->parts.part(LayerWnd::kAlphaProtectPart)->isDisabled(), color);
        return color;
    };
    wnd->refresh(false);
    EXPECT_FALSE(protectionsDisabled());
    ASSERT_TRUE(doc->runCommand(33268));
    ASSERT_TRUE(info(paper().activeLayer()).isFolder);
    EXPECT_TRUE(protectionsDisabled()) << "a folder has no protections";
    ASSERT_TRUE(doc->doUndo(true));
    ASSERT_FALSE(info(paper().activeLayer()).isFolder);
    EXPECT_FALSE(protectionsDisabled()) << "the layer under the undone folder has them again";
}

TEST_F(LayerWndTest, OpacityPreviewIsThrottledAndTheReleaseSendsOnce) {
    const std::uint32_t serial = doc->latestUndoSerial();
    wnd->opacityDragStarted();
    wnd->opacityDragTo(80);
    EXPECT_EQ(wnd->lastShownPercent(), 80);
    EXPECT_EQ(wnd->previewByte, percentToByte(80));
    // Within 200 ms the positions wait; only the last one is kept.
    now += 50;
    wnd->opacityDragTo(60);
    now += 50;
    wnd->opacityDragTo(40);
    EXPECT_EQ(wnd->lastShownPercent(), 80);
    EXPECT_EQ(wnd->pendingPercent(), 40);
    EXPECT_TRUE(wnd->previewTimer().isActive());
    now += 50;
    wnd->deferredPreview();
    EXPECT_EQ(wnd->lastShownPercent(), 80) << "still inside the interval";
    now += 60;
    wnd->deferredPreview();
    EXPECT_EQ(wnd->lastShownPercent(), 40);
    EXPECT_EQ(wnd->pendingPercent(), -1);
    EXPECT_EQ(doc->latestUndoSerial(), serial) << "previews are no commands";
    const std::int32_t final = 0;
    wnd->opacityDragEnded(&final);
    EXPECT_EQ(info(paper().activeLayer()).attrs.opacity, 2) << "0 % stores the byte 2";
    EXPECT_NE(doc->latestUndoSerial(), serial);
    EXPECT_EQ(wnd->previewLayer, -1);

    // A cancelled drag sends nothing.
    const std::uint32_t after = doc->latestUndoSerial();
    wnd->opacityDragStarted();
    now += 500;
    wnd->opacityDragTo(70);
    wnd->opacityDragEnded(nullptr);
    EXPECT_EQ(doc->latestUndoSerial(), after);
    EXPECT_EQ(info(paper().activeLayer()).attrs.opacity, 2);
}

TEST_F(LayerWndTest, DragsReorderAndNestLayers) {
    // Stack: 0 paper layer, 1 layer, 2 folder {3 layer}: a layer added over a folder joins it.
    add(32783);
    add(33268);
    add(32783);
    ASSERT_EQ(paper().layerCount(), 4);
    ASSERT_TRUE(info(2).isFolder);
    ASSERT_EQ(depths(), (std::vector<std::int32_t>{0, 0, 0, 1}));
    const LayerStack &stack = wnd->listHandler().stack();
    // Layer 1 dropped onto the folder's row becomes its lowest member.
    dragRow(rowPoint(stack.listRowOf(1), 100), rowPoint(stack.listRowOf(2), 100));
    ASSERT_TRUE(info(1).isFolder);
    EXPECT_EQ(info(1).folderChildCount, 2);
    EXPECT_EQ(depths(), (std::vector<std::int32_t>{0, 0, 1, 1}));
    // The bottom layer dragged above the folder's top member stays in the folder unless the
    // pointer moved a full level left.
    const Point bottom = rowPoint(stack.rowCount() - 1, 100);
    dragRow(bottom, rowPoint(0, 100 - 15, 2));
    EXPECT_TRUE(info(0).isFolder);
    EXPECT_EQ(depths(), (std::vector<std::int32_t>{0, 1, 1, 0}));
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(depths(), (std::vector<std::int32_t>{0, 0, 1, 1}));
    // The top layer dragged a level's width left over its own row leaves the folder; less
    // than that keeps it in.
    dragRow(rowPoint(0, 100), rowPoint(0, 100 - 14));
    EXPECT_EQ(depths(), (std::vector<std::int32_t>{0, 0, 1, 1}));
    dragRow(rowPoint(0, 100), rowPoint(0, 100 - 15));
    EXPECT_EQ(depths(), (std::vector<std::int32_t>{0, 0, 1, 0}));
}

TEST_F(LayerWndTest, ADraggedFolderMarksItsMembersUntilTheDragEnds) {
    // Stack: 0 paper layer, 1 layer, 2 folder {3, 4}.
    add(32783);
    add(33268);
    add(32783);
    add(32783);
    ASSERT_EQ(info(2).folderChildCount, 2);
    const LayerStack &stack = wnd->listHandler().stack();
    DibDC32 &buffer = wnd->parts.buffer();
    const Box area = wnd->listHandler().rowList()->listArea();
    // The background of layer's row, right of any indent.
    const auto rowColor = [&](std::int32_t layer) {
        wnd->parts.paint(buffer, Box{0, 0, buffer.width, std::abs(buffer.height)});
        return QColor(
            buffer.surface().pixel(area.x + 150, area.y + stack.listRowOf(layer) * 34 + 5));
    };
    const QColor row(224, 224, 224), dragged(168, 168, 231), group(200, 200, 231);
    const Point folder = rowPoint(stack.listRowOf(2), 100);
    wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, folder));
    wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {folder.x, folder.y + 20}));
    ASSERT_TRUE(wnd->listHandler().rowList()->dragging());
    const std::pair<std::int32_t, QColor> during[] = {
        {0, row}, {1, row}, {2, dragged}, {3, group}, {4, group}};
    for (const auto &[layer, color] : during)
        EXPECT_EQ(rowColor(layer), color) << layer;
    wnd->parts.dispatchKey(UIKey{Qt::Key_Escape, {}, false});
    for (std::int32_t layer : {3, 4})
        EXPECT_EQ(rowColor(layer), row) << layer;
    // A plain layer's drag marks its own row only.
    const Point layer1 = rowPoint(stack.listRowOf(1), 100);
    wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, layer1));
    EXPECT_EQ(rowColor(1), dragged);
    EXPECT_EQ(rowColor(2), row);
    EXPECT_EQ(rowColor(3), row);
    wnd->parts.dispatchKey(UIKey{Qt::Key_Escape, {}, false});
}

TEST_F(LayerWndTest, DoubleClickFoldsAFolderWithoutACommand) {
    add(33268);
    add(32783);
    const std::int32_t folder = 1;
    ASSERT_TRUE(info(folder).isFolder);
    const std::int32_t rowsOpen = wnd->listHandler().stack().rowCount();
    const std::uint32_t serial = doc->latestUndoSerial();
    const std::int32_t row = wnd->listHandler().stack().listRowOf(folder);
    const Point icon = rowPoint(row, 10 * wnd->listHandler().stack().indentLevels(folder) + 30);
    wnd->parts.dispatchMouse(UIMouse::doubleClick(Qt::LeftButton, icon));
    EXPECT_EQ(info(folder).collapsed, 1);
    EXPECT_EQ(doc->latestUndoSerial(), serial);
    ASSERT_GT(info(folder).folderChildCount, 0);
    EXPECT_LT(wnd->listHandler().stack().rowCount(), rowsOpen);
}

// A collapsed folder looks otherwise than an open one, also on a desktop whose icon theme
// lacks the open folder.
TEST_F(LayerWndTest, AFolderShowsAClosedAndAnOpenIcon) {
    const QImage closed = wnd->listHandler().folderIcon(true).pixmap(32).toImage();
    const QImage open = wnd->listHandler().folderIcon(false).pixmap(32).toImage();
    EXPECT_FALSE(closed.isNull());
    EXPECT_FALSE(open.isNull());
    EXPECT_NE(closed, open);
}

TEST_F(LayerWndTest, WithoutDoubleClicksTheSecondPressIsAPlainPress) {
    add(33268);
    add(32783);
    const std::int32_t folder = 1;
    for (const bool doubleClicks : {true, false}) {
        SCOPED_TRACE(doubleClicks);
        ListWndSettings settings;
        settings.doubleClicks = doubleClicks;
        LayerWnd w(settings);
        w.modifiers = [] { return Qt::KeyboardModifiers(); };
        DockWndDefault defaults = windowDefaults(190, 250);
        defaults.index = LayerWnd::kIndex;
        ASSERT_TRUE(w.createWindow(&toolFrame, nullptr, defaults));
        w.refresh(false);
        const std::int32_t was = info(folder).collapsed;
        const Box list = w.parts.part(LayerWnd::kListPart)->rect();
        const std::int32_t row = w.listHandler().stack().listRowOf(folder);
        const QPointF icon(list.x + 10 * w.listHandler().stack().indentLevels(folder) + 30,
                           list.y + row * LayerListHandler::kRowHeight + 17);
        // A double click as the window system delivers it.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, icon, w.clientArea()->mapToGlobal(icon), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w.clientArea(), &e);
        }
        // Only a window that takes double clicks folds (or opens) the folder.
        EXPECT_EQ(info(folder).collapsed != was, doubleClicks);
    }
}

// At the window's design size every button of the bar shows, none folded into an overflow
// menu or cut off by the window's edge.
TEST_F(LayerWndTest, EveryToolButtonShowsInsideTheWindow) {
    wnd->show();
    UIToolBarCtrl *bar = wnd->toolBar();
    ASSERT_NE(bar, nullptr);
    const QWidget *client = wnd->clientArea();
    for (int i = 0; i < bar->buttonCount(); ++i) {
        if (bar->button(i).style & uitb::kSeparator)
            continue;
        SCOPED_TRACE(bar->button(i).command);
        const QWidget *button = bar->widgetForAction(bar->action(i));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        const QRect shown(button->mapTo(client, QPoint(0, 0)), button->size());
        EXPECT_TRUE(client->rect().contains(shown)) << shown.x() << "," << shown.y();
    }
}

TEST_F(LayerWndTest, ARowDroppedOnAToolButtonRunsItsCommandOnThatLayer) {
    add(32783);
    add(32783);
    wnd->show();
    UIToolBarCtrl *bar = wnd->toolBar();
    ASSERT_NE(bar, nullptr);
    // The delete button, the last entry in the default order.
    const int last = bar->buttonCount() - 1;
    ASSERT_EQ(bar->button(last).command, 32784);
    QWidget *button = bar->widgetForAction(bar->action(last));
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapTo(wnd->clientArea(), button->rect().center());
    // The bottom row (layer 0) is dragged onto it: the press made it the active layer.
    const Point from = rowPoint(2, 100);
    wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, from));
    wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {from.x, from.y + 5}));
    wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {centre.x(), centre.y()}));
    EXPECT_EQ(wnd->listHandler().pressedButton(), last);
    EXPECT_TRUE(qobject_cast<QToolButton *>(button)->isDown());
    const std::vector<std::int32_t> before = depths();
    wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, {centre.x(), centre.y()}));
    EXPECT_EQ(paper().activeLayer(), 0);
    EXPECT_EQ(wnd->listHandler().pressedButton(), -1);
    EXPECT_FALSE(qobject_cast<QToolButton *>(button)->isDown());
    // No reorder; the command goes out once the drag has ended.
    EXPECT_EQ(depths(), before);
    EXPECT_TRUE(toolFrame.routed.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(toolFrame.routed.size(), 1u);
    EXPECT_EQ(toolFrame.routed[0], 32784);
}

TEST_F(LayerWndTest, PropertiesDialogSendsOnlyAChange) {
    int opened = 0;
    DocumentSender::setLayerPropertiesDialog(
        [&](QWidget *, PaperIF &p, std::int32_t layer, LayerInfo &edited) {
            ++opened;
            EXPECT_TRUE(doc->propertyDialogOpen);
            resetLayerInfo(edited, 0);
            p.layerInfo(layer, edited);
            if (opened == 2)
                edited.name = "影";
            return true;
        });
    const std::int32_t active = paper().activeLayer();
    EXPECT_FALSE(wnd->showProperties(active)) << "an unchanged record sends nothing";
    EXPECT_TRUE(wnd->showProperties(active));
    EXPECT_EQ(info(active).name, "影");
    EXPECT_FALSE(doc->propertyDialogOpen);
    // While a dialog is open no second one opens.
    doc->propertyDialogOpen = true;
    EXPECT_FALSE(wnd->showProperties(active));
    EXPECT_EQ(opened, 2);
    doc->propertyDialogOpen = false;
    DocumentSender::setLayerPropertiesDialog({});
}

TEST_F(LayerWndTest, AltClickOnAnEyeShowsOnlyThatLayerThenAll) {
    add(32783);
    add(32783);
    keys = Qt::AltModifier;
    click(rowPoint(0, 8, 8));
    const std::int32_t top = paper().layerCount() - 1;
    for (std::int32_t i = 0; i < paper().layerCount(); ++i)
        EXPECT_EQ(info(i).attrs.visible != 0, i == top) << i;
    click(rowPoint(0, 8, 8));
    for (std::int32_t i = 0; i < paper().layerCount(); ++i)
        EXPECT_EQ(info(i).attrs.visible, 1) << i;
}

TEST_F(LayerWndTest, RightClickSelectsAndOpensTheRowsMenu) {
    add(33268);
    add(32783);
    const std::int32_t folderRow = wnd->listHandler().stack().listRowOf(1);
    QStringList items;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                items << a->text();
            menu->close();
        }
    });
    poll.start(10);
    wnd->parts.dispatchMouse(UIMouse::press(Qt::RightButton, rowPoint(folderRow, 100)));
    EXPECT_EQ(paper().activeLayer(), 1);
    // The folder's menu, with the folder commands.
    EXPECT_TRUE(items.contains(QString::fromUtf8("レイヤフォルダの解除(&U)")))
        << items.join(u'|').toStdString();
}

TEST_F(LayerWndTest, ALayerPickedWhileAMoveToolHoldsTheDocumentEndsTheToolFirst) {
    add(32783);
    ASSERT_EQ(paper().activeLayer(), 1);
    // The tools of mode 6 as the view knows them.
    ModeMngr modes;
    ASSERT_TRUE(modes.init({}));
    CZarelView::services() = {&modes, nullptr};
    // The move tools with key moves commit a pending move on the layer it moves; the rect
    // tracker ends; the other held sub-modes refuse.
    struct Case {
        int sub;
        bool keyMove;
        bool taken;
        bool sendsMove;
    };
    const Case cases[] = {
        {7, true, true, true},    {9, true, true, true},    {7, false, true, false},
        {10, false, true, false}, {5, false, false, false}, {8, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sub);
        DocumentSender sender(*doc);
        LayerSenders(sender).setActiveLayer(1);
        modes.setModeValue(nullptr, {6, c.sub}, true, false);
        view->setMode(6);
        LayerToolState &state = LayerToolState::of(*view);
        state.keyMove = c.keyMove;
        state.offset = c.keyMove ? Point{3, 2} : Point{};
        state.frameShown = c.sub == 10;
        frame.mode = 6;
        frame.subMode = c.sub;
        const std::uint32_t serial = doc->latestUndoSerial();
        EXPECT_EQ(wnd->selectLayer(0), c.taken);
        EXPECT_EQ(paper().activeLayer(), c.taken ? 0 : 1);
        EXPECT_EQ(doc->latestUndoSerial() != serial, c.sendsMove);
        if (c.taken) {
            EXPECT_FALSE(state.keyMove);
            EXPECT_FALSE(state.frameShown);
        }
        frame.mode = frame.subMode = 0;
        if (c.sendsMove) {
            ASSERT_TRUE(doc->doUndo(true));
        }
    }
    CZarelView::services() = {};
}

TEST_F(LayerWndTest, TheListCursorFollowsTheKeysAndThePlace) {
    add(32783);
    const auto picture = [](const QCursor &c) { return c.pixmap().toImage(); };
    struct Case {
        Qt::KeyboardModifiers keys;
        bool selection;
        Point at;
        Qt::CursorShape shape;
        int operation; // the combination shown for a bitmap cursor
    };
    const Case cases[] = {
        {Qt::NoModifier, false, rowPoint(1, 100), Qt::ArrowCursor, 0},
        // Ctrl on a thumbnail: the empty selection is always replaced.
        {Qt::ControlModifier | Qt::ShiftModifier, false, rowPoint(1, 40), Qt::BitmapCursor, 2},
        {Qt::ControlModifier | Qt::AltModifier, true, rowPoint(1, 40), Qt::BitmapCursor, 4},
        {Qt::ControlModifier, true, rowPoint(1, 100), Qt::ArrowCursor, 0},
        // Alt at the edge between the rows: the upper layer can be clipped.
        {Qt::AltModifier, false, rowPoint(1, 100, 3), Qt::SplitVCursor, 0},
        {Qt::AltModifier, false, rowPoint(1, 100), Qt::ArrowCursor, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        DocumentSender sender(*doc);
        if (c.selection)
            ASSERT_TRUE(SelectionSenders(sender).cmdSelection());
        else
            SelectionSenders(sender).cmdDeselect(-2);
        keys = c.keys;
        wnd->parts.setCursorAt(c.at);
        const QCursor shown = wnd->clientArea()->cursor();
        EXPECT_EQ(shown.shape(), c.shape);
        if (c.operation != 0) {
            EXPECT_EQ(picture(shown), picture(combineCursor(c.operation)));
        }
    }
}

TEST_F(LayerWndTest, ListDrawing) {
    add(33268);
    add(32783);
    wnd->refresh(false);
    DibDC32 &buffer = wnd->parts.buffer();
    wnd->parts.paint(buffer, Box{0, 0, buffer.width, std::abs(buffer.height)});
    const Box area = wnd->listHandler().rowList()->listArea();
    const QImage shot = buffer.surface().copy(QRect(area.x, area.y, area.w, 3 * 34));
    const char *dir = std::getenv("LAYER_LIST_SHOT");
    if (dir != nullptr)
        shot.save(QString::fromUtf8(dir) + QStringLiteral("/layerList.png"));
    // The active row's background, and the frame of every row.
    const std::int32_t activeRow = wnd->listHandler().stack().listRowOf(paper().activeLayer());
    const std::int32_t indent = 10 * wnd->listHandler().stack().indentLevels(paper().activeLayer());
    EXPECT_EQ(QColor(shot.pixel(indent + 150, activeRow * 34 + 5)), QColor(200, 200, 231));
    EXPECT_EQ(QColor(shot.pixel(indent, activeRow * 34 + 20)), QColor(119, 119, 119));
}

} // namespace
} // namespace morvane
