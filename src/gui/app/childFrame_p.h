#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"

#include <QMdiSubWindow>

namespace morvane {

class AppProfile;
class CZarelDoc;
class CZarelView;

// The MDI child window of one document's canvas view. It keeps the pins of pinned paper
// windows in force, remembers whether paper windows open maximised, and fits a restored
// window into the visible client area.
class CChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT

public:
    // The paper window's own commands: maximise, restore, and fill the client area.
    static constexpr int kMaximize = cmd::kMaximize;
    static constexpr int kRestore = cmd::kRestore;
    static constexpr int kFillClient = cmd::kAdjustWindowSize;

    CChildFrame(AppProfile &profile, QWidget *parent = nullptr);
    ~CChildFrame() override;

    // The canvas view: the one a running print preview recorded, else the frame's own.
    CZarelView *canvasView() const;
    CZarelDoc *document() const;

    // Moves and shrinks a restored frame so that it lies inside the client area.
    void fitToClient();
    // Fills the client area with a frame that is neither maximised nor minimised.
    void fillClient();
    // The client area's size less the frame border, the room a restored frame may take.
    QSize availableSize() const;

    // Asks whether the document's playing script may stop or its unsaved changes may go
    // (saving them on Yes); false when the user keeps the document. A script that may stop
    // is stopped.
    static bool queryCloseDocument(CZarelDoc &doc);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    bool closing = false;
    CZarelView *previewView = nullptr;

signals:
    // The frame closed for good (not when the close was cancelled).
    void frameClosed(CChildFrame *frame);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    static const CommandTable<CChildFrame> &commandTable();
    void onMaximize(int id);
    void maximizeRule(int id, CommandState &state);
    void onRestore(int id);
    void restoreRule(int id, CommandState &state);
    void onFillClient(int id);
    void fillClientRule(int id, CommandState &state);

    AppProfile &profile_;
};

} // namespace morvane
