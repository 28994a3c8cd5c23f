/*
 * Owns a window's parts, draws them into one back buffer and passes the window's input to them.
 * Table order decides both drawing, where later parts go over earlier ones, and input, where the
 * first part to accept a message ends the search. captureIndex_ overrides that order for mouse
 * buttons and moves. bufferValid_ tells whether the buffer's contents can still be used; changes
 * made off screen and new layouts clear it, so the next paint must draw everything.
 */
#include "gui/uiframe/uiPartList.h"

#include "gui/uiframe/uiButtonPart.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiImagePart.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/uiframe/uiListPart.h"
#include "gui/uiframe/uiNumEditPart.h"
#include "gui/uiframe/uiSliderPart.h"
#include "gui/uiframe/uiTextEditPart_p.h"
#include "gui/uiframe/uiToolBarPart.h"
#include "gui/uiframe/wideFill_p.h"

#include <QRect>
#include <QWidget>

#include <vector>

namespace morvane {

// Red and blue change places: the colour 0x0000FF with alpha 0xFF becomes the pixel 0xFFFF0000.
std::uint32_t pixelOfColor(ColorRef color, std::uint8_t alpha) {
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return (static_cast<std::uint32_t>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

ColorRef colorOfPixel(std::uint32_t pixel) {
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r | (g << 8) | (b << 16);
}

// An unknown kind gives null, which addPart turns into a refusal.
std::unique_ptr<UIPart> makeUIPart(std::int32_t kind) {
    switch (kind) {
    case kUILabel:
        return std::make_unique<UILabelPart>();
    case kUIButton:
        return std::make_unique<UIButtonPart>();
    case kUIToolBar:
        return std::make_unique<UIToolBarPart>();
    case kUIImage:
        return std::make_unique<UIImagePart>();
    case kUICanvas:
        return std::make_unique<UICanvasPart>();
    case kUITextEdit:
        return std::make_unique<UITextEditPart>();
    case kUINumEdit:
        return std::make_unique<UINumEditPart>();
    case kUIChoice:
        return std::make_unique<UIChoicePart>();
    case kUICheck:
        return std::make_unique<UICheckPart>();
    case kUISlider:
        return std::make_unique<UISliderPart>();
    case kUIRowList:
        return std::make_unique<UIRowListPart>();
    case kUIList:
        return std::make_unique<UIListPart>();
    default:
        return nullptr;
    }
}

// The background is opaque in the buffer, so text and edges drawn over it blend with it.
UIPartList::UIPartList() {
    setBgColor(0xF0F0F0);
}

UIPartList::~UIPartList() {
    // Parts with child controls destroy them; the owner may already be going.
    parts_.clear();
}

void UIPartList::setBgColor(ColorRef color) {
    // The top byte is cut off so that it cannot pass for part of the colour; the opaque pixel is
    // worked out once here for the fills.
    bgColor_ = color & 0xFFFFFF;
    bgPixel_ = pixelOfColor(bgColor_, 0xFF);
}

// A part takes the next free index, while its redraw and capture look it up by desc.id.
// Descriptions must therefore be added in id order without gaps. During create the part is not in
// the list yet.
bool UIPartList::addPart(const UIPartDesc &desc) {
    std::unique_ptr<UIPart> part = makeUIPart(desc.kind);
    if (!part || !part->create(desc, this))
        return false;
    parts_.push_back(std::move(part));
    return true;
}

UIPart *UIPartList::part(int index) const {
    return validIndex(index) ? parts_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool UIPartList::resizeBuffer() {
    if (!owner_)
        return false;
    // Ten pixels is the least on each side, so a collapsed window still gets a usable buffer.
    const int w = std::max(owner_->width(), 10), h = std::max(owner_->height(), 10);
    // True means that the buffer has the right size and need not be made again.
    if (bufferValid_ && buffer_.isValid() && buffer_.width == w && buffer_.height == h)
        return true;
    if (!buffer_.isValid() || buffer_.width != w || buffer_.height != h) {
        if (!buffer_.create(w, h, true))
            return false;
    }
    // Not cleared: a buffer that is not valid is painted whole, every pixel, before it shows.
    bufferValid_ = false;
    return true;
}

void UIPartList::repaintOwner() {
    // repaint draws at once, unlike update, which queues a paint event.
    if (owner_ && owner_->isVisible())
        owner_->repaint();
}

bool UIPartList::invalidatePart(int index) {
    return invalidateParts(std::span<const int>(&index, 1)) == 1;
}

// Draws the given parts into the buffer now and queues one screen update for the rectangle around
// them all. The result counts the created parts among the indexes, hidden and off-screen ones
// included; unknown indexes are skipped.
int UIPartList::invalidateParts(std::span<const int> indexes) {
    const bool visible = owner_ != nullptr && owner_->isVisible();
    // A window on screen without its buffer (one that could not be made) shows nothing: made
    // now, the whole window is drawn with the next paint, this change with it.
    if (visible && !buffer_.isValid() && resizeBuffer())
        owner_->update();
    // A window off screen keeps no buffer up to date: the paint that shows it draws it whole.
    const bool onScreen = visible && buffer_.isValid();
    // The parts are not drawn in this case, so the buffer no longer matches them.
    if (!onScreen)
        bufferValid_ = false;
    int taken = 0;
    QRect dirty;
    for (const int index : indexes) {
        UIPart *p = part(index);
        if (!p || !p->isCreated())
            continue;
        ++taken;
        if (!onScreen)
            continue;
        Box b = p->rect();
        // A hidden part is wiped with the background colour, its box first cut to the buffer.
        if (p->isShown())
            p->draw(buffer_, b);
        else if (clipBoxToSize(b, {buffer_.width, buffer_.height}))
            buffer_.fillBox(b, bgPixel_);
        dirty |= QRect(b.x, b.y, b.w, b.h);
    }
    if (!dirty.isEmpty())
        owner_->update(dirty);
    return taken;
}

void UIPartList::fillBesideWholeParts(DibDC32 &buffer, const Box &clip) {
    // A list part covers most of its window: filling under it as well would be a pass over
    // megabytes on every full paint. The pieces left bare never overlap, so no pixel is
    // filled twice.
    std::vector<Rect> &bare = bare_, &rest = bareRest_;
    // Starts with the whole buffer and cuts each fully painting part out of every remaining piece.
    // In a 100 by 100 buffer, a part over the top 80 rows leaves one piece of 100 by 20.
    bare.assign(1, Rect{0, 0, buffer.width, buffer.height});
    for (const auto &p : parts_) {
        if (!p->isCreated() || !p->isShown() || !p->paintsWhole(clip))
            continue;
        rest.clear();
        for (const Rect &piece : bare) {
            Rect pieces[4];
            const int n = subtractRect(piece, p->rect().toRect(), pieces);
            for (int i = 0; i < n; ++i)
                if (!pieces[i].isEmpty())
                    rest.push_back(pieces[i]);
        }
        // Swapping lets both vectors keep their memory for the next part and the next paint.
        bare.swap(rest);
    }
    for (const Rect &piece : bare)
        fillWide(buffer, Box::fromRect(piece), bgPixel_);
}

int UIPartList::paint(DibDC32 &buffer, const Box &clip) {
    // The background must go down before the parts. It covers the bare areas of the whole buffer,
    // not just those in clip.
    if (buffer.isValid())
        fillBesideWholeParts(buffer, clip);
    int drawn = 0;
    for (auto &p : parts_)
        if (p->isCreated() && p->isShown() && p->draw(buffer, clip))
            ++drawn;
    return drawn;
}

int UIPartList::onSize() {
    if (!layoutOnSize || parts_.empty())
        return 0;
    int laidOut = 0;
    bool changed = false;
    for (auto &p : parts_) {
        if (!p->isCreated())
            continue;
        ++laidOut;
        // Each created part is laid out, with no early stop. Parts that stay put return false, and
        // if all do, no full repaint is needed.
        if (p->layout())
            changed = true;
    }
    if (changed) {
        resizeBuffer();
        // Needed even after resizeBuffer, which leaves the mark alone when the size is unchanged:
        // owner widths of 4 and 8 both give a buffer 10 wide.
        bufferValid_ = false;
        repaintOwner();
    }
    return laidOut;
}

bool UIPartList::dispatchMouse(const UIMouse &mouse) {
    // The wheel is handled before the test of active, so it also works over an inactive window.
    if (mouse.kind == UIMouse::Kind::kWheel)
        return dispatchWheel(mouse);
    if (parts_.empty() || !active)
        return false;
    auto offer = [&](UIPart &p) {
        switch (mouse.kind) {
        case UIMouse::Kind::kMove:
            return p.onMouseMove(mouse);
        case UIMouse::Kind::kPress:
            return p.onButtonDown(mouse);
        case UIMouse::Kind::kRelease:
            return p.onButtonUp(mouse);
        case UIMouse::Kind::kDoubleClick:
            return p.onButtonDblClk(mouse);
        case UIMouse::Kind::kWheel:
            break;
        }
        return false;
    };
    // While a part holds the capture, the others see no button or move, and the message counts as
    // used even if the holder is hidden or ignores it.
    if (validIndex(captureIndex_)) {
        UIPart *p = part(captureIndex_);
        if (p->isCreated() && p->isShown())
            offer(*p);
        return true;
    }
    // A part may change the list (a handler rebuilding the window); walk by index.
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        if (p->isCreated() && p->isShown() && offer(*p))
            return true;
    }
    return false;
}

bool UIPartList::dispatchWheel(const UIMouse &wheel) {
    if (parts_.empty())
        return false;
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        // Disabled parts are passed over here; the other dispatchers leave that decision to the
        // part. The wheel counts as used even when no part takes it.
        if (p->isCreated() && p->isShown() && !p->isDisabled() && p->onMouseWheel(wheel))
            break;
    }
    return true;
}

bool UIPartList::dispatchKey(const UIKey &key) {
    if (parts_.empty() || !active)
        return false;
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        if (p->isCreated() && p->isShown() && p->onKeyDown(key))
            return true;
    }
    return false;
}

// Does not test active, so a command from a child control gets through while the window is
// inactive.
bool UIPartList::dispatchCommand(int code, int id, QObject *control) {
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        if (p->isCreated() && p->isShown() && p->onCommand(code, id, control))
            return true;
    }
    return false;
}

bool UIPartList::dispatchVScroll(int code, int pos, QObject *scrollBar) {
    if (parts_.empty() || !active || !scrollBar)
        return false;
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        if (p->isCreated() && p->isShown() && p->onVScroll(code, pos, scrollBar))
            return true;
    }
    return false;
}

bool UIPartList::notify(int code, int id, QObject *control) {
    // A sink replaces the direct dispatch, so it has to call dispatchCommand itself if the parts
    // are to see the command.
    return commandSink ? commandSink(code, id, control) : dispatchCommand(code, id, control);
}

void UIPartList::captureChanged() {
    if (parts_.empty())
        return;
    // Hidden parts are told too, since one may have been hidden while holding the capture. They
    // release without touching the list, whose own capture is dropped once afterwards.
    for (int i = 0; i < count(); ++i) {
        UIPart *p = part(i);
        if (p->isCreated())
            p->onCaptureChanged();
    }
    if (validIndex(captureIndex_))
        dropCapture();
}

bool UIPartList::setCursorAt(const Point &point) {
    if (parts_.empty())
        return false;
    // An inactive window skips the parts and shows the arrow.
    if (active) {
        for (int i = 0; i < count(); ++i) {
            UIPart *p = part(i);
            if (p->isCreated() && p->isShown() && p->contains(point) && p->onSetCursor(point))
                return true;
        }
    }
    if (owner_)
        owner_->setCursor(Qt::ArrowCursor);
    return true;
}

bool UIPartList::closeRequested() {
    if (parts_.empty())
        return false;
    // The window is hidden, not destroyed, so the parts and their state remain for the next
    // showing.
    if (owner_)
        owner_->window()->hide();
    return true;
}

// Gives the lowest index at the point, which for overlapping parts is the one drawn first; -1 when
// there is none.
int UIPartList::partAt(const Point &point) const {
    for (int i = 0; i < count(); ++i) {
        const UIPart *p = part(i);
        if (p->isCreated() && p->isShown() && p->contains(point))
            return i;
    }
    return -1;
}

bool UIPartList::takeCapture(int index) {
    if (!validIndex(index))
        return false;
    captureIndex_ = index;
    // Qt lets only a visible widget grab the mouse. The index is kept either way, so dispatchMouse
    // still routes to the part.
    if (owner_ && owner_->isVisible())
        owner_->grabMouse();
    return true;
}

void UIPartList::dropCapture() {
    // Cleared before the callback, which therefore finds no capture and may take a new one.
    captureIndex_ = -1;
    // Releases the grab only if this window holds it, leaving another widget's grab alone.
    if (owner_ && QWidget::mouseGrabber() == owner_)
        owner_->releaseMouse();
    if (captureReleased)
        captureReleased();
}

} // namespace morvane
