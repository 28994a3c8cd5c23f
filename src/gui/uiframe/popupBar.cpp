#include "gui/uiframe/popupBar.h"

#include "core/base/numFormat.h"
#include "gui/uiframe/monitorFit.h"
#include "gui/uiframe/uiLabelPart.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace morvane {

namespace {

// The bar at its design length of 100: the slider and the value text to its right.
constexpr UIPartDesc kBarParts[] = {
    {0, kUISlider, 4, 3, 101, 16, 0, 0, 0, 0, 0x0, 0x0, nullptr, nullptr},
    {1, kUILabel, 108, 2, 30, 16, 0, 0, 0, 0, uitext::kRightLine, 0x0, nullptr, nullptr},
};
// The upright value bar at its design length of 100: the slider alone.
constexpr UIPartDesc kValueBarParts[] = {
    {0, kUISlider, 4, 7, 16, 101, 0, 0, 0, 0, 0x0, 0x0, nullptr, nullptr},
};

const std::int32_t *gValuePopupStyle = nullptr;

} // namespace

void setValuePopupStyleSetting(const std::int32_t *setting) {
    gValuePopupStyle = setting;
}

std::int32_t valuePopupStyleSetting() {
    return gValuePopupStyle ? *gValuePopupStyle : 1;
}

void BarNumber::set(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t dec) {
    min = std::min(lo, hi);
    max = std::max(lo, hi);
    decimals = dec;
    value = std::clamp(v, min, max);
}

// --- the slider's handler --------------------------------------------------------------------

bool PopupBar::Slider::getRange(UISliderThumb *thumb) {
    thumb->min = bar_.sliderParams_.defaultMin;
    thumb->max = bar_.sliderParams_.defaultMax;
    thumb->value = bar_.currentValue();
    return true;
}

void PopupBar::Slider::dragStarted(std::int32_t) {
    dragging_ = true;
    dragged_.reset();
}

void PopupBar::Slider::dragEnded(const std::int32_t *value) {
    dragging_ = false;
    dragged_.reset();
    if (value)
        bar_.setValue(bar_.valueOfPosition(*value));
}

bool PopupBar::Slider::getValue(std::int32_t *value) {
    *value = dragging_ && dragged_ ? *dragged_ : bar_.currentValue();
    return true;
}

bool PopupBar::Slider::setValue(std::int32_t value) {
    if (dragging_ && dragged_ == value)
        return false;
    dragged_ = value;
    bar_.setValue(bar_.valueOfPosition(value));
    return true;
}

bool PopupBar::Slider::stepValue(std::int32_t value) {
    return bar_.setValue(std::clamp(value, bar_.format.min, bar_.format.max));
}

// --- the bar ---------------------------------------------------------------------------------

PopupBar::PopupBar() {
    sliderParams_.handler = &slider_;
    textParams_.font.font = &uiFontMedium();
}

void PopupBar::computeSize() {
    barSize = vertical ? Size{kVerticalSize.w, kVerticalSize.h + (barLength - 100)}
                       : Size{kHorizontalSize.w + (barLength - 100), kHorizontalSize.h};
}

void PopupBar::fillSliderParams(UISliderParams &params) {
    params.defaultValue = startValue;
    params.defaultMin = format.min;
    params.defaultMax = format.max;
    params.orientation = vertical ? 2 : 0;
}

void PopupBar::placeAtPart(QWidget *owner, const UIPart &part, Point *position, Box *ownerArea) {
    computeSize();
    const Box r = part.rect();
    const QPoint topLeft = owner ? owner->mapToGlobal(QPoint(r.x, r.y)) : QPoint(r.x, r.y);
    *position = {topLeft.x() - barSize.w / 2, topLeft.y() + r.h};
    *ownerArea = {topLeft.x() - 70, topLeft.y(), r.w + 140, r.h};
}

void PopupBar::setupAt(Point position, const Box &ownerArea) {
    fillSliderParams(sliderParams_);
    computeSize();
    ownerRect = vertical ? Box{}
                         : Box{ownerArea.x - position.x, ownerArea.y - position.y, ownerArea.w,
                               ownerArea.h};
    initialRect = {position.x, position.y, barSize.w, barSize.h};
}

QString PopupBar::formatValue() const {
    NumFormat shown;
    shown.set(format.value, format.min, format.max, format.decimals);
    return QString::fromStdString(shown.show());
}

void PopupBar::showValueText() {
    if (parts.count() < 2)
        return;
    if (auto *text = dynamic_cast<UILabelPart *>(parts.part(1))) {
        text->setText(formatValue().toStdString());
        parts.invalidatePart(1);
    }
}

bool PopupBar::setValue(std::int32_t value) {
    if (value == currentValue())
        return false;
    format.value = std::clamp(value, format.min, format.max);
    showValueText();
    return true;
}

std::int32_t PopupBar::valueOfPosition(std::int32_t position) const {
    return openPosition_ && position == *openPosition_ ? startValue : position;
}

bool PopupBar::hasChanged() {
    changed = format.value != startValue;
    return changed;
}

bool PopupBar::buildPopupParts() {
    const Box monitor = monitorBoxAt({initialRect.x, initialRect.y});
    const int right = initialRect.x + initialRect.w;
    mirrored = mirrorAllowed && initialRect.x >= monitor.x && right - (monitor.x + monitor.w) > 4;
    std::vector<UIPartDesc> table(std::begin(kBarParts), std::end(kBarParts));
    const int grow = barLength - 100;
    UIPartDesc &slider = table[0];
    UIPartDesc &text = table[1];
    if (mirrored) {
        slider.x = 39;
        text.x = 0;
    }
    slider.width += grow;
    if (!mirrored)
        text.x += grow;
    ownerRect.w += grow;
    slider.params = &sliderParams_;
    text.params = &textParams_;
    if (!initFromDialog(table.data(), static_cast<int>(table.size())))
        return false;
    showValueText();
    return true;
}

void PopupBar::clientMouse(const UIMouse &mouse) {
    if (mouse.kind == UIMouse::Kind::kPress && mouse.button == Qt::LeftButton) {
        const Point &point = mouse.pos;
        const Box &o = ownerRect;
        if (point.x >= o.x && point.y >= o.y && point.x < o.x + o.w && point.y < o.y + o.h) {
            clickPoint = point;
            clickedOwner = true;
            endModal(0);
            return;
        }
    }
    PopupUICtrlWnd::clientMouse(mouse);
}

// --- the value bar ---------------------------------------------------------------------------

PopupValueBar::PopupValueBar(std::int32_t valueStyle) : style(std::clamp(valueStyle, 0, 2)) {
    vertical = style == 2;
    atCursor = style != 0;
    installEventFilter(this);
    clientArea()->installEventFilter(this);
}

void PopupValueBar::placeAtPart(QWidget *owner, const UIPart &part, Point *position,
                                Box *ownerArea) {
    const QPoint cursor = QCursor::pos();
    cursorAtOpen = {cursor.x(), cursor.y()};
    if (vertical) {
        const Box r = part.rect();
        const QPoint topLeft = owner ? owner->mapToGlobal(QPoint(r.x, r.y)) : QPoint(r.x, r.y);
        *ownerArea = {topLeft.x(), topLeft.y(), r.w, r.h};
        fillSliderParams(sliderParams_);
        computeSize();
        *position = {cursorAtOpen.x - barSize.w / 2 - 2, cursorAtOpen.y - 11 - barLength};
        return;
    }
    PopupBar::placeAtPart(owner, part, position, ownerArea);
    if (style != 0) {
        const QPoint top =
            owner ? owner->mapToGlobal(QPoint(0, part.rect().y)) : QPoint(0, part.rect().y);
        position->y = top.y();
    }
}

bool PopupValueBar::buildPopupParts() {
    if (style != 0)
        clampToMonitor = false;
    bool built = false;
    if (vertical) {
        UIPartDesc slider = kValueBarParts[0];
        slider.height += barLength - 100;
        slider.params = &sliderParams_;
        built = initFromDialog(&slider, 1);
    } else {
        built = PopupBar::buildPopupParts();
    }
    if (!built)
        return false;
    if (atCursor && !placeValueUnderCursor()) {
        atCursor = false;
        return false;
    }
    return true;
}

bool PopupValueBar::placeValueUnderCursor() {
    auto *slider = dynamic_cast<UISliderPart *>(parts.part(0));
    if (!slider || format.max - format.min < 1)
        return false;
    const Box t = slider->track();
    const std::int64_t v = currentValue() - static_cast<std::int64_t>(format.min);
    const std::int64_t span = static_cast<std::int64_t>(format.max) - format.min;
    // The first pixel that reads back as the value, so that the pointer resting where the bar
    // opened keeps the value; truncating as the thumb is drawn would read back one less.
    auto firstPixelOf = [span](std::int64_t units, std::int64_t length) {
        return static_cast<int>((units * length + span - 1) / span);
    };
    QPoint at = pos();
    if (vertical) {
        const int p = t.y + firstPixelOf(span - v, t.h - 1);
        at.setY(cursorAtOpen.y - p);
    } else {
        const int p = t.x + firstPixelOf(v, t.w);
        at.setX(cursorAtOpen.x - p);
        at.setY(cursorAtOpen.y - (t.y + t.h / 2));
    }
    move(at);
    clampToItsMonitor();
    return true;
}

bool PopupValueBar::clampToItsMonitor() {
    if (style == 0)
        return false;
    const QRect g = geometry();
    const Box m = monitorBoxAt({g.x() + g.width() / 2, g.y() + g.height() / 2});
    auto shiftOf = [](int pos, int len, int start, int mlen) {
        if (pos < start)
            return start - pos;
        if (pos + len > start + mlen)
            return -(pos + len - (start + mlen));
        return 0;
    };
    const int dx = shiftOf(g.x(), g.width(), m.x, m.w);
    const int dy = shiftOf(g.y(), g.height(), m.y, m.h);
    if (dx == 0 && dy == 0)
        return false;
    move(g.x() + dx, g.y() + dy);
    movePointerBy({dx, dy});
    return true;
}

// Below the field the bar is kept on its monitor by the pop-up base, which moves the window
// alone; the mouse moves with it here too, so that the bar's place under the pointer is the
// same wherever the screen's edge pushed it.
bool PopupValueBar::fitToMonitor() {
    const QPoint before = pos();
    if (!PopupBar::fitToMonitor())
        return false;
    movePointerBy(pos() - before);
    return true;
}

void PopupValueBar::movePointerBy(QPoint shift) {
    if (shift.isNull())
        return;
    const QPoint before = QCursor::pos();
    // Moving the pointer works where the window system lets programs do it (X11).
    QCursor::setPos(before + shift);
    cursorAtOpen.x += shift.x();
    cursorAtOpen.y += shift.y();
    pointerBefore_ = before;
    pointerShift_ = shift;
}

bool PopupValueBar::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!pointerBefore_ || !mouse || !watched->isWidgetType())
        return PopupBar::eventFilter(watched, event);
    const auto *input = static_cast<QMouseEvent *>(event);
    const QPoint global = input->globalPosition().toPoint();
    if (global == *pointerBefore_) {
        auto *target = static_cast<QWidget *>(watched);
        const QPoint moved = global + pointerShift_;
        QMouseEvent copy(type, target->mapFromGlobal(QPointF(moved)), QPointF(moved),
                         input->button(), input->buttons(), input->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
    // The pointer has been seen elsewhere than where the move took it: what comes now was made
    // after the move.
    if (global != *pointerBefore_ + pointerShift_)
        pointerBefore_.reset();
    return PopupBar::eventFilter(watched, event);
}

void PopupValueBar::afterOpen() {
    if (!atCursor)
        return;
    auto *slider = dynamic_cast<UISliderPart *>(parts.part(0));
    if (!slider)
        return;
    const QPoint local = clientArea()->mapFromGlobal(QPoint(cursorAtOpen.x, cursorAtOpen.y));
    const Point p{local.x(), local.y()};
    // The pointer is on the slider where a press would take it: the maximum's place on a
    // horizontal track lies just past its last pixel.
    const Box h = slider->hitBox();
    slider->setRightButtonDrag(sliderFlag);
    if (slider->isInteractive() && p.x >= h.x && p.y >= h.y && p.x < h.x + h.w && p.y < h.y + h.h) {
        // A track shorter than the range has no pixel for every value: the pixel under the
        // pointer then stands for the value the bar opened with.
        openPosition_ = slider->valueAt(p, 0);
        slider->capture(&p, false);
    }
}

} // namespace morvane
