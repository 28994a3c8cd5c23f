/*
 * Keeps one clamped integer in step with the text of a line edit. Typing does not change the
 * stored number: it raises onUpdate, and readValue has to be called to parse the text. The arrow
 * keys and the wheel both go through stepValue, which reads the text, steps, shows the result and
 * then reports it. set leaves the text alone, so showValue must follow it.
 */
#include "gui/uiframe/uiNumField.h"

#include "gui/uiframe/uiPartDesc.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace morvane {

namespace {
// Ten to the power decimals. Nine is the largest count whose result fits 32 bits, and set() keeps
// to it.
std::int32_t divisorOf(std::int32_t decimals) {
    std::int32_t d = 1;
    for (int i = 0; i < decimals; ++i)
        d *= 10;
    return d;
}

std::uint32_t keysOf(Qt::KeyboardModifiers mods) {
    std::uint32_t keys = 0;
    if (mods & Qt::ControlModifier)
        keys |= uikey::kControl;
    if (mods & Qt::ShiftModifier)
        keys |= uikey::kShift;
    return keys;
}
} // namespace

UINumField::UINumField(QWidget *parent) : QLineEdit(parent) {
    // textEdited fires for the user's edits and not for setText, so showValue does not come back
    // through onUpdate.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (onUpdate)
            onUpdate();
    });
}

void UINumField::set(std::int32_t value, std::int32_t min, std::int32_t max,
                     std::int32_t decimals) {
    decimals_ = std::clamp(decimals, 0, 9);
    // Limits given in reverse are swapped, because std::clamp needs the lower one first: 100 and 0
    // give 0 to 100.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    value_ = std::clamp(value, min_, max_);
}

bool UINumField::setValue(std::int32_t v, bool show) {
    const std::int32_t old = value_;
    value_ = std::clamp(v, min_, max_);
    if (show)
        showValue();
    // Compares after clamping: at a maximum of 100, storing 150 over 100 is no change.
    return value_ != old;
}

QString UINumField::formatValue(std::int32_t value, std::int32_t decimals) {
    if (decimals <= 0)
        return QString::number(value);
    const std::int64_t div = divisorOf(decimals);
    // Widened before negating, since the lowest 32-bit value has no positive counterpart.
    const std::int64_t mag = value < 0 ? -static_cast<std::int64_t>(value) : value;
    // The sign is written apart because the whole part can be zero: -5 with two decimals gives
    // "-0.05".
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(mag / div)
        .arg(mag % div, decimals, 10, QLatin1Char('0'));
}

void UINumField::showValue() {
    if (showing_)
        return;
    showing_ = true;
    setText(formatValue(value_, decimals_));
    showing_ = false;
}

bool UINumField::readValue() {
    const QString text = this->text().trimmed();
    static const QRegularExpression number(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    // The pattern also matches a lone "-" or ".", so at least one digit is required.
    if (text.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    if (decimals_ == 0 && !m.captured(3).isEmpty())
        return false;
    const std::int64_t div = divisorOf(decimals_);
    const QString whole = m.captured(2).left(10), frac = m.captured(3).left(decimals_);
    std::int64_t v = whole.isEmpty() ? 0 : whole.toLongLong();
    std::int64_t f = frac.isEmpty() ? 0 : frac.toLongLong();
    // Pads a short fraction: with three decimals "1.5" gives 5, then 500, and the value 1500.
    // Surplus digits were cut, not rounded.
    for (int i = static_cast<int>(frac.size()); i < decimals_; ++i)
        f *= 10;
    v = v * div + f;
    if (!m.captured(1).isEmpty())
        v = -v;
    value_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, min_, max_));
    return true;
}

bool UINumField::stepValue(std::uint32_t keys, std::int32_t delta) {
    // Text that does not parse leaves the last value as the start of the step.
    readValue();
    if (keys & (uikey::kRButton | uikey::kControl)) {
        // Fine steps are a tenth, but at least one unit: 25 becomes 2 and 5 becomes 1.
        if (delta > -10 && delta < 10)
            delta = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
        else
            delta /= 10;
    } else if (keys & (uikey::kLButton | uikey::kShift)) {
        delta = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(delta) * 10, INT32_MIN, INT32_MAX));
    }
    if (delta == 0)
        return true;
    const std::int32_t old = value_;
    value_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(value_) + delta, min_, max_));
    showValue();
    if (value_ != old && onUpdate)
        onUpdate();
    return true;
}

void UINumField::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepValue(keysOf(event->modifiers()), event->key() == Qt::Key_Up ? step_ : -step_);
        return;
    }
    const QString t = event->text();
    // Keys without printable text, such as Backspace, pass on to the line edit.
    if (!t.isEmpty() && t.at(0).isPrint()) {
        const QChar c = t.at(0);
        const bool ok = c.isDigit() || (c == QLatin1Char('.') && decimals_ > 0) ||
                        (c == QLatin1Char('-') && min_ < 0);
        if (!ok)
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void UINumField::wheelEvent(QWheelEvent *event) {
    // A wheel notch is 120: step 10 moves 10 for a full notch and 5 for half.
    const std::int64_t delta = static_cast<std::int64_t>(step_) * event->angleDelta().y() / 120;
    stepValue(keysOf(event->modifiers()), static_cast<std::int32_t>(delta));
    event->accept();
}

void UINumField::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (onFinished)
        onFinished();
}

} // namespace morvane
