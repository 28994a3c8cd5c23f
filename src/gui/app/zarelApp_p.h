#pragma once

#include "core/app/commandIds.h"
#include "gui/app/idleDriver_p.h"
#include "gui/base/appCursors.h"
#include "gui/base/commandTarget.h"
#include "gui/platform/desktopMessageSink.h"
#include "gui/platform/settingsStore.h"
#include "gui/platform/x11SyncProbe.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "platform/accessCheck.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class CChildFrame;
class CMainFrame;
class CZarelDoc;
class DocFrame;

// One display monitor as start-up found it.
struct MonitorInfo {
    QRect rect;
    QString name;
    bool primary = false;
};

// The application object: settles the log, folders and settings, checks the machine,
// creates the main frame, opens a file named on the command line, drives the idle work and
// saves the settings at the orderly end of the program.
class CZarelApp : public CommandTarget {
public:
    // File > New and File > Open.
    static constexpr int kFileNew = cmd::kFileNew;
    static constexpr int kFileOpen = cmd::kFileOpen;
    // Edit > paste as a new picture, File > open from a scanner.
    static constexpr int kPasteNewPicture = cmd::kPasteNewPicture;
    static constexpr int kOpenScanner = cmd::kOpenScanner;
    // File > open a script, revert, printer set-up and the recent files (the first of sixteen
    // ids). Printing itself is the canvas view's.
    static constexpr int kOpenScript = cmd::kOpenScript;
    static constexpr int kFileRevert = cmd::kFileRevert;
    static constexpr int kPrintSetup = cmd::kPrintSetup;
    static constexpr int kRecentFile = cmd::kRecentFile;

    // The program's arguments (argv[0] first). Starts the log and installs the sink.
    explicit CZarelApp(std::vector<std::string> args);
    ~CZarelApp() override;
    CZarelApp(const CZarelApp &) = delete;
    CZarelApp &operator=(const CZarelApp &) = delete;

    // The one running application object, or null.
    static CZarelApp *instance();

    // False ends the program without running the event loop.
    bool InitInstance();
    // Runs the event loop until the main window closes, then ExitInstance; the exit code.
    int Run();
    // Releases what start-up built and saves both settings; the exit code.
    int ExitInstance();
    // The exit code of a run that failed at what it was asked to do: a file named on the
    // command line that did not open, or a played script that failed. Zero until then.
    void setExitCode(int code) { exitCode_ = code; }
    int exitCode() const { return exitCode_; }
    static constexpr int kFailedRun = 1;

    // Opens a document in a new child frame, or activates the one already showing the path;
    // null when it cannot be opened.
    CZarelDoc *OpenDocumentFile(const std::string &path);
    // A new document in a new child frame, filled by fill (which gets it with its view);
    // null, and no frame left, when fill fails.
    CZarelDoc *openDocumentWith(const std::function<bool(CZarelDoc &)> &fill);
    // A child frame, not shown yet, with a new canvas view of doc in the client area; the
    // document goes with the last of its views.
    CChildFrame *makeViewFrame(CZarelDoc &doc);
    // A new document, named as the document template names untitled documents ("Untitled1",
    // "Untitled2", ...: a number is used up only by a document that was made), in a new
    // child frame; fill makes its paper. Null as openDocumentWith.
    CZarelDoc *newDocumentWith(const std::function<bool(CZarelDoc &)> &fill);
    // A new document of the application's new-paper size in its own fitted window.
    CZarelDoc *newDocumentAndFit();
    // Closes the document without a question and opens its file again; false (a beep, or an
    // error box when the file does not open) when that cannot be done.
    bool reopenDocument(CZarelDoc &doc);

    // One idle pass (see IdleDriver); true asks for another. A command update the throttle
    // held back brings the passes back once it may run.
    bool OnIdle(int count);
    bool idleUpdateCmdUI(int count);
    bool idleWork(int count);

    // With the setting paperAutoFocus, a mouse move over a canvas or the empty client area
    // while another window has the keyboard focus gives the focus to the main window; true
    // when it did (the move is then consumed).
    bool autoFocusCanvas(const QPoint &globalPos);

    // The commands that need no document, last in the frame's routing.
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    void OnFileNew(int id);
    void OnFileOpen(int id);
    void OnOpenScript(int id);
    void OnFileRevert(int id);
    void revertRule(int id, CommandState &state);
    void OnPrintSetup(int id);
    void OnRecentFile(int id);
    void recentFileRule(int id, CommandState &state);
    void OnPasteNewPicture(int id);
    void pasteNewPictureRule(int id, CommandState &state);
    void OnOpenScanner(int id);
    void scannerRule(int id, CommandState &state);

    // Opens the file named on the command line; false ends the program. A player told to quit
    // quits when the file does not open or is no script; either sets the failed exit code.
    bool openCommandLineFile(const std::string &path);
    bool openLogInDataFolder();
    bool checkMachine();
    void logMonitors();
    bool loadExtProfile();
    void reportTotalTime();

    CMainFrame *mainFrame() const { return mainFrame_.get(); }
    IdleDriver *idleDriver() const { return idle_.get(); }

    std::unique_ptr<SettingsStore> store;
    DesktopMessageSink sink;
    std::unique_ptr<AccessCheck> accessCheck;
    AppProfile profile;
    ExtProfile extProfile;
    AppCursors cursors;
    std::vector<MonitorInfo> monitors; // at most 4
    NewPaperParams newPaper{0, 72, 640, 480};
    IdleClock idleClock;
    std::uint32_t startTime = 0;
    std::uint32_t endTime = 0;

private:
    static const CommandTable<CZarelApp> &commandTable();
    // The work of one idle pass, before the owed command update is looked at.
    bool idlePass(int count);

    std::vector<std::string> args_;
    std::unique_ptr<CMainFrame> mainFrame_;
    std::unique_ptr<IdleDriver> idle_;
    // Answers an outside driver once the program is idle (X only).
    std::unique_ptr<X11SyncProbe> syncProbe_;
    // What the documents ask of the main window.
    std::unique_ptr<DocFrame> docFrame_;
    std::unique_ptr<QObject> preTranslate_;
    bool exited_ = false;
    int exitCode_ = 0;
    int untitledCount_ = 0;
};

} // namespace morvane
