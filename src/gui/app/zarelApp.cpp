#include "gui/app/zarelApp_p.h"

#include "core/base/appServices.h"
#include "core/base/bmp.h"
#include "core/base/memoryPrimitives.h"
#include "core/base/pathUtil.h"
#include "core/blend/blendDispatch.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/pngFileSaver.h"
#include "core/fileio/psdFileType.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "core/fileio/scriptFileType.h"
#include "core/paper/paper.h"
#include "gui/app/appDocFrame_p.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/commandLine_p.h"
#include "gui/app/fileDialogFolders_p.h"
#include "gui/app/frameIdlePass_p.h"
#include "gui/app/frameMemoryPane_p.h"
#include "gui/app/idleDriver_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/optionEffects_p.h"
#include "gui/clipboard/clipboardCommands.h"
#include "gui/doc/paperFileType.h"
#include "gui/doc/zarelDoc.h"
#include "gui/platform/shellFileTypes.h"
#include "gui/scan/saneScanner.h"
#include "gui/scan/scanAcquire.h"
#include "gui/settings/dataFolders.h"
#include "gui/tools/textInputWnd.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"
#include "platform/folderTree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <cstdio>
#include <thread>

namespace morvane {

namespace {

CZarelApp *gApp = nullptr;

std::string format(const char *fmt, auto... values) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, values...);
    return buf;
}

std::string rectText(const char *name, const QRect &r) {
    return format("%s: rect(%d, %d)-(%d, %d)\n", name, r.left(), r.top(), r.left() + r.width(),
                  r.top() + r.height());
}

// Looks at every mouse move and key press before it is delivered.
class PreTranslateFilter : public QObject {
public:
    explicit PreTranslateFilter(CZarelApp &app) : app_(app) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A button's mnemonic clicks it at once: Qt clicks a moment later, after showing it
        // pressed, and a key typed in between (Enter closing the dialog) would come first.
        if (event->type() == QEvent::Shortcut &&
            !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
                if (button->focusPolicy() != Qt::NoFocus)
                    button->setFocus(Qt::ShortcutFocusReason);
                button->click();
                return true;
            }
        if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
            app_.autoFocusCanvas(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()))
            return true;
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && app_.mainFrame() &&
            (app_.mainFrame()->handleToolKey(watched, *static_cast<QKeyEvent *>(event)) ||
             app_.mainFrame()->preTranslateKey(watched, *static_cast<QKeyEvent *>(event))))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    CZarelApp &app_;
};

} // namespace

CZarelApp *CZarelApp::instance() {
    return gApp;
}

CZarelApp::CZarelApp(std::vector<std::string> args)
    : store(std::make_unique<SettingsStore>()), sink(AppMessageSink::kProductName),
      accessCheck(std::make_unique<FileAccessCheck>()), profile(store.get(), accessCheck.get()),
      extProfile(profile), args_(std::move(args)) {
    gApp = this;
    setAppProfileStore(store.get());
    accessCheck->load();
    accessCheck->setUserName(profile.userName);
    // The log goes to the data folder when it is usable, else beside the program.
    if (!openLogInDataFolder() && !profile.programFolder.empty())
        startAppServices(profile.programFolder, sink);
    writeLog("CZarelApp::CZarelApp: enter.\n");
    sink.setName(format("モルバン v%d.%d.%d", 1, 6, 1));
    sink.setOwnerWindow([this]() -> WindowHandle { return mainFrame_.get(); });
    threadContext().sink = &sink;
    // The command managers read paper files, and the blocks of pasted layers, through the
    // file code.
    setPaperFileLoader(&BlockPaperFileLoader::instance());
    setPsdFileLoader(&PsdPaperFileLoader::instance());
    setPastedLayerReader(&BlockPastedLayerReader::instance());
    setPastedPaperReader(&BlockPastedPaperReader::instance());
    // Scripts open by playing them and save the recording; PSD files open as papers.
    installScriptFileType();
    installPaperFileType();
    installFileTypeHandlers(FileTypeNames::kPsd, psdFileTypeHandlers());
    const std::string cores =
        format(" CPU cores=%d, threads=%d\n", static_cast<int>(std::thread::hardware_concurrency()),
               static_cast<int>(std::thread::hardware_concurrency()));
    logTrace(cores);
    writeLog(cores);
    writeLog("CZarelApp::CZarelApp: leave.\n");
}

CZarelApp::~CZarelApp() {
    if (!exited_)
        ExitInstance();
    CZarelDoc::setFrame(nullptr);
    docFrame_.reset();
    mainFrame_.reset();
    if (threadContext().sink == &sink)
        threadContext().sink = &defaultSink();
    setPaperFileLoader(nullptr);
    setPsdFileLoader(nullptr);
    setPastedLayerReader(nullptr);
    setPastedPaperReader(nullptr);
    setAppProfileStore(nullptr);
    gApp = nullptr;
}

bool CZarelApp::openLogInDataFolder() {
    if (appServices().log.enabled())
        return true;
    std::string folder = store->readString("config", "prfPath", "");
    if (classifyPath(folder) != kPathFolder) {
        if (!logProfileFolder(folder))
            return false;
        if (classifyPath(folder) != kPathFolder && createFolderTree(folder) != 1)
            return false;
    }
    const auto usable = [this](const std::string &path) {
        std::uint32_t mask = 0;
        if (accessCheck->effectiveRights(path, 1, mask) <= 0)
            return true;
        return (mask & kGenericReadRights) == kGenericReadRights &&
               (mask & kGenericWriteRights) == kGenericWriteRights;
    };
    if (!usable(folder))
        return false;
    const std::string path = joinPath(folder, "logfile64.txt");
    if (classifyPath(path) == kPathFile && !usable(path))
        return false;
    return startAppServices(folder, sink);
}

bool CZarelApp::autoFocusCanvas(const QPoint &globalPos) {
    // While the text window is open the user types into it with the pointer on the paper.
    if (!extProfile.paperAutoFocusNow || !mainFrame_ || FontWnd::current() != nullptr)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || qobject_cast<const CZarelView *>(focus) ||
        qobject_cast<const CZarelView *>(focus->parentWidget()))
        return false;
    const QWidget *under = QApplication::widgetAt(globalPos);
    const QWidget *owner = under ? under->parentWidget() : nullptr;
    const bool canvas = under && (qobject_cast<const CZarelView *>(under) ||
                                  qobject_cast<const CZarelView *>(owner));
    const bool client = under && under == mainFrame_->mdiClient()->viewport();
    if (!canvas && !client)
        return false;
    mainFrame_->activateWindow();
    // The frame hands the keyboard on to its active paper window: a frame that kept it would
    // see every later move as one more to take, and no move would reach the paper.
    if (CZarelView *view = mainFrame_->activeView())
        view->setFocus(Qt::MouseFocusReason);
    else
        mainFrame_->setFocus();
    return true;
}

bool CZarelApp::checkMachine() {
    if (profile.cpuLevel < 3) {
        sink.warning("実行には SSE2 が必要です！ (13)\n");
        return false;
    }
    initBlendEngine(profile.cpuLevel);
    const CpuidFlags flags = cpuidFlags();
    writeLog(format(" cpu flags: ecx=0x%08x, edx=0x%08x\n", flags.ecx, flags.edx));
    writeLog(format(" FPU info: ctrl=0x%08x\n", fpuControlWord()));
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() < 24) {
        sink.warning("画面表示には 24bit 以上が必要です！ (33)\n");
        return false;
    }
    return true;
}

void CZarelApp::logMonitors() {
    monitors.clear();
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (monitors.size() == 4)
            break;
        monitors.push_back({screen->geometry(), screen->name(), screen == primary});
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorInfo &m = monitors[i];
        writeLog(rectText(format("Monitor %d", static_cast<int>(i + 1)).c_str(), m.rect));
        writeLog(
            format("    name=%s%s\n", m.name.toStdString().c_str(), m.primary ? ", primary" : ""));
    }
}

bool CZarelApp::loadExtProfile() {
    if (!extProfile.locateFile()) {
        writeLog(format("-ExtProfile: didn't find %s.\n", ExtProfile::kFileName));
        return false;
    }
    extProfile.load();
    PaperSizeLimits &limits = paperLimits();
    if (extProfile.paperMaxW > limits.minWidth)
        limits.maxWidth = extProfile.paperMaxW;
    if (extProfile.paperMaxH > limits.minHeight)
        limits.maxHeight = extProfile.paperMaxH;
    AppLimits &app = appLimits();
    app.paperMaxW = extProfile.paperMaxW;
    app.paperMaxH = extProfile.paperMaxH;
    app.ghostIgnorePeriod = extProfile.brushGhostIgnorePeriod;
    app.ghostIgnoreSizeMouse = extProfile.brushGhostIgnoreSizeMouse;
    app.ghostIgnoreSizeTablet = extProfile.brushGhostIgnoreSizeTablet;
    applyBrushRadiusMax(extProfile.brushRadiusMax);
    return true;
}

bool CZarelApp::InitInstance() {
    if (!appServices().log.enabled())
        sink.warning(
            "ログファイルが作成できませんでした！\nフォルダのアクセス権に注意が必要です...\n");
    writeLog("CZarelApp::InitInstance: enter.\n");
    if (args_.size() > 1) {
        std::string line;
        for (std::size_t i = 1; i < args_.size(); ++i)
            line += (i > 1 ? " " : "") + args_[i];
        writeLog(" command line=" + line + "\n");
    }
    if (accessCheck->isVirtualized() > 0)
        writeLog(" VISTA: virtualization enabled.\n");
    if (!checkMachine())
        return false;
    logMonitors();
    // The processor class says how fast the image code can be, only SSE3 and later matter.
    if (profile.cpuClass == 0)
        sink.warning("SSE3 が認識できませんでした！\nx64 では SSE3 "
                     "以上に対応していることを強く推奨します。");
    writeLog(format(" cpu class: %d\n", profile.cpuClass));
    ensureRampTables(4096);

    profile.load();
    loadExtProfile();
    if (extProfile.updateFromNewer(profile.programFolder))
        writeLog(" extend.ini file updated.\n");
    // The desktop's file types, when the user asked for them (2 was the class library's own
    // registration of the same types).
    if ((extProfile.regShellFileType == 1 || extProfile.regShellFileType == 2) &&
        !registerShellFileTypes(ShellRegistry::forCurrentUser()))
        writeLog(" failed to register shell file type...(1)\n");

    const Switches switches = parseSwitches(args_);
    profile.player = switches.player;
    profile.quit = switches.quit;
    profile.time = switches.time;
    sink.setUnattended(profile.player && profile.quit);
    writeLog(extProfile.brushCacheType != 0 ? " MasterBrushCache: enable.\n"
                                            : " MasterBrushCache: disable.\n");
    cursors.load(profile.cursorFile);
    setPngSoftwareName("Morvane");
    publishViewSettings(profile, extProfile);
    ViewSettings &view = CZarelView::settings();
    view.customColors = &profile.customColors;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        view.refreshRate = static_cast<std::int32_t>(screen->refreshRate());

    writeLog(" initializing CMainFrame: start...\n");
    mainFrame_ = std::make_unique<CMainFrame>(profile, extProfile);
    mainFrame_->setApplicationTarget(this);
    QObject::connect(mainFrame_.get(), &CMainFrame::openFileRequested, mainFrame_.get(),
                     [this] { OnFileOpen(kFileOpen); });
    mainFrame_->setDocumentReopener([this](CZarelDoc &doc) { return reopenDocument(doc); });
    mainFrame_->setViewFrameMaker([this](CZarelDoc &doc) { return makeViewFrame(doc); });
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (const auto rect =
            storedFrameRect(profile, screen ? screen->size() : QSize(), profile.virtualScreen))
        mainFrame_->setGeometry(*rect);
    else if (screen) {
        // Unplaced, a window manager may put the frame's title bar off the screen, and it
        // restores a window first shown maximised to that place. Centred, the whole frame is
        // seen.
        const QRect free = screen->availableGeometry();
        const QSize size = free.size() * 3 / 4;
        mainFrame_->resize(size);
        mainFrame_->move(free.topLeft() + QPoint((free.width() - size.width()) / 2,
                                                 (free.height() - size.height()) / 2));
    }
    if (!mainFrame_->initObjects())
        return false;
    mainFrame_->updateTitle();

    preTranslate_ = std::make_unique<PreTranslateFilter>(*this);
    qApp->installEventFilter(preTranslate_.get());
    idle_ = std::make_unique<IdleDriver>([this](int count) { return OnIdle(count); },
                                         [this] { return idleClock.lastIdleUpdate; });
    syncProbe_ = X11SyncProbe::install([this] { idle_->wake(); });
    if (syncProbe_)
        QObject::connect(idle_.get(), &IdleDriver::quiet, idle_.get(),
                         [probe = syncProbe_.get()] { probe->answer(); });
    // What the documents read of the settings and switches.
    publishDocSettings(profile);
    DocSettings &docs = CZarelDoc::settings();
    docs.playerSwitch = profile.player;
    docs.quitSwitch = profile.quit;
    docs.accessCheck = accessCheck.get();
    seedFileDialogFolders(profile);
    docFrame_ = std::make_unique<AppDocFrame>(*mainFrame_);
    CZarelDoc::setFrame(docFrame_.get());
    const ShellCommand command = parseShellCommand(args_);
    startTime = tickCount();
    if (profile.appMaximize)
        mainFrame_->showMaximized();
    else
        mainFrame_->show();

    if (command.kind == ShellCommand::Open && !openCommandLineFile(command.fileName))
        return false;
    writeLog(rectText("MainWindow", mainFrame_->frameGeometry()));
    if (screen)
        writeLog(rectText("Desktop", screen->geometry()));
    const Rect32 &vs = profile.virtualScreen;
    writeLog(format("VirtualScreen: pos(%d, %d), size(%d, %d)\n", vs.x, vs.y, vs.width, vs.height));
    writeLog("CZarelApp::InitInstance: leave.\n");
    return true;
}

bool CZarelApp::openCommandLineFile(const std::string &path) {
    const CZarelDoc *doc = OpenDocumentFile(path);
    const bool unattended = profile.player && profile.quit;
    if (doc != nullptr && (!unattended || doc->isPlaying()))
        return true;
    // While the box that said why was up, another start may have handed over its file: once
    // there is a paper to show, the program stays for it.
    if (doc == nullptr && !unattended && !mainFrame_->mdiClient()->subWindowList().isEmpty())
        return true;
    // The document said why it did not open; the run still failed at what it was asked.
    exitCode_ = kFailedRun;
    if (!unattended)
        return false;
    if (doc != nullptr)
        threadSink().warning("スクリプトファイル以外は再生できません。\n    file=" + path + "\n");
    // A player told to quit ends as a played script ends: through the frame's close.
    writeLog("playScript: script end.\n");
    QMetaObject::invokeMethod(mainFrame_.get(), &QWidget::close, Qt::QueuedConnection);
    return true;
}

int CZarelApp::Run() {
    const int code = QApplication::exec();
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

int CZarelApp::ExitInstance() {
    if (exited_)
        return exitCode_;
    exited_ = true;
    syncProbe_.reset();
    idle_.reset();
    preTranslate_.reset();
    reportTotalTime();
    profile.restoreProfileFolder();
    extProfile.save();
    storeFileDialogFolders(profile);
    // The registry settings are written here, while the desktop still runs, so a program
    // that ends normally never loses them.
    profile.save();
    return exitCode_;
}

void CZarelApp::reportTotalTime() {
    endTime = tickCount();
    if (startTime == 0 || endTime < startTime)
        return;
    const std::string text = format("total time: %d ms\n", static_cast<int>(endTime - startTime));
    if (profile.time) {
        // The time was asked for on the command line: a player told to quit shows it too, as
        // the one box of its run.
        sink.setUnattended(false);
        sink.confirm(text, nullptr, {}, BoxStyle::Confirm);
    } else {
        logTrace(text);
    }
    writeLog(text);
}

CZarelDoc *CZarelApp::OpenDocumentFile(const std::string &path) {
    logTrace("OpenDocumentFile: open \"" + path + "\".\n");
    // A paper already open from this path is shown instead of opened twice. A script gives its
    // document a title but no path, so opening a script always plays it into a new paper, also
    // while the paper it was recorded from (or an earlier replay of it) is open.
    CMDIClient *area = mainFrame_->mdiClient();
    for (QMdiSubWindow *window : area->subWindowList()) {
        auto *frame = qobject_cast<CChildFrame *>(window);
        if (frame && frame->document() && !frame->document()->pathName().empty() &&
            frame->document()->pathName() == path) {
            area->setActiveSubWindow(frame);
            return frame->document();
        }
    }
    // The document's path, when it keeps one, puts the file in the recent list.
    return openDocumentWith([&path](CZarelDoc &doc) { return doc.OnOpenDocument(path); });
}

CChildFrame *CZarelApp::makeViewFrame(CZarelDoc &doc) {
    CMDIClient *area = mainFrame_->mdiClient();
    auto *frame = new CChildFrame(profile);
    auto *view = new CZarelView(&doc, frame);
    // The document outlives its views: it goes once the last of them has left it, and no tool
    // window keeps it from then on.
    QObject::connect(view, &QObject::destroyed, &doc, [this, doc = &doc] {
        // The views left are numbered anew (the main window names the active one). While the
        // frame itself goes, its pointer is already empty.
        if (!doc->views().empty()) {
            if (mainFrame_)
                mainFrame_->updateTitle();
            return;
        }
        UICtrlWnd::documentClosed(doc);
        doc->deleteLater();
    });
    frame->setWidget(view);
    area->addSubWindow(frame);
    QObject::connect(view, &CZarelView::statusTextChanged, mainFrame_.get(),
                     [frame = mainFrame_.get()](const QString &zoom, const QString &rotation,
                                                const QString &size) {
                         frame->setStatusText(0, zoom);
                         frame->setStatusText(1, rotation);
                         // Empty while the pane shows the memory figures.
                         if (!size.isEmpty())
                             frame->setStatusText(2, size);
                     });
    QObject::connect(view, &CZarelView::closeRequested, frame, &QWidget::close,
                     Qt::QueuedConnection);
    // Posted: the trimming and tracker tools settle on the new view once it has been laid out.
    QObject::connect(
        view, &CZarelView::viewInitialised, mainFrame_.get(),
        [frame = mainFrame_.get()] { frame->onViewReady(); }, Qt::QueuedConnection);
    QObject::connect(frame, &CChildFrame::frameClosed, mainFrame_.get(),
                     &CMainFrame::clearStatusPanes);
    // The main window names the active paper: a script's progress and end show there too,
    // even when no other event follows the last played command.
    QObject::connect(&doc, &CZarelDoc::titleChanged, mainFrame_.get(), &CMainFrame::updateTitle);
    // Checked once the activation is over: the check may ask, and reopening closes the view.
    QObject::connect(view, &CZarelView::viewActivated, mainFrame_.get(), &CMainFrame::onFileChanged,
                     Qt::QueuedConnection);
    return frame;
}

CZarelDoc *CZarelApp::openDocumentWith(const std::function<bool(CZarelDoc &)> &fill) {
    auto *doc = new CZarelDoc();
    CChildFrame *frame = makeViewFrame(*doc);
    CZarelView *view = frame->canvasView();
    // The frame shows once its paper is there: a paper that does not open leaves no empty
    // window behind the box that says why.
    if (!fill(*doc)) {
        frame->closing = true;
        delete frame;
        return nullptr;
    }
    view->refreshLayout();
    frame->showNormal();
    if (profile.docMaximize)
        frame->showMaximized();
    const bool noEnlarge = !extProfile.openAutoZoom;
    const bool noReduce = !extProfile.openAutoReduce;
    if (noEnlarge && noReduce)
        view->renderer.relayout();
    else if (!view->fitToWindow(noEnlarge, noReduce))
        view->renderer.relayout();
    view->updateStatusText();
    view->invalidateView();
    mainFrame_->updateTitle();
    if (idle_)
        idle_->wake();
    return doc;
}

bool CZarelApp::OnIdle(int count) {
    const bool more = idlePass(count);
    // A command update that came too soon after the last one is owed: the passes start again
    // once it may run, input or not, so the bars catch up with the last command.
    if (idleClock.heldBackFor != 0) {
        if (idle_)
            idle_->wakeAfter(idleClock.heldBackFor);
        idleClock.heldBackFor = 0;
    }
    return more;
}

bool CZarelApp::idlePass(int count) {
    // A modal dialog runs its own loop: the frame keeps the work going that the dialog would
    // otherwise hold up, one unit per pass.
    if (mainFrame_ && QApplication::activeModalWidget() != nullptr)
        return mainFrame_->idle().runModal(idleClock);
    if (count <= 0) {
        idleUpdateCmdUI(count);
        return true;
    }
    if (count == 1) {
        idleUpdateCmdUI(1);
        return idleWork(1);
    }
    return idleWork(count);
}

// Menus update their commands as they open; the throttled pass refreshes the frame's title,
// the tool bar's buttons and the memory figures.
bool CZarelApp::idleUpdateCmdUI(int count) {
    if (count > 0)
        return false;
    const std::uint32_t now = tickCount();
    if (!idleClock.throttleAllows(idleClock.lastCmdUiUpdate, now))
        return false;
    idleClock.lastCmdUiUpdate = now;
    if (mainFrame_ && mainFrame_->isVisible()) {
        mainFrame_->updateTitle();
        mainFrame_->updateToolBarUI();
        mainFrame_->memoryPane().show();
    }
    return false;
}

// One unit of each kind of work per pass (the frame's pass, which a modal dialog's idle time
// runs too): the list windows' tool-bar states, a script command, the views' smooth drawing, a
// slice of the paper's preview, one tool window's pending refresh.
bool CZarelApp::idleWork(int count) {
    return mainFrame_ && mainFrame_->idle().run(idleClock, count);
}

const CommandTable<CZarelApp> &CZarelApp::commandTable() {
    static const CommandTable<CZarelApp> table = {
        {kFileNew, kFileNew, &CZarelApp::OnFileNew},
        {kFileOpen, kFileOpen, &CZarelApp::OnFileOpen},
        {kPasteNewPicture, kPasteNewPicture, &CZarelApp::OnPasteNewPicture,
         &CZarelApp::pasteNewPictureRule},
        {kOpenScanner, kOpenScanner, &CZarelApp::OnOpenScanner, &CZarelApp::scannerRule},
        {kOpenScript, kOpenScript, &CZarelApp::OnOpenScript},
        {kFileRevert, kFileRevert, &CZarelApp::OnFileRevert, &CZarelApp::revertRule},
        {kPrintSetup, kPrintSetup, &CZarelApp::OnPrintSetup},
        {kRecentFile, kRecentFile + 15, &CZarelApp::OnRecentFile, &CZarelApp::recentFileRule},
    };
    return table;
}

bool CZarelApp::runCommand(int id) {
    return commandTable().run(*this, id);
}

bool CZarelApp::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state);
}

void CZarelApp::pasteNewPictureRule(int, CommandState &state) {
    state.enabled = clipboardHasImage();
}

void CZarelApp::OnPasteNewPicture(int) {
    newDocumentWith([](CZarelDoc &doc) {
        doc.newFromClipboard = true;
        return doc.OnNewDocument();
    });
}

void CZarelApp::scannerRule(int, CommandState &state) {
    state.enabled = scannerAvailable();
}

void CZarelApp::OnOpenScanner(int) {
    SaneScanner scanner;
    BMP image;
    if (!acquireFromScanner(mainFrame_.get(), scanner, image))
        return;
    newDocumentWith([&image](CZarelDoc &doc) {
        doc.scannedImage = &image;
        const bool made = doc.OnNewDocument();
        doc.scannedImage = nullptr;
        return made;
    });
}

} // namespace morvane
