#pragma once

#include "gui/uiframe/uiCtrlWnd.h"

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
    bool filterClientMouse(UIMouseMsg msg, std::uint32_t keys, const Point &point) override;
    void showEvent(QShowEvent *event) override;
    // A pop-up window takes every mouse event of the program, and those outside its own
    // rectangle come to the window, not to its client area: they end the pop-up as the client
    // area's do (leaving both areas, or a press outside them).
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // After the window shows and holds the mouse.
    virtual void afterOpen() {}
    // Takes the mouse for the whole pop-up.
    void takeMouse();
    bool insideAreas(const Point &point) const;
};

} // namespace morvane
