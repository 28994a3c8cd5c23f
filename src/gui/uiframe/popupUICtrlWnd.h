#pragma once

#include "gui/uiframe/uiCtrlWnd.h"

#include <QTimer>

namespace morvane {

// The base of the pop-up windows: a borderless window that opens over or beside a control,
// runs modally while the mouse stays inside its own rectangle or its owner's control area, and
// closes (cancel) when the mouse leaves both or another window takes the mouse.
class PopupUICtrlWnd : public UICtrlWnd {
    Q_OBJECT
public:
    PopupUICtrlWnd();

    // May change the rectangle (client coordinates) that becomes ownRect.
    virtual void adjustRect(Box &) {}
    // Moves the pop-up back onto its monitor when clampToMonitor is set.
    virtual bool fitToMonitor();
    virtual bool hasChanged() { return false; }
    // Builds the parts (initFromDialog with the pop-up's table); false cancels the pop-up.
    virtual bool buildPopupParts() = 0;

    // Builds, places and runs the pop-up at initialRect (screen position, client size); the
    // modal result (0 = cancelled). The owner evaluates hasChanged afterwards in any case.
    int run();

    bool changed = false;
    bool clampToMonitor = true;
    // The pop-up's own rectangle and the owner's control area, client coordinates.
    Box ownRect;
    Box ownerRect;

protected:
    bool initParts() override { return true; }
    // The client's mouse input that no part took: a move outside both areas ends the pop-up.
    // The parts see every input first, so a part under the pointer keeps its press also where
    // it lies inside the owner's area.
    void clientMouse(const UIMouse &mouse) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // A press outside its own rectangle comes to the window, not to its client area: it ends
    // the pop-up as a press on the client area would (the owner's control for a value bar, or
    // anywhere outside both areas).
    void mousePressEvent(QMouseEvent *event) override;
    // So do the moves and the release of a drag that began on a part and left the pop-up: the
    // part holding the mouse follows them, as it would under a capture of the whole screen.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // After the window shows and holds the mouse.
    virtual void afterOpen() {}
    // Takes the mouse for the whole pop-up.
    void takeMouse();
    bool insideAreas(const Point &point) const;
    // Ends the pop-up (cancel) when no part holds the mouse and point lies outside both areas.
    void closeWhenOutside(const Point &point);

private:
    // Watches where the pointer is while the pop-up is open: the window system reports no
    // move over another window of the program once a click in the pop-up has ended, so the
    // pointer leaving both areas is found by looking.
    void watchPointer();
    // A mouse input of the window handed to its client area, at the same point of the screen.
    void clientInput(const QMouseEvent &event, const char *what);
    QTimer pointerWatch_;
};

} // namespace morvane
