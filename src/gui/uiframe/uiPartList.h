#pragma once

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiInput.h"
#include "gui/uiframe/uiPartDesc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QObject;
class QWidget;

namespace morvane {

class UIPart;

// The parts of one window, in table order (a part's id is its position), with the window's
// back buffer, the background colour and the mouse capture. Owns its parts.
class UIPartList {
public:
    UIPartList();
    ~UIPartList();
    UIPartList(const UIPartList &) = delete;
    UIPartList &operator=(const UIPartList &) = delete;

    // The window whose client area the parts fill; its size is the reference of layout.
    void setOwner(QWidget *owner) { owner_ = owner; }
    QWidget *owner() const { return owner_; }
    void setBaseSize(Size size) { baseSize_ = size; }
    Size baseSize() const { return baseSize_; }
    // The background as a colour (0x00BBGGRR) and as a buffer pixel.
    void setBgColor(ColorRef color);
    ColorRef bgColor() const { return bgColor_; }
    std::uint32_t bgPixel() const { return bgPixel_; }

    // Builds a part of the description's kind and appends it; false for an unknown kind or
    // when the part cannot be built (nothing is appended then).
    bool addPart(const UIPartDesc &desc);
    int count() const { return static_cast<int>(parts_.size()); }
    bool empty() const { return parts_.empty(); }
    // The part at index, or null outside the list.
    UIPart *part(int index) const;
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    DibDC32 &buffer() { return buffer_; }
    bool bufferValid() const { return bufferValid_; }
    void setBufferValid(bool valid) { bufferValid_ = valid; }
    // Makes the buffer the owner's client size (at least 10 x 10), its pixels undefined until
    // the next paint draws it whole; keeps a valid buffer of that size as it is.
    bool resizeBuffer();
    // Draws one part (a hidden one as background) into the buffer and asks for a repaint of
    // its area; false for an index without a created part.
    bool invalidatePart(int index);
    // The same for several parts, with one repaint of the area they cover when the event loop
    // next runs: a batch of invalidations shows the window once. A window that is not on screen
    // draws nothing: its buffer is drawn whole when it shows. The number of parts taken.
    int invalidateParts(std::span<const int> indexes);
    // Clears the buffer and draws every created, shown part; the number that drew.
    int paint(DibDC32 &buffer, const Box &clip);
    // The window's size changed: every part lays itself out; when one moved, the buffer is
    // resized and redrawn. The number of parts laid out.
    int onSize();
    // The owner's client area is repainted now from the buffer.
    void repaintOwner();

    // Input dispatch, called by the window before its own handling; true = handled. The wheel
    // is always handled while the list has parts, and disabled parts never get it.
    bool dispatchMouse(const UIMouse &mouse);
    bool dispatchKey(const UIKey &key);
    bool dispatchCommand(int code, int id, QObject *control);
    bool dispatchVScroll(int code, int pos, QObject *scrollBar);
    // A child control's notification: to the window when it installed commandSink, else
    // straight to the parts.
    bool notify(int code, int id, QObject *control);
    std::function<bool(int code, int id, QObject *control)> commandSink;
    // The window lost the mouse capture: every part hears of it, then the capture is cleared.
    void captureChanged();
    // Sets the cursor for the point (the arrow unless a part sets its own); false for an empty
    // list.
    bool setCursorAt(const Point &point);
    // The close button: hides the owner and is handled, unless the list is empty.
    bool closeRequested();
    // The first created, shown part whose rectangle contains the point; -1 when none.
    int partAt(const Point &point) const;

    std::int32_t captureIndex() const { return captureIndex_; }
    // Taken and given up by the parts.
    bool takeCapture(int index);
    void dropCapture();

    // Called after a part gave the mouse capture up (a pop-up takes it back for itself).
    std::function<void()> captureReleased;
    bool layoutOnSize = true;
    bool active = true;

private:
    bool dispatchWheel(const UIMouse &wheel);
    // Fills the buffer with the window's colour except where a shown part paints whole.
    void fillBesideWholeParts(DibDC32 &buffer, const Box &clip);
    std::vector<std::unique_ptr<UIPart>> parts_;
    // The pieces of the buffer left bare, kept between paints so that a paint allocates none.
    std::vector<Rect> bare_, bareRest_;
    QWidget *owner_ = nullptr;
    Size baseSize_;
    ColorRef bgColor_ = 0;
    std::uint32_t bgPixel_ = 0;
    DibDC32 buffer_;
    std::int32_t captureIndex_ = -1;
    bool bufferValid_ = false;
};

// Makes a part of a kind, not yet created; null for a kind without a class.
std::unique_ptr<UIPart> makeUIPart(std::int32_t kind);

// Colour conversions between 0x00BBGGRR and buffer pixels (0xAARRGGBB in memory order B, G, R,
// A) or Qt colours.
std::uint32_t pixelOfColor(ColorRef color, std::uint8_t alpha = 0);
ColorRef colorOfPixel(std::uint32_t pixel);

} // namespace morvane
