#include "gui/uiframe/numEdit.h"

#include "core/base/messageSink.h"
#include "gui/base/fieldPaste.h"
#include "gui/base/fieldPasteFilter.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

namespace morvane {

NumEdit::NumEdit(QWidget *parent) : QLineEdit(parent) {
    // Its menu opens as the right button comes up and Ctrl+V types nothing: it takes its menu
    // and pastes through the fields' source itself.
    handlesItsOwnPaste(this);
    connect(this, &QLineEdit::textChanged, this, [this] { emit editUpdate(); });
}

void NumEdit::showValue() {
    if (showing_)
        return;
    showing_ = true;
    setText(QString::fromStdString(format.show()));
    showing_ = false;
}

bool NumEdit::setValue(std::int32_t v, bool show) {
    const std::int32_t old = format.value;
    format.value = std::clamp(v, format.min, format.max);
    if (show)
        showValue();
    return format.value != old;
}

QString NumEdit::trimmedText() const {
    return text().trimmed();
}

bool NumEdit::readValue(bool clampAndShow) {
    if (reading_)
        return false;
    if (notifying_)
        return true;
    reading_ = true;
    const QString typed = trimmedText();
    bool changed = false;
    std::int32_t parsed = 0;
    if (typed.isEmpty()) {
        changed = false;
    } else if (!format.parse(typed.toStdString(), parsed)) {
        if (typed == QStringLiteral("-") && format.allowNegative) {
            changed = true;
        } else {
            showValue();
            changed = false;
        }
    } else {
        const bool inside = parsed >= format.min && parsed <= format.max;
        changed = setValue(parsed, clampAndShow && !inside);
    }
    reading_ = false;
    return changed;
}

bool NumEdit::readTrimmedText(bool onlyWhenChanged) {
    std::int32_t parsed = 0;
    const QString typed = trimmedText();
    if (typed.isEmpty() || !format.parse(typed.toStdString(), parsed))
        return false;
    if (!onlyWhenChanged || parsed != format.value)
        setValue(parsed, true);
    return parsed == format.value;
}

std::string numberRangeMessage(std::string_view fieldName, std::string_view low,
                               std::string_view high) {
    return std::string(fieldName) + "は " + std::string(low) + " ～ " + std::string(high) +
           " の間にしてください！\n";
}

bool NumEdit::checkRange(std::string_view fieldName) {
    if (readTrimmedText(false))
        return true;
    // The bounds as the field shows them: 0.00 to 1.00, not 0 to 100.
    threadSink().warning(
        numberRangeMessage(fieldName, format.show(format.min), format.show(format.max)), window());
    focusAndSelect();
    return false;
}

void NumEdit::focusAndSelect() {
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool NumEdit::stepValue(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons, std::int32_t delta) {
    readValue(true);
    stepSeen_ = true;
    if ((buttons & Qt::RightButton) || (keys & Qt::ControlModifier)) {
        if (delta > -10 && delta < 10)
            delta = (delta > 0) - (delta < 0);
        else
            delta /= 10;
    } else if ((buttons & Qt::LeftButton) || (keys & Qt::ShiftModifier)) {
        delta = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{delta} * 10, INT32_MIN, INT32_MAX));
    }
    if (delta == 0)
        return true;
    const std::int32_t old = format.value;
    const std::int64_t next = std::int64_t{old} + delta;
    format.value =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(next, format.min, format.max));
    showValue();
    if (format.value != old) {
        notifying_ = true;
        emit editUpdate();
        notifying_ = false;
    }
    return true;
}

void NumEdit::keyPressEvent(QKeyEvent *event) {
    // Selecting the whole number is how a user replaces it; the key is no character.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepValue(event->modifiers(), Qt::NoButton, event->key() == Qt::Key_Up ? step : -step);
        return;
    // The dialog's own keys: the default button, cancel and moving the focus.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) { // caret movement, delete and the like
        // The paste key without a character (Shift+Insert) pastes as the menu does.
        if (event->matches(QKeySequence::Paste)) {
            pasteIntoField(this, QClipboard::Clipboard);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    bool accepted = true;
    for (const QChar c : typed) {
        const bool ok = c.isDigit() && c.unicode() < 0x80 ? true
                        : c == u'\b'                      ? true
                        : c == u'.'                       ? format.hasFraction
                        : c == u'-'                       ? format.allowNegative
                                                          : false;
        accepted = accepted && ok;
    }
    if (accepted)
        QLineEdit::keyPressEvent(event);
    else
        event->accept(); // swallowed: letters, clipboard keys and other control characters
}

void NumEdit::wheelEvent(QWheelEvent *event) {
    const int notch = event->angleDelta().y();
    stepValue(event->modifiers(), event->buttons(),
              static_cast<std::int32_t>(std::int64_t{step} * notch / 120));
    event->accept();
}

void NumEdit::mouseReleaseEvent(QMouseEvent *event) {
    // A middle click pastes the X selection where the window system has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteIntoField(this, QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    // The menu opens as the right button comes up, unless the wheel stepped while it was
    // held.
    if (!stepSeen_)
        fieldContextMenu(this)->popup(event->globalPosition().toPoint());
    stepSeen_ = false;
}

void NumEdit::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    // From the mouse it opens on release instead.
    if (event->reason() != QContextMenuEvent::Mouse)
        fieldContextMenu(this)->popup(event->globalPos());
}

} // namespace morvane
