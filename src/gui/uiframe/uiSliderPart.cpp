/*
 * Turns mouse input into values for a handler and paints the track and knobs from the values the
 * handler gives back. afterLayout derives the track and the hit box; offsetOf and valueAt convert
 * between values and pixels. A left press runs capture, which picks the thumb and fixes its
 * limits; moves then send clamped values until release ends or cancels the drag. The handler owns
 * the values: thumbs_ keeps a copy that draw refreshes, and the wheel and the right button step
 * from that copy. sender and index tell the handler which thumb a call is about.
 */
#include "gui/uiframe/uiSliderPart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {
// Unlike std::clamp, this is defined for lo > hi too: v below lo gives lo, anything else gives hi.
// Callers that want lo for such a range raise hi first.
std::int32_t clampTo(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

bool UISliderPart::createImpl() {
    params_ = dynamic_cast<UISliderParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    resolvePartFont(&params_->font);
    handler_->sender = this;
    for (int i = 0; i < thumbCount(); ++i) {
        handler_->index = i;
        UISliderThumb &t = thumbs_[static_cast<std::size_t>(i)];
        t.value = params_->defaultValue;
        // True keeps the range the handler wrote. False overwrites min and max but leaves the
        // value as it is.
        if (!handler_->getRange(&t)) {
            t.min = params_->defaultMin;
            t.max = params_->defaultMax;
        }
    }
    afterLayout();
    interactive_ = true;
    return true;
}

int UISliderPart::thumbCount() const {
    // The clamp keeps loops inside thumbs_ and the local arrays of kMaxThumbs: a block asking for
    // 5 thumbs gets 3.
    return params_ ? std::clamp(params_->thumbCount, 1, kMaxThumbs) : 1;
}

bool UISliderPart::vertical() const {
    return params_ && (params_->orientation == 2 || params_->orientation == 3);
}

bool UISliderPart::afterLayout() {
    track_ = rect_;
    const int o = params_ ? params_->orientation : 0;
    if (o == 2) {
        track_.x += 4;
        track_.w = 5;
    } else if (o != 1 && o != 3) {
        track_.y += 5;
        track_.h = 5;
    }
    // Makes a thin track easier to hit. With rect_ at y = 100 the horizontal track covers 105 to
    // 109 and the hit box 102 to 112.
    hitBox_ = {track_.x - 3, track_.y - 3, track_.w + 6, track_.h + 6};
    return true;
}

std::int32_t UISliderPart::offsetOf(int thumb, std::int32_t value) const {
    const UISliderThumb &t = thumbs_[static_cast<std::size_t>(thumb)];
    // An empty or reversed range has no scale; leaving here also keeps span above zero for the
    // divisions.
    if (t.max <= t.min)
        return value;
    const std::int64_t v = clampTo(value, t.min, t.max) - static_cast<std::int64_t>(t.min);
    const std::int64_t span = static_cast<std::int64_t>(t.max) - t.min;
    // Vertical values grow upwards, so the offset is mirrored. In a range of 0 to 100, value 25
    // lies at 100 - 25 = 75 on a track 101 high, and at 50 on a horizontal track 200 wide.
    if (vertical())
        return static_cast<std::int32_t>((track_.h - 1) - v * (track_.h - 1) / span);
    return static_cast<std::int32_t>(v * track_.w / span);
}

std::int32_t UISliderPart::valueAt(const Point &point, int thumb) const {
    const UISliderThumb &t = thumbs_[static_cast<std::size_t>(thumb)];
    const std::int64_t span = static_cast<std::int64_t>(t.max) - t.min;
    // The inverse of offsetOf, with points beyond the ends held at the range's limits. Offset 75
    // on a vertical track 101 high gives 100 - 75 = 25 again. The 64-bit span keeps the product
    // from overflowing.
    if (vertical()) {
        const std::int32_t d = point.y - track_.y;
        if (d <= 0)
            return t.max;
        if (d >= track_.h || track_.h <= 1)
            return t.min;
        return static_cast<std::int32_t>(t.max - span * d / (track_.h - 1));
    }
    const std::int32_t d = point.x - track_.x;
    if (d <= 0)
        return t.min;
    if (d >= track_.w)
        return t.max;
    return static_cast<std::int32_t>(t.min + span * d / track_.w);
}

bool UISliderPart::readValue(int thumb, std::int32_t *value) {
    handler_->sender = this;
    handler_->index = thumb;
    return handler_->getValue(value);
}

int UISliderPart::thumbAt(std::int32_t d, std::int32_t length) {
    const int n = thumbCount();
    if (n == 1 || d <= 0)
        return 0;
    if (d >= length)
        return n - 1;
    std::int32_t p[kMaxThumbs] = {};
    for (int i = 0; i < n; ++i) {
        // The stored value stands in when the handler has none for this thumb.
        std::int32_t v = thumbs_[static_cast<std::size_t>(i)].value;
        readValue(i, &v);
        p[i] = offsetOf(i, v);
    }
    for (int i = 0; i < n; ++i) {
        // Each thumb owns the track up to the midpoints between it and its neighbours. With thumbs
        // at 20, 60 and 100 the borders are 40 and 80; a position right on a border goes to the
        // lower index, which is tested first.
        const std::int32_t lo = i == 0 ? 0 : (p[i - 1] + p[i]) / 2;
        const std::int32_t hi = i == n - 1 ? length : (p[i] + p[i + 1]) / 2;
        if (d >= lo && d <= hi)
            return i;
    }
    return n - 1;
}

int UISliderPart::thumbUnder(const Point &point) {
    return vertical() ? thumbAt(point.y - track_.y, track_.h)
                      : thumbAt(point.x - track_.x, track_.w);
}

void UISliderPart::setDragRange(int thumb) {
    const int n = thumbCount();
    const UISliderThumb &t = thumbs_[static_cast<std::size_t>(thumb)];
    if (n == 1) {
        clampMin_ = t.min;
        clampMax_ = t.max;
        return;
    }
    std::int32_t v[kMaxThumbs] = {};
    for (int i = 0; i < n; ++i) {
        v[i] = thumbs_[static_cast<std::size_t>(i)].value;
        readValue(i, &v[i]);
    }
    // Neighbours' current values bound the drag: with thumbs at 20, 50 and 80 the middle one may
    // move from 20 to 80. Only capture calls this, so the limits stay fixed for the whole drag.
    clampMin_ = thumb == 0 ? t.min : v[thumb - 1];
    clampMax_ = thumb == n - 1 ? t.max : v[thumb + 1];
}

std::int32_t UISliderPart::clampDrag(std::int32_t value) const {
    // If the neighbours' values are out of order, say 60 and 40, the limits collapse to 60 instead
    // of forming a reversed range.
    return clampTo(value, clampMin_, std::max(clampMin_, clampMax_));
}

bool UISliderPart::capture(const Point *point, bool redraw) {
    if (!UIPart::capture(point, redraw))
        return false;
    const Point p = point ? *point : capturePoint_;
    dragThumb_ = thumbUnder(p);
    const UISliderThumb &t = thumbs_[static_cast<std::size_t>(dragThumb_)];
    // Clamped to the thumb's own range only; the neighbours' limits apply from the first setValue
    // on.
    const std::int32_t v = clampTo(valueAt(p, dragThumb_), t.min, std::max(t.min, t.max));
    setDragRange(dragThumb_);
    // setDragRange may have read other thumbs and left index on one of them, so it is set back to
    // the dragged thumb.
    handler_->sender = this;
    handler_->index = dragThumb_;
    handler_->dragStarted(v);
    return true;
}

bool UISliderPart::release(const Point *point, bool redraw, bool releaseCapture) {
    // Read before the base call, so that dragEnded depends on the state at entry. Without a drag
    // the handler hears nothing.
    const bool wasCaptured = captured_;
    UIPart::release(point, false, releaseCapture);
    if (wasCaptured) {
        handler_->sender = this;
        handler_->index = dragThumb_;
        if (point) {
            std::int32_t v = clampDrag(valueAt(*point, dragThumb_));
            // The pointer is to a local and holds only during the call. A null point means a
            // cancelled drag, and the handler then gets null.
            handler_->dragEnded(&v);
        } else {
            handler_->dragEnded(nullptr);
        }
    }
    if (redraw)
        invalidate();
    return false;
}

bool UISliderPart::onCaptureChanged() {
    if (!captured_)
        return false;
    // The capture is already gone, so the base is told not to release it again.
    release(nullptr, true, false);
    return true;
}

bool UISliderPart::onKeyDown(const UIKey &key) {
    if (!captured_)
        return false;
    if (key.key == Qt::Key_Escape)
        release(nullptr, true, true);
    // During a drag every key is consumed, not just Esc.
    return true;
}

bool UISliderPart::takesPress(const Point &point) const {
    const Box &hit = hitBox_;
    return interactive_ && !disabled_ && point.x >= hit.x && point.y >= hit.y &&
           point.x < hit.x + hit.w && point.y < hit.y + hit.h;
}

bool UISliderPart::onButtonDown(const UIMouse &mouse) {
    if (mouse.button == Qt::RightButton)
        return stepTowards(mouse.pos);
    if (mouse.button != Qt::LeftButton)
        return false;
    const Point &point = mouse.pos;
    if (!takesPress(point))
        return false;
    // capture calls dragStarted and sets the drag limits, so it must come before the first
    // setValue.
    if (!capture(&point, false))
        return false;
    handler_->sender = this;
    handler_->index = dragThumb_;
    if (handler_->setValue(clampDrag(valueAt(point, dragThumb_))))
        invalidate();
    return true;
}

bool UISliderPart::onMouseMove(const UIMouse &mouse) {
    if (!captured_)
        return false;
    handler_->sender = this;
    handler_->index = dragThumb_;
    if (handler_->setValue(clampDrag(valueAt(mouse.pos, dragThumb_))))
        invalidate();
    return true;
}

bool UISliderPart::onButtonUp(const UIMouse &mouse) {
    if (mouse.button == Qt::RightButton) {
        // A pop-up bar opened under a right press drags with the right button: its release
        // ends the drag as a left release would.
        if (rightButtonDrag_) {
            rightButtonDrag_ = false;
            endDrag(mouse.pos);
        }
        return true;
    }
    return mouse.button == Qt::LeftButton && endDrag(mouse.pos);
}

bool UISliderPart::endDrag(const Point &point) {
    if (!captured_)
        return false;
    release(&point, false, true);
    return true;
}

bool UISliderPart::stepTowards(const Point &point) {
    if (!takesPress(point))
        return false;
    if (captured_)
        return true;
    const int thumb = thumbUnder(point);
    const std::int32_t v = valueAt(point, thumb);
    // This is the value stored at the last draw, not a fresh one from the handler.
    const std::int32_t c = thumbs_[static_cast<std::size_t>(thumb)].value;
    if (v == c)
        return false;
    const std::int32_t step = params_->step;
    handler_->sender = this;
    handler_->index = thumb;
    // The step may overshoot the pointer: from 50 with step 5, a press at 52 asks for 55. created_
    // is tested after the handler has run, so a part no longer created by then is not redrawn.
    if (handler_->stepValue(v < c ? c - step : c + step) && created_)
        invalidate();
    return true;
}

bool UISliderPart::onMouseWheel(const UIMouse &mouse) {
    if (!params_->wheelEnabled || captured_)
        return false;
    const Point &point = mouse.pos;
    const int delta = mouse.delta;
    Box box = rect_;
    // The zone is 4 pixels longer at both ends of the track, since a knob at the end of its range
    // reaches past it.
    if (vertical()) {
        box.y -= 4;
        box.h += 8;
    } else {
        box.x -= 4;
        box.w += 8;
    }
    if (!(point.x >= box.x && point.y >= box.y && point.x < box.x + box.w &&
          point.y < box.y + box.h))
        return false;
    const int thumb = thumbUnder(point);
    const UISliderThumb &t = thumbs_[static_cast<std::size_t>(thumb)];
    // One notch is 120, and smaller deltas round to 0. A result out of range is dropped, not
    // clamped: at 99 of 100, two notches ask for 101 and nothing moves, though the event still
    // counts as handled.
    const std::int64_t v = static_cast<std::int64_t>(delta / 120) + t.value;
    if (v < t.min || v > t.max)
        return true;
    handler_->sender = this;
    handler_->index = thumb;
    if (handler_->stepValue(static_cast<std::int32_t>(v)))
        invalidate();
    return true;
}

bool UISliderPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || buffer.surface().isNull())
        return false;
    std::int32_t v0 = 0;
    // Without a value for the first thumb the slider shows a bare track and refuses presses until
    // a later draw gets one.
    interactive_ = readValue(0, &v0);
    const int o = params_->orientation;
    if (thumbs_[0].max <= thumbs_[0].min || o < 0 || o > 3)
        return false;
    {
        // The inner block ends this painter before the handler writes to the buffer and before the
        // knobs' painter opens, as a paint device takes one painter at a time. The wider
        // background fill clears the margin that knobs overhang.
        QPainter painter(&buffer.surface());
        fillBox(painter, {track_.x - 4, track_.y - 4, track_.w + 8, track_.h + 8},
                list_->bgColor());
        fillBox(painter, track_, params_->trackColor);
        drawSunkenEdge(painter, track_);
    }
    if (o == 1 || o == 3) {
        handler_->sender = this;
        handler_->paintTrack(buffer, {track_.x + 2, track_.y + 2, track_.w - 4, track_.h - 4});
    }
    if (!interactive_)
        return true;
    QPainter painter(&buffer.surface());
    for (int i = 0; i < thumbCount(); ++i) {
        UISliderThumb &t = thumbs_[static_cast<std::size_t>(i)];
        std::int32_t v = 0;
        if (t.max <= t.min || !readValue(i, &v))
            continue;
        // Keeps the copy that stepTowards and onMouseWheel start from.
        t.value = v;
        const std::int32_t p = offsetOf(i, v);
        Box knob;
        if (vertical()) {
            const int cx = track_.x + track_.w / 2, cy = track_.y + p;
            knob = {cx - 7, cy - 3, 10, 6};
        } else {
            const int cx = track_.x + p, cy = track_.y + track_.h / 2;
            knob = {cx - 3, cy - 4, 6, 9};
        }
        fillBox(painter, knob, 0xF0F0F0);
        draw3dRect(painter, knob, 0x555555, 0x222222);
        drawRaisedEdge(painter, {knob.x + 1, knob.y + 1, knob.w - 2, knob.h - 2});
    }
    return true;
}

bool UISliderPart::paintGradientTrack(UIPartHandler &handler, DibDC32 &buffer, const Box &box) {
    auto *slider = dynamic_cast<UISliderPart *>(handler.sender);
    if (!slider || !slider->params_ || !buffer.isValid())
        return false;
    if (box.x < 0 || box.y < 0 || box.x >= buffer.width || box.y >= buffer.height)
        return false;
    Box b = box;
    if (!clipBoxToSize(b, {buffer.width, buffer.height}))
        return false;
    const std::uint32_t c0 = pixelOfColor(slider->params_->trackColor, 0xFF);
    // A track one pixel wide has no second column to reach the end colour: a solid fill.
    if (box.w < 2) {
        buffer.fillBox(b, c0);
        return true;
    }
    const std::uint32_t c1 = pixelOfColor(slider->params_->trackColor2, 0xFF);
    std::uint32_t *row = buffer.pixel32(b.x, b.y);
    for (int j = 0; j < b.w; ++j) {
        std::uint32_t px = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int32_t s = (c0 >> shift) & 0xFF, e = (c1 >> shift) & 0xFF;
            // Interpolates over the unclipped width, so a box cut off by the buffer keeps its
            // slope. From 0 to 200 over 101 columns, column 25 gets 50 and the last gets exactly
            // 200.
            const std::int32_t v = s + (e - s) * (j + b.x - box.x) / (box.w - 1);
            px |= static_cast<std::uint32_t>(v) << shift;
        }
        row[j] = px;
    }
    // The gradient does not change with y, so the first row is copied down.
    for (int y = 1; y < b.h; ++y)
        std::copy(row, row + b.w, buffer.pixel32(b.x, b.y + y));
    return true;
}

} // namespace morvane
