/*
 * Gives the part kinds their shared life: creation from a description, placement, mouse capture,
 * font choice and redraw. create must succeed first, as it stores the list, owner and description
 * the other methods work from. Redraw and capture go through the list, which finds the part by
 * desc_.id, so that id must be its index there. Layout starts from the described geometry each
 * time, so repeated resizing does not add up errors.
 */
#include "gui/uiframe/uiPart.h"

#include "gui/uiframe/uiPartList.h"

#include <QWidget>

namespace morvane {

bool UIPartHandler::containsPoint(const Point &point) {
    return sender && sender->contains(point);
}

bool UIPartHandler::drawPart(DibDC32 &, const Box &) {
    return false;
}

UIPart::~UIPart() = default;

bool UIPart::create(const UIPartDesc &desc, UIPartList *list) {
    if (created_ || !list)
        return false;
    if (kind() != desc.kind)
        return false;
    // Set before createImpl, so that a kind can reach its list, owner, description and rectangle
    // while it builds itself.
    list_ = list;
    owner_ = list->owner();
    desc_ = desc;
    rect_ = {desc.x, desc.y, desc.width, desc.height};
    created_ = createImpl();
    if (!created_)
        return false;
    // Hiding comes after createImpl, so an override of setShown finds what that call built.
    if (desc.flags & uiflag::kHidden)
        setShown(false);
    return true;
}

bool UIPart::setEnabled(bool enable) {
    // Reports whether the state changed and does not redraw; that is left to the caller.
    if (enable == !disabled_)
        return false;
    disabled_ = !enable;
    return true;
}

bool UIPart::setShown(bool show) {
    if (show == shown_)
        return false;
    shown_ = show;
    return true;
}

bool UIPart::capture(const Point *point, bool redraw) {
    if (point)
        capturePoint_ = *point;
    // The result depends on the list accepting the index; the point is stored even when the
    // capture is refused.
    captured_ = list_ && list_->validIndex(desc_.id) && list_->takeCapture(desc_.id);
    if (redraw)
        invalidate();
    return captured_;
}

bool UIPart::release(const Point *, bool redraw, bool releaseCapture) {
    // Cleared before dropCapture, whose callback may lead back to onCaptureChanged; that then
    // finds nothing left to release.
    captured_ = false;
    if (releaseCapture && list_ && list_->validIndex(desc_.id) &&
        list_->validIndex(list_->captureIndex()))
        list_->dropCapture();
    if (redraw)
        invalidate();
    return false;
}

bool UIPart::update() {
    if (created_ && list_ && !list_->empty())
        list_->invalidatePart(desc_.id);
    return true;
}

bool UIPart::layout() {
    // The bits from 0x100 up merely limit a move or growth, so without a bit of the low byte the
    // part stays put and is just redrawn.
    if ((desc_.flags & 0xFF) == 0) {
        if (created_ && list_ && !list_->empty())
            list_->invalidatePart(desc_.id);
        return false;
    }
    const Size base = list_ ? list_->baseSize() : Size{};
    // Without an owner both sizes are equal, and the part keeps its described place.
    const Size now = owner_ ? Size{owner_->width(), owner_->height()} : base;
    const std::uint32_t f = desc_.flags;

    // One axis: position and length from the described ones, the size change d and the new
    // and base lengths of the client area.
    struct Axis {
        std::int32_t pos, len;
    };
    auto lay = [f](Axis a, std::int32_t d, std::int32_t now, std::int32_t base, std::uint32_t move,
                   std::uint32_t scale, std::uint32_t keepPos, std::uint32_t minPosFlag,
                   std::int32_t minPos, std::int32_t descPos, std::uint32_t grow,
                   std::uint32_t keepLen, std::uint32_t minLenFlag, std::int32_t minLen,
                   std::int32_t descLen) {
        // Moving wins over scaling, and either one rules out growing on the same axis. With a base
        // of 400 and a new width of 500, a left edge at 300 moves to 400.
        if (f & (move | scale)) {
            if (f & move) {
                a.pos += d;
            } else if (base > 0) {
                // Scales the centre and keeps the length: position 100, length 50, base 400 and
                // now 800 take the centre from 125 to 250 and the position to 225.
                const std::int64_t centre = static_cast<std::int64_t>(a.pos) + a.len / 2;
                a.pos = static_cast<std::int32_t>(centre * now / base) - a.len / 2;
            }
            if (f & keepPos)
                a.pos = std::max(a.pos, descPos);
            if (f & minPosFlag)
                a.pos = std::max(a.pos, minPos);
        } else if (f & grow) {
            // A smaller window gives a negative d, which the limits below stop. A positive minLen
            // counts even without its flag, but not when keepLen is set.
            a.len += d;
            if (f & keepLen)
                a.len = std::max(a.len, descLen);
            else if ((f & minLenFlag) || minLen > 0)
                a.len = std::max(a.len, minLen);
        }
        return a;
    };
    const Axis h =
        lay({desc_.x, desc_.width}, now.w - base.w, now.w, base.w, uiflag::kMoveX, uiflag::kScaleX,
            uiflag::kKeepX, uiflag::kMinX, desc_.minX, desc_.x, uiflag::kGrowWidth,
            uiflag::kKeepWidth, uiflag::kMinWidth, desc_.minWidth, desc_.width);
    const Axis v =
        lay({desc_.y, desc_.height}, now.h - base.h, now.h, base.h, uiflag::kMoveY, uiflag::kScaleY,
            uiflag::kKeepY, uiflag::kMinY, desc_.minY, desc_.y, uiflag::kGrowHeight,
            uiflag::kKeepHeight, uiflag::kMinHeight, desc_.minHeight, desc_.height);
    rect_ = {h.pos, v.pos, h.len, v.len};
    afterLayout();
    return true;
}

bool UIPart::onCaptureChanged() {
    if (!captured_)
        return false;
    // The list drops its own capture after telling the parts, so this call must not do it too.
    release(nullptr, true, false);
    return true;
}

bool UIPart::onCommand(int, int, QObject *) {
    return false;
}

bool UIPart::contains(const Point &p) const {
    return p.x >= rect_.x && p.y >= rect_.y && p.x < rect_.x + rect_.w && p.y < rect_.y + rect_.h;
}

bool UIPart::meetsClip(const Box &clip) const {
    Box b = rect_;
    return intersectBox(b, clip);
}

void UIPart::invalidate() {
    if (list_)
        list_->invalidatePart(desc_.id);
}

bool UIPart::resolvePartFont(const UIFontSpec *spec) {
    if (spec && spec->font) {
        font_ = *spec->font;
        return true;
    }
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    if (spec) {
        // A negative height counts by its size, so -11 gives 11 pixels; zero keeps the default of
        // 12.
        if (spec->height != 0)
            f.setPixelSize(std::abs(spec->height));
        if (spec->weight > 0)
            f.setWeight(spec->weight >= 700 ? QFont::Bold : QFont::Normal);
        f.setItalic(spec->italic);
        if (spec->face)
            f.setFamily(QString::fromUtf8(spec->face).left(31));
    }
    font_ = f;
    return true;
}

bool UIPart::drawClipped(UIPartHandler &handler, DibDC32 &buffer, Box &clip) {
    // A handler that calls the part's draw from drawPart arrives here again; false then makes the
    // part draw itself instead of recursing.
    if (desc_.flags & uiflag::kInClippedDraw)
        return false;
    Box inter = rect_;
    // Outside the clip nothing is left to draw, which counts as done.
    if (!intersectBox(inter, clip))
        return true;
    desc_.flags |= uiflag::kInClippedDraw;
    // The destructor clears the mark on every way out, an exception included.
    struct Restore {
        std::uint32_t &flags;
        ~Restore() { flags &= ~uiflag::kInClippedDraw; }
    } restore{desc_.flags};
    handler.sender = this;
    const bool drew = handler.drawPart(buffer, inter);
    // Narrowed even when the handler declined, so the kind's own drawing keeps to the same box.
    clip = inter;
    return drew;
}

} // namespace morvane
