#pragma once

#include "gui/app/tabletLinearTrans.h"
#include "gui/fileio/clipFormats.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>

class QLabel;

namespace morvane {

class AppProfile;
class CChildFrame;
class CMDIClient;
class CZarelView;
class ExtProfile;
class FrameObjects;
struct DisplayMode;
struct Rect32;

// Where the main window opens: the stored rectangle, when the primary screen still has the
// size it had when the rectangle was stored, the rectangle is not empty and it lies inside
// the virtual screen; otherwise nothing (the system's default place).
std::optional<QRect> storedFrameRect(const AppProfile &profile, QSize primaryScreen,
                                     const Rect32 &virtualScreen);

// The program's main window: the paper windows in its client area, the status bar, and the
// long-lived objects of the user interface that belong to no single document.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kStatusPaneCount = 5;

    CMainFrame(AppProfile &profile, ExtProfile &ext);
    ~CMainFrame() override;

    // The second start-up stage, after the window exists; false ends the start.
    bool initObjects();
    // The title "モルバンx64 v1.6.1", followed by the active document's name.
    void updateTitle();

    CMDIClient *mdiClient() const { return mdiClient_; }
    const FrameObjects &objects() const { return *objects_; }
    CChildFrame *activeChildFrame() const;
    // The active child frame's canvas view, or null.
    CZarelView *activeView() const;

    // Empties status panes 0 to 2.
    void clearStatusPanes();
    void setStatusText(int pane, const QString &text);
    QString statusText(int pane) const;
    // Writes pane 4 unless the text of this id is already shown there.
    bool setHintPaneText(int textId, const QString &text);
    // A task-modal warning owned by the frame.
    void messageBox(const std::string &text);

    // Writes the frame's placement and the objects' state into the settings.
    void storeStateToProfile();

    ClipFormats formatIds;
    TabletLinearTrans tabletLinearTrans;

signals:
    // A double click on the empty client area.
    void openFileRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppProfile &profile_;
    ExtProfile &ext_;
    CMDIClient *mdiClient_;
    std::unique_ptr<FrameObjects> objects_;
    std::array<QLabel *, kStatusPaneCount> panes_{};
    int hintTextId_ = -1;
};

} // namespace morvane
