// The frame's key handling around the shortcuts, its typed error calls, the status line's
// prompts, the pen-size wheel, the application as the last command target, the tools it
// starts with, and the tablet that opens only for a pen.
#include "gui/app/frameKeyRouter_p.h"
#include "gui/app/frameSizeLock_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/base/appCursors.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/tabletEvents.h"
#include "gui/platform/wintabTablet.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace morvane {
namespace {

struct RecordingToolWindows : ToolWindowKeys {
    int toggles = 0;
    std::vector<int> hooked;
    bool dragging = false;
    void toggleHideAll() override { ++toggles; }
    bool onKeyStateChanged(int index) override {
        hooked.push_back(index);
        return true;
    }
    bool dockDragActive() const override { return dragging; }
};

struct RecordingTarget : CommandTarget {
    std::vector<int> ran;
    bool runCommand(int id) override {
        ran.push_back(id);
        return true;
    }
    bool commandState(int, CommandState &state) override {
        state.checked = true;
        return true;
    }
};

class FrameRouting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        profile.prfPath = profileFolder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        frame->setToolWindowKeys(&tools);
        frame->setApplicationTarget(&app);
        frame->resize(640, 480);
        frame->show();
    }
    void TearDown() override {
        frame.reset();
        CZarelView::settings() = ViewSettings{};
        CZarelView::services() = {};
    }

    RecordingMessageSink::Installed sink;
    TempDir profileFolder;
    AppProfile profile;
    ExtProfile ext{profile};
    RecordingToolWindows tools;
    RecordingTarget app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameRouting, StartsWithTheBrushAndServesTheViews) {
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{1, 0}));
    EXPECT_EQ(CZarelView::services().modes, &frame->modeMngr());
    EXPECT_NE(CZarelView::services().host, nullptr);
}

// Without a pen the tablet opens no context: タブレットの再初期化 carries no tick (and About reads
// "NOT Opened."); the first event of a pen that comes later opens it.
TEST_F(FrameRouting, TheTabletIsOpenOnlyOnceAPenIsThere) {
    ASSERT_FALSE(penDeviceKnown());
    ASSERT_NE(frame->wintabTablet(), nullptr);
    EXPECT_FALSE(frame->wintabTablet()->contextOpen);
    CommandState state = frame->commandState(cmd::kTabletReinit);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    frame->runCommand(cmd::kTabletReinit);
    EXPECT_FALSE(frame->commandState(cmd::kTabletReinit).checked);

    // The pen comes while the program is the active one (in the background it is let go).
    frame->activateWindow();
    for (int i = 0; i < 100 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i)
        QApplication::processEvents();
    QTabletEvent enter = proximityEvent(true);
    QApplication::sendEvent(qApp, &enter);
    EXPECT_TRUE(frame->wintabTablet()->contextOpen);
    EXPECT_TRUE(frame->commandState(cmd::kTabletReinit).checked);
}

TEST_F(FrameRouting, TabTogglesTheToolWindowsOncePerPressButNotInATextField) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    // Without a focus the window itself is offered the key.
    frame->clearFocus();
    QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
    EXPECT_TRUE(frame->handleToolKey(receiver, tab));
    EXPECT_TRUE(frame->handleToolKey(receiver, held));
    EXPECT_TRUE(frame->handleToolKey(receiver, held));
    EXPECT_EQ(tools.toggles, 1);

    auto *field = new QLineEdit(frame.get());
    field->show();
    frame->activateWindow();
    field->setFocus();
    if (QApplication::focusWidget() == field) {
        EXPECT_FALSE(frame->handleToolKey(field, tab));
        EXPECT_EQ(tools.toggles, 1);
    }
}

// The display repeats a held key as a release and a press of the same moment, which the toolkit
// does not always mark as a repeat: those presses toggle nothing, a press after a real release
// does.
TEST_F(FrameRouting, AHeldTabRepeatedAsReleaseAndPressTogglesOnce) {
    frame->clearFocus();
    QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
    const auto key = [&](QEvent::Type type, std::uint64_t time) {
        QKeyEvent event(type, Qt::Key_Tab, Qt::NoModifier);
        event.setTimestamp(time);
        frame->handleToolKey(receiver, event);
    };
    key(QEvent::KeyPress, 1000);
    for (std::uint64_t t = 1500; t < 2000; t += 30) {
        key(QEvent::KeyRelease, t);
        key(QEvent::KeyPress, t);
    }
    key(QEvent::KeyRelease, 2100);
    EXPECT_EQ(tools.toggles, 1);
    key(QEvent::KeyPress, 2400);
    key(QEvent::KeyRelease, 2500);
    EXPECT_EQ(tools.toggles, 2);
}

TEST_F(FrameRouting, ModifierKeysReachTheToolWindowsThatFollowThem) {
    QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(frame->handleToolKey(receiver, shiftDown));
    EXPECT_FALSE(frame->handleToolKey(receiver, shiftUp));
    EXPECT_EQ(tools.hooked, (std::vector<int>{12, 2, 3, 8, 6, 12, 2, 3, 8, 6}));
    tools.hooked.clear();
    tools.dragging = true;
    EXPECT_FALSE(frame->handleToolKey(receiver, shiftDown));
    EXPECT_TRUE(tools.hooked.empty());
}

TEST_F(FrameRouting, TheFramesOwnKeysWorkUnderTheUsersShortcuts) {
    // Ctrl+Insert is no built-in shortcut; the frame's own row copies. Nothing before the
    // application takes the command without a document.
    const QKeyEvent ctrlInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    const QKeyEvent shiftDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    const QKeyEvent altQ(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(frame->keys().translateShortcut(ctrlInsert));
    EXPECT_TRUE(frame->keys().translateShortcut(shiftDelete));
    EXPECT_FALSE(frame->keys().translateShortcut(altQ));
    // Shift+Delete is bound in both tables: the user's binding (erase) wins over the frame's
    // (cut).
    EXPECT_EQ(app.ran, (std::vector<int>{57634, 32846}));
    // The application answers for the state of what it runs.
    EXPECT_TRUE(frame->commandState(57634).checked);
}

TEST_F(FrameRouting, ErrorsAreShownByCodeOrByText) {
    struct Case {
        std::int32_t code;
        const char *text;
    };
    const Case cases[] = {
        {34, "モードの初期化に失敗しました！ (34)\n"},
        {36, "ビューポートの初期化に失敗しました！ (36)\n"},
        {69, "不正なエラーコードです！(00000045)\n"},
        {-1, "不正なエラーコードです！(ffffffff)\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(frame->showErrorCode(c.code), 1);
    EXPECT_EQ(frame->showErrorText("ファイルが見つかりません。\n"), 1);
    const auto shown = sink.texts(RecordingMessageSink::Kind::Warning);
    ASSERT_EQ(shown.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown[i], cases[i].text);
    EXPECT_EQ(shown.back(), "ファイルが見つかりません。\n");
}

TEST_F(FrameRouting, MenuPromptsOfAListShareTheFirstItemsText) {
    struct Case {
        int id;
        int mapped;
    };
    const Case cases[] = {{38848, 38848}, {38879, 38848}, {38880, 38880}, {39455, 39424},
                          {39456, 39456}, {39551, 39520}, {39552, 39552}, {32771, 32771}};
    for (const Case &c : cases)
        EXPECT_EQ(CMainFrame::menuPromptId(c.id), c.mapped) << c.id;

    EXPECT_TRUE(frame->setHintPaneText(5, "hint"));
    frame->showMenuPrompt(39530, false);
    EXPECT_EQ(frame->statusBarEx()->pane(CMainFrame::kStatusPaneCount - 1).baseText,
              "最近使用したパレットを開きます (+Shift で追加読み込み)");
    // The hint shown before is gone, so the same hint is written again.
    EXPECT_TRUE(frame->setHintPaneText(5, "hint"));
    for (const auto &[id, popup] : {std::pair{100, false}, std::pair{39460, true}}) {
        frame->showMenuPrompt(id, popup);
        EXPECT_EQ(frame->statusBarEx()->pane(CMainFrame::kStatusPaneCount - 1).baseText, "レディ");
    }
}

// A menu no frame table built (a tool window's, a row's pop-up) reports its highlighted item
// to the status line once shown, and its closing brings the idle prompt back.
TEST_F(FrameRouting, AnyMenuShowsItsItemsPromptWhileHighlighted) {
    const auto line = [&] {
        return frame->statusBarEx()->pane(CMainFrame::kStatusPaneCount - 1).baseText;
    };
    QMenu menu;
    QAction *save = menu.addAction(QStringLiteral("レイヤの保存"));
    save->setData(33248);
    QAction *load = menu.addAction(QStringLiteral("レイヤの読み込み"));
    load->setData(33249);
    QMenu *sub = menu.addMenu(QStringLiteral("単色レイヤ"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    const struct {
        QAction *item;
        const char *shown;
    } cases[] = {{save, "現在選択されているレイヤを透明度付きで保存します"},
                 {load, "画像を新規レイヤとして読み込みます"},
                 {sub->menuAction(), "レディ"}};
    for (const auto &c : cases) {
        menu.setActiveAction(c.item);
        EXPECT_EQ(line(), QString::fromUtf8(c.shown));
    }
    menu.setActiveAction(save);
    menu.hide();
    EXPECT_EQ(line(), QStringLiteral("レディ"));
}

TEST_F(FrameRouting, TheWheelStepsThePenOnlyWhenSetTo) {
    std::vector<int> steps;
    QObject::connect(frame.get(), &CMainFrame::penRadiusStepRequested,
                     [&](int direction) { steps.push_back(direction); });
    EXPECT_FALSE(frame->onFrameWheel(-120));
    CZarelView::settings().toolWheelFunc = 2;
    EXPECT_TRUE(frame->onFrameWheel(-120));
    EXPECT_TRUE(frame->onFrameWheel(120));
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
}

TEST_F(FrameRouting, ViewReadyRefreshesOnlyForTheTrimmingAndTrackerTools) {
    EXPECT_EQ(frame->onViewReady(), 0);
    frame->modeMngr().setModeValue(nullptr, {6, 10}, false, false);
    EXPECT_EQ(frame->onViewReady(), 0); // no views open
}

TEST_F(FrameRouting, ToolRowKeysChooseTheRowsToolsWhileTheFrameIsEnabled) {
    // Z is the zoom row's key among the built-in shortcuts.
    const QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    struct Step {
        bool enabled;
        ToolPair after;
    };
    const Step steps[] = {
        {true, {Mode::kZoom, 0}},  // the row's tool
        {true, {Mode::kZoom, 1}},  // again: the row's next tool
        {false, {Mode::kZoom, 1}}, // a disabled frame takes the key and does nothing
        {true, {Mode::kZoom, 0}},
    };
    for (const Step &s : steps) {
        frame->setEnabled(s.enabled);
        EXPECT_EQ(frame->commandState(CMainFrame::kToolRowFirst + 17).enabled, s.enabled);
        EXPECT_TRUE(frame->keys().translateShortcut(z));
        EXPECT_EQ(frame->modeMngr().currentTool(), s.after);
    }
    // A tool chosen another way: the row's key starts from that tool.
    frame->modeMngr().setModeValue(nullptr, {Mode::kShapes, 2}, true, false);
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kToolRowFirst + 3));
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{Mode::kShapes, 1}));
    // The toggle form goes to the row's tool and back.
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kToolRowToggleFirst + 16));
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{Mode::kEyedropper, 1}));
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kToolRowToggleFirst + 16));
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{Mode::kShapes, 1}));
    EXPECT_TRUE(app.ran.empty()) << "the rows are the frame's, not the application's";
}

struct RecordingSizeLocks : SizeLockCopies {
    std::vector<bool> told;
    void setSizeLocked(bool locked) override { told.push_back(locked); }
};

TEST_F(FrameRouting, RefusedResizesOfferToLiftTheSizeLock) {
    RecordingSizeLocks copies;
    frame->sizeLock().setCopies(&copies);
    profile.lockResize = true;
    CommandState state = frame->commandState(CMainFrame::kSizeLockCommand);
    EXPECT_TRUE(state.checked);
    struct Round {
        bool locked;
        BoxResult answer;
        int last; // the answer to the fourth attempt
        bool lockedAfter;
    };
    // After a question the count starts again, so each round asks at its fourth attempt.
    for (const Round r :
         {Round{true, BoxResult::Cancel, -2, true}, Round{true, BoxResult::Ok, 2, false},
          Round{false, BoxResult::Ok, -3, false}}) {
        profile.lockResize = r.locked;
        sink.clear();
        sink.queueAnswer(r.answer);
        for (std::uintptr_t attempt = 1; attempt <= 3; ++attempt)
            EXPECT_EQ(frame->sizeLock().refused(attempt), 1);
        EXPECT_EQ(frame->sizeLock().refused(4), r.last);
        EXPECT_EQ(profile.lockResize, r.lockedAfter);
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::ConfirmWindow).size(), r.locked ? 1u : 0u);
    }
    EXPECT_EQ(copies.told, (std::vector<bool>{false}));
    // The Window menu's item switches the lock and every copy.
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kSizeLockCommand));
    EXPECT_TRUE(profile.lockResize);
    EXPECT_EQ(copies.told, (std::vector<bool>{false, true}));
}

TEST_F(FrameRouting, EachToolShowsItsCursorOnTheView) {
    CZarelView view(nullptr);
    struct Case {
        ToolPair tool;
        int resource; // 0: a system shape
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {{Mode::kZoom, 0}, 131, Qt::BitmapCursor},
        {{Mode::kZoom, 1}, 132, Qt::BitmapCursor},
        {{Mode::kEyedropper, 1}, 152, Qt::BitmapCursor},
        {{Mode::kBucket, 0}, 167, Qt::BitmapCursor},
        {{Mode::kShapes, 0}, 134, Qt::BitmapCursor},
        {{Mode::kBrush, 0}, AppCursors::kBrushResource, Qt::BitmapCursor},
        {{Mode::kViewTools, 0}, 0, Qt::OpenHandCursor},
        {{Mode::kLayerTools, 4}, 246, Qt::BitmapCursor},
        {{Mode::kText, 0}, 0, Qt::IBeamCursor},
        {{Mode::kLayerTools, 10}, 0, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool.mode * 100 + c.tool.sub);
        frame->modeMngr().setModeValue(nullptr, c.tool, true, false);
        const QCursor cursor = view.cursorForMode(false);
        EXPECT_EQ(cursor.shape(), c.shape);
        if (c.resource != 0) {
            EXPECT_EQ(cursor.pixmap().toImage(),
                      AppCursors::resource(c.resource).pixmap().toImage());
        }
    }
}

} // namespace
} // namespace morvane
