#pragma once

#include "gui/uiframe/uiInput.h"
#include "gui/uiframe/uiPartDesc.h"

#include <QFont>

#include <cstdint>

class QObject;
class QWidget;

namespace morvane {

class UIPartList;

// A control of a tool window that is not a window of its own: it lives in the window's part
// list, draws itself into the list's back buffer and is offered the window's mouse, key and
// command messages. Input handlers return true when they used the input; false lets the
// list offer it to the next part. One handler per kind of input; the input tells the button
// and the modifiers. Points are client pixels of the owner window.
class UIPart {
public:
    UIPart() = default;
    UIPart(const UIPart &) = delete;
    UIPart &operator=(const UIPart &) = delete;
    virtual ~UIPart();

    virtual bool isCreated() const { return created_; }
    virtual bool isInteractive() const { return interactive_; }
    virtual bool isShown() const { return shown_; }
    virtual std::int32_t kind() const = 0;
    // Reads the kind's parameter block; false fails the part.
    virtual bool createImpl() { return true; }
    // Takes a copy of the description and builds the part: false when already created, when
    // there is no list, when the kind differs, or when createImpl fails.
    virtual bool create(const UIPartDesc &desc, UIPartList *list);
    // Kinds with inner geometry recompute it from rect.
    virtual bool afterLayout() { return true; }
    // False when the state already holds.
    virtual bool setEnabled(bool enable);
    virtual bool setShown(bool show);
    // Kinds with a child control move and size it to rect.
    virtual void placeChild() {}
    // Takes the window's mouse capture for this part; the result is whether it holds it.
    virtual bool capture(const Point *point, bool redraw);
    // Gives the capture up; always false.
    virtual bool release(const Point *point, bool redraw, bool releaseCapture);
    // Redraws the part into the buffer and onto the screen.
    virtual bool update();
    // Reloads what the part shows from its handler (list kinds).
    virtual void refresh() {}
    // Lays the part out for the owner's client size; false when it does not move.
    virtual bool layout();
    virtual bool onCaptureChanged();
    // Sets the cursor over the part; false lets the list set the arrow.
    virtual bool onSetCursor(const Point &) { return false; }
    virtual bool onCommand(int code, int id, QObject *control);
    virtual bool onKeyDown(const UIKey &) { return false; }
    virtual bool onVScroll(int, int, QObject *) { return false; }
    virtual bool onButtonDown(const UIMouse &) { return false; }
    virtual bool onButtonUp(const UIMouse &) { return false; }
    virtual bool onButtonDblClk(const UIMouse &) { return false; }
    virtual bool onMouseMove(const UIMouse &) { return false; }
    virtual bool onMouseWheel(const UIMouse &) { return false; }
    // Draws the part into the buffer where its rectangle meets clip; true when it drew.
    virtual bool draw(DibDC32 &buffer, const Box &clip) = 0;
    // Whether draw(buffer, clip) sets every pixel of the part's rectangle inside the buffer,
    // whatever the buffer held: the window's colour need not go under it first.
    virtual bool paintsWhole(const Box &) const { return false; }

    bool isDisabled() const { return disabled_; }
    bool isCaptured() const { return captured_; }
    const Box &rect() const { return rect_; }
    const UIPartDesc &desc() const { return desc_; }
    UIPartList *list() const { return list_; }
    QWidget *ownerWnd() const { return owner_; }
    const QFont &font() const { return font_; }
    // The point lies in the rectangle, right and bottom edges excluded.
    bool contains(const Point &p) const;
    // Moves the part (tests and windows that place parts themselves); no redraw.
    void setRect(const Box &r) { rect_ = r; }

protected:
    // Chooses the part's font from the block's spec: a given font as it is, else the part face
    // at the spec's height, weight and slant; no spec gives the part face at 12 pixels.
    bool resolvePartFont(const UIFontSpec *spec);
    // The rectangle meets the clip box.
    bool meetsClip(const Box &clip) const;
    // The list's redraw of this part.
    void invalidate();
    // The handler draws the part (flag kClippedDraw): true when nothing is left to draw; clip
    // becomes the part's share of it. False lets the kind draw itself.
    bool drawClipped(UIPartHandler &handler, DibDC32 &buffer, Box &clip);

    bool created_ = false;
    bool interactive_ = false;
    bool disabled_ = false;
    bool shown_ = true;
    UIPartDesc desc_;
    UIPartList *list_ = nullptr;
    QWidget *owner_ = nullptr;
    Box rect_;
    QFont font_;
    bool captured_ = false;
    Point capturePoint_;
};

} // namespace morvane
