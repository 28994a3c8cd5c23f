#include "core/app/commandIds.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuPrompts_p.h"

#include "core/base/appException.h"
#include "core/base/appServices.h"
#include "core/base/messageSink.h"
#include "core/base/profileStore.h"
#include "core/brush/penMethodObj.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/commandRouter_p.h"
#include "gui/app/frameBrushGhost_p.h"
#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameDialogCommands_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameIdlePass_p.h"
#include "gui/app/frameKeyRouter_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/frameMemoryPane_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/frameSizeLock_p.h"
#include "gui/app/frameViewServices_p.h"
#include "gui/app/idleDriver_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/optionEffects_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/app/toolWindowCommands_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/menuBuilder.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/platform/keyStrokes.h"
#include "gui/platform/x11WindowPlace.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/childZOrderPins.h"
#include "gui/view/viewScrollZoom.h"
#include "gui/view/zarelView.h"
#include "platform/keyboardLayout.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>

namespace morvane {

std::optional<QRect> storedFrameRect(const AppProfile &p, QSize primaryScreen, const Rect32 &vs) {
    if (primaryScreen != QSize(p.lastScreenW, p.lastScreenH) || p.appWindowW <= 0 ||
        p.appWindowH <= 0)
        return std::nullopt;
    const std::int64_t x = p.appWindowX, y = p.appWindowY, w = p.appWindowW, h = p.appWindowH;
    if (x < vs.x || x + w > std::int64_t{vs.x} + vs.width || y < vs.y ||
        y + h > std::int64_t{vs.y} + vs.height)
        return std::nullopt;
    return QRect(p.appWindowX, p.appWindowY, p.appWindowW, p.appWindowH);
}

CMainFrame::CMainFrame(AppProfile &profile, ExtProfile &ext)
    : idle_(std::make_unique<FrameIdlePass>(*this)),
      sizeLock_(std::make_unique<FrameSizeLock>(profile, this)),
      memoryPane_(std::make_unique<FrameMemoryPane>(*this, profile)), profile_(profile), ext_(ext),
      mdiClient_(new CMDIClient(this)),
      toolWindowCommands_(std::make_unique<ToolWindowCommands>(*this, profile)),
      dialogCommands_(std::make_unique<FrameDialogCommands>(*this, profile, ext)),
      keyRouter_(std::make_unique<FrameKeyRouter>(*this)),
      colorWindows_(std::make_unique<ColorWindows>(colorSlots_, profile)),
      brushWindows_(std::make_unique<FrameBrushWindows>(*this, profile, ext)),
      brushSet_(std::make_unique<FrameBrushSet>(*this, profile)),
      gradients_(std::make_unique<FrameGradients>(*this, profile)),
      materialWindows_(std::make_unique<FrameMaterialWindows>(*this, profile, ext)),
      objects_(makeFrameObjects(*this, profile, ext)), statusBar_(new StatusBarEx(this)),
      toolBar_(new ToolBarEx(QStringLiteral("ツールバー"), this)) {
    router_ = std::make_unique<CommandRouter>(
        [this] {
            CZarelView *view = activeView();
            CZarelDoc *doc = view ? view->document() : nullptr;
            return std::vector<CommandTarget *>{
                dynamic_cast<CommandTarget *>(view), dynamic_cast<CommandTarget *>(doc),
                dynamic_cast<CommandTarget *>(activeChildFrame()), this, appTarget_};
        },
        *objects_);
    // The dialogs outlive the tool windows inside the objects: the gate stays sound while they go.
    router_->setGate([&dialogs = objects_->dialogs()](int id) { return dialogs.commandReady(id); });
    formatIds.registerAll();
    formatIds.owner = this;
    setCentralWidget(mdiClient_);
    connect(mdiClient_, &CMDIClient::openFileRequested, this, &CMainFrame::openFileRequested);
    connect(mdiClient_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        updateTitle();
        followActiveDocument(window);
        // Activation raises a window; pinned windows go back to their places.
        if (window)
            childZOrderPins().onPosChanged(window);
    });

    // Panes: zoom, rotation, paper size, a drop-down arrow and the stretching hint line.
    setStatusBar(statusBar_);
    statusBar_->setIndicators(kStatusPaneCount);
    static constexpr int kWidths[kStatusPaneCount - 1] = {35, 38, 120, 8};
    for (int i = 0; i < kStatusPaneCount - 1; ++i) {
        statusBar_->pane(i).width = kWidths[i];
        statusBar_->pane(i).flags = StatusPane::kCentred;
    }
    // The widest text each pane shows: the largest free zoom, an angle of three digits, the
    // largest paper and memory figures. A pane never cuts its text in a larger font.
    statusBar_->fitPaneWidth(0, {QStringLiteral("1600.0%"), QStringLiteral("(??%)")});
    statusBar_->fitPaneWidth(1, {QStringLiteral("  359.9°")});
    statusBar_->fitPaneWidth(
        2, {QStringLiteral("w88888 x h88888"), QStringLiteral("VMem 888888/888888MB")});
    statusBar_->pane(3).draw = [this](QPainter &painter, int, const QRect &inner) {
        QStyleOption option;
        option.initFrom(statusBar_);
        option.rect = inner;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, statusBar_);
    };
    StatusPane &line = statusBar_->pane(kStatusPaneCount - 1);
    line.flags = StatusPane::kLeft;
    line.style = StatusPane::Stretch | StatusPane::NoBorders;
    connect(statusBar_, &StatusBarEx::pressed, this, &CMainFrame::onStatusBarPressed);
    createMenus();
    createToolBar();
    setAcceptDrops(false);
    updateTitle();
    ghost_ = std::make_unique<FrameBrushGhost>(*this, profile_, ext_);
}

CMainFrame::~CMainFrame() {
    // Paper windows still open go with the client area, after this object has ended: their
    // activation signals must not reach it.
    disconnect(mdiClient_, nullptr, this, nullptr);
    // The views outlive no frame, but a view made later must not reach this one's tools.
    if (CZarelView::services().modes == &modeMngr_)
        CZarelView::services() = {};
    if (tablet_)
        BrushInput::setTablet(nullptr);
    ghost_.reset();
}

bool CMainFrame::initObjects() {
    return runGuarded("CMainFrame::initObjects", false, [this] {
        publishViewSettings(profile_, ext_);
        const auto appCursor = [](int n) {
            // Without the application (a frame of its own) the table has no user's brush.
            static const AppCursors plain = [] {
                AppCursors table;
                table.load({});
                return table;
            }();
            const CZarelApp *app = CZarelApp::instance();
            return (app != nullptr ? app->cursors : plain).byNumber(n);
        };
        if (!initModeMngr(appCursor)) {
            messageBox("CMainFrame::initObjects: failed to initialize ModeMngr!\n");
            return false;
        }
        if (!objects_->createToolWindows()) {
            messageBox("CMainFrame::initObjects: failed to create tool palettes!\n");
            return false;
        }
        objects_->connectColorSlots();
        objects_->readRecentLists();
        objects_->loadDockingLayout();
        objects_->loadToolWindowStates();
        if (PenMethodObj::isCombineMode(profile_.lastPenToneMode))
            objects_->applyPenToneMode(profile_.lastPenToneMode);
        // The material selection starts from the paper tone installed just before.
        objects_->installPaperTones();
        objects_->initMaterialSelection();
        modeMngr_.setModeValue(nullptr, {Mode::kBrush, 0}, true, false);
        objects_->startBrushSet();
        objects_->installMatiereCombine();
        objects_->loadShortcuts();
        objects_->dialogs().install(*this);
        if (tabletLinearTrans.parse(ext_.tabletLinearTransX, ext_.tabletLinearTransY))
            writeLog(" tabletLinearTransform: " + tabletLinearTrans.describe() + "\n");
        else
            writeLog(" tabletLinearTransform: disable.\n");
        if (ext_.brushCacheType != 0)
            objects_->prefillPenShapeCache();
        return true;
    });
}

void CMainFrame::updateTitle() {
    title_ = QString::fromStdString(versionedTitle());
    if (const CZarelView *view = activeView(); view && view->document())
        title_ += QStringLiteral(" - ") + view->document()->viewTitle(view);
    setWindowTitle(title_);
}

void CMainFrame::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && !title_.isEmpty() && windowTitle() != title_)
        setWindowTitle(title_);
    // Once active this window is surely the window manager's, which it may not have been
    // when it was first shown: the tool windows' owner is written again then.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activatedOnce_) {
        activatedOnce_ = true;
        restateOwnedWindows();
    }
}

CChildFrame *CMainFrame::activeChildFrame() const {
    return qobject_cast<CChildFrame *>(mdiClient_->activeSubWindow());
}

CZarelView *CMainFrame::activeView() const {
    const CChildFrame *frame = activeChildFrame();
    return frame ? frame->canvasView() : nullptr;
}

void CMainFrame::followActiveDocument(QMdiSubWindow *window) {
    CZarelDoc *doc = nullptr;
    if (auto *child = qobject_cast<CChildFrame *>(window); child && !child->closing) {
        doc = child->document();
    } else {
        // While a window outside the client area is active no paper window is; the tool
        // windows keep their document then. Only once the last paper window closes do they
        // show none.
        for (QMdiSubWindow *other : mdiClient_->subWindowList())
            if (auto *child = qobject_cast<CChildFrame *>(other); child && !child->closing)
                return;
    }
    UICtrlWnd::documentActivated(doc);
    // The windows that show the active document show the new one at once. The view's own
    // refresh as it takes the keyboard may come while the client area has no active window
    // yet (a maximised paper window hands over to the next one), and shows none.
    if (ToolWndMngr *mngr = objects_->toolWndMngr())
        for (const int index : DocFrame::kDocumentWindows)
            if (UICtrlWnd *tool = mngr->window(index))
                tool->refresh(false);
}

void CMainFrame::clearStatusPanes() {
    for (int i = 0; i < 3; ++i)
        statusBar_->setPaneText(i, {});
}

void CMainFrame::setStatusText(int pane, const QString &text) {
    statusBar_->setPaneText(pane, text);
}

QString CMainFrame::statusText(int pane) const {
    return statusBar_->shownText(pane);
}

bool CMainFrame::setHintPaneText(int textId, const QString &text) {
    if (textId == hintTextId_)
        return false;
    hintTextId_ = textId;
    statusBar_->pane(kStatusPaneCount - 1).baseText = text;
    statusBar_->update();
    return true;
}

void CMainFrame::setMessageText(const QString &text) {
    hintTextId_ = -1;
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    statusBar_->pane(kStatusPaneCount - 1).baseText = line;
    statusBar_->update();
}

namespace {

constexpr char kToolBarSection[] = "window\\toolBar";
// The main window's own state keeps the tool bar; the status bar's shown state goes beside it.
constexpr char kStatusBarShown[] = "statusBar";

} // namespace

void CMainFrame::createToolBar() {
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->addMainButtons([this](int id) { routeCommand(id); });
    connect(toolBar_, &ToolBarEx::commandRequested, this, &CMainFrame::routeCommand);
    connect(toolBar_, &ToolBarEx::flyBy, this, [this](int id) { showMenuPrompt(id, false); });
    addToolBar(Qt::TopToolBarArea, toolBar_);
    if (ProfileStore *store = appProfileStore()) {
        const std::string state = store->readString(kToolBarSection, "state", "");
        if (!state.empty())
            restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
        if (store->readString(kToolBarSection, kStatusBarShown, "1") == "0")
            statusBar_->hide();
    }
    updateToolBarUI();
}

void CMainFrame::updateToolBarUI() {
    updateActionsUI(toolBar_->actions(), *router_);
}

void CMainFrame::onStatusBarPressed(const QPoint &point) {
    const int pane = statusBar_->paneAt(point);
    const QRect r = statusBar_->paneRect(pane);
    const QRect onScreen(statusBar_->mapToGlobal(r.topLeft()), r.size());
    CZarelView *view = activeView();
    if (pane == 0 && view) {
        view->scrollZoom().showZoomMenu(onScreen);
    } else if (pane == 1 && view) {
        view->scrollZoom().showRotationMenu(onScreen);
    } else if (pane == 3) {
        QMenu menu(this);
        menu.addAction(makeCommandAction(QStringLiteral("画像サイズ表示"), kShowPaperSize, &menu));
        menu.addAction(
            makeCommandAction(QStringLiteral("物理メモリ表示"), kShowPhysicalMemory, &menu));
        menu.addAction(
            makeCommandAction(QStringLiteral("仮想メモリ表示"), kShowVirtualMemory, &menu));
        preparePopupMenu(menu);
        if (const QAction *chosen =
                menu.exec(QPoint(onScreen.left(), onScreen.top() - menu.sizeHint().height())))
            routeCommand(commandIdOf(*chosen));
    }
}

bool CMainFrame::routeCommand(int id) {
    return router_->route(id);
}

CommandState CMainFrame::commandState(int id) {
    return router_->state(id);
}

const CommandTable<CMainFrame> &CMainFrame::commandTable() {
    static const CommandTable<CMainFrame> table = {
        {BrushEnds::kSelectModeFirst, BrushEnds::kToggleBlendFirst + BrushEnds::kRangeSize - 1,
         &CMainFrame::brushCommand},
        {kToolRowFirst, kToolRowLast, &CMainFrame::onToolRow, &CMainFrame::toolRowRule},
        {kToolRowToggleFirst, kToolRowToggleLast, &CMainFrame::onToolRowToggle,
         &CMainFrame::toolRowRule},
        {kAppExit, kAppExit, &CMainFrame::onAppExit},
        {kTabletReinit, kTabletReinit, &CMainFrame::onTabletReinit, &CMainFrame::tabletReinitRule},
    };
    return table;
}

void CMainFrame::toolRowRule(int, CommandState &state) {
    state.enabled = isEnabled();
}

void CMainFrame::onToolRow(int id) {
    // The rows follow the tool however it was chosen (keys, tools, the options).
    toolGroups_.selectTool(modeMngr_, modeMngr_.currentTool());
    toolGroups_.selectGroupCommand(modeMngr_, id - kToolRowFirst);
}

void CMainFrame::onToolRowToggle(int id) {
    toolGroups_.selectTool(modeMngr_, modeMngr_.currentTool());
    toolGroups_.toggleGroupCommand(modeMngr_, id - kToolRowToggleFirst);
}

bool CMainFrame::runCommand(int id) {
    return commandTable().run(*this, id) || sizeLock_->runCommand(id) ||
           memoryPane_->runCommand(id) || toolWindowCommands_->runCommand(id) ||
           dialogCommands_->runCommand(id) || childCommandTable().run(*this, id) ||
           brushWindows_->commands().runCommand(id) || brushSet_->runCommand(id) ||
           materialWindows_->runCommand(id);
}

bool CMainFrame::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state) || sizeLock_->commandState(id, state) ||
           memoryPane_->commandState(id, state) || toolWindowCommands_->commandState(id, state) ||
           dialogCommands_->commandState(id, state) ||
           childCommandTable().state(*this, id, state) ||
           brushWindows_->commands().commandState(id, state) ||
           brushSet_->commandState(id, state) || materialWindows_->commandState(id, state);
}

void CMainFrame::preparePopupMenu(QMenu &menu) {
    // The pen-tone window is called matiere in this program's menus.
    constexpr int kShowPenToneWindow = cmd::kShowPenToneWindow;
    for (QAction *action : menu.actions())
        if (commandIdOf(*action) == kShowPenToneWindow)
            action->setText(
                action->text().replace(QStringLiteral("ペントーン"), QStringLiteral("マチエール")));
    const auto &entries = objects_->shortcuts().entries();
    if (!entries.empty())
        updateMenuKeys(menu, entries, activeKeyboardLayout());
    updateMenuPopupUI(menu, *router_);
}

bool CMainFrame::preTranslateKey(QObject *receiver, QKeyEvent &event) {
    return keyRouter_->preTranslateKey(receiver, event);
}

bool CMainFrame::handleToolKey(QObject *receiver, QKeyEvent &event) {
    return keyRouter_->handleToolKey(receiver, event);
}

void CMainFrame::messageBox(const std::string &text) {
    threadSink().warning(text, this);
}

void CMainFrame::placementToProfile() {
    // A window in its normal state is where the X server has it; Qt's own idea may lag.
    const bool normalState =
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const QRect normal = normalState && isVisible() ? x11ScreenGeometry(*this) : normalGeometry();
    const bool known = normal.isValid();
    profile_.appWindowX = known ? normal.x() : 0;
    profile_.appWindowY = known ? normal.y() : 0;
    profile_.appWindowW = known ? normal.width() : 0;
    profile_.appWindowH = known ? normal.height() : 0;
    profile_.appMaximize = isMaximized();
}

void CMainFrame::storeStateToProfile() {
    objects_->storeState(profile_);
    storeBrushState();
    placementToProfile();
    if (ProfileStore *store = appProfileStore()) {
        store->writeString(kToolBarSection, "state", saveState().toBase64().toStdString());
        store->writeString(kToolBarSection, kStatusBarShown, statusBar_->isHidden() ? "0" : "1");
    }
    objects_->saveLayout();
}

void CMainFrame::closeEvent(QCloseEvent *event) {
    if (!objects_->queryClose()) {
        event->ignore();
        return;
    }
    objects_->restoreHiddenTools();
    setFocus();
    storeStateToProfile();
    objects_->saveShortcuts();
    if (!closeAllDocuments()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever other window is still up.
    QCoreApplication::quit();
}

bool CMainFrame::closeAllDocuments() {
    // A close asked for while the questions are up (their boxes run the events) waits for
    // the one under way.
    if (closingDocuments_)
        return false;
    closingDocuments_ = true;
    std::vector<QPointer<CChildFrame>> frames;
    std::vector<QPointer<CZarelDoc>> docs;
    for (QMdiSubWindow *window : mdiClient_->subWindowList()) {
        auto *frame = qobject_cast<CChildFrame *>(window);
        if (frame == nullptr)
            continue;
        frames.emplace_back(frame);
        CZarelDoc *doc = frame->document();
        if (doc != nullptr && std::find(docs.begin(), docs.end(), doc) == docs.end())
            docs.emplace_back(doc);
    }
    // Every document is asked first, each once; one the user keeps keeps them all open.
    bool agreed = true;
    for (const QPointer<CZarelDoc> &doc : docs)
        if (doc && !CChildFrame::queryCloseDocument(*doc)) {
            agreed = false;
            break;
        }
    if (agreed) {
        // Answered: the windows close without asking again.
        for (const QPointer<CZarelDoc> &doc : docs)
            if (doc)
                doc->SetModifiedFlag(false);
        for (const QPointer<CChildFrame> &frame : frames)
            if (frame)
                frame->close();
    }
    closingDocuments_ = false;
    return agreed && mdiClient_->subWindowList().isEmpty();
}

} // namespace morvane
