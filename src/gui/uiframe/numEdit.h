#pragma once

#include "core/base/numFormat.h"

#include <QLineEdit>

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// The warning of a number field's range check: the field's name and its bounds as the field
// shows them.
std::string numberRangeMessage(std::string_view fieldName, std::string_view low,
                               std::string_view high);

// The edit field of one integer or fixed-point number with a range. It keeps the number in
// its NumFormat, shows it as text, reads typed text back, lets only digits (and the point and
// minus the field allows) be typed, steps the value with the arrow keys and the wheel, and
// tells its owner of every change of its text and of every step through editUpdate, so that
// owners handle typed and stepped changes in one place.
class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget *parent = nullptr);

    // Value, range, decimals and format; owners set them through NumFormat::set.
    NumFormat format;
    // The step of the arrow keys and of one wheel notch, in fixed-point units.
    std::int32_t step = 10;

    // Writes the value as text (no leading blanks).
    void showValue();
    // Stores v clamped to the range, shows it when show is true; whether the value changed.
    bool setValue(std::int32_t v, bool show);
    // Reads the text back into the value. Empty text: false. Unparsable text is replaced by
    // the stored value's and gives false, except a lone "-" in a field allowing negatives,
    // which gives true without storing (the user is starting a negative number). A number is
    // stored clamped; with clampAndShow a number outside the range is shown clamped, without
    // it the typed text stays. Returns whether the stored value changed; true while a step's
    // own notification is being handled.
    bool readValue(bool clampAndShow);
    // Reads and re-shows the text: false for empty or unparsable text (nothing stored);
    // otherwise stores the clamped number (always, or with onlyWhenChanged only when it
    // differs from the stored value) and returns whether the typed number lay in the range.
    bool readTrimmedText(bool onlyWhenChanged);
    // The check of an OK button: true when the text is a number inside the range; otherwise
    // a warning naming the field and the range in the field's own format, the field focused
    // with its whole text selected, and false.
    bool checkRange(std::string_view fieldName);
    // One step of delta: fine (a tenth, at least one) with Ctrl or the right button, coarse
    // (ten times) with Shift or the left button. Takes in typed text first; notifies when the
    // value changed.
    bool stepValue(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons, std::int32_t delta);
    // Gives the field the focus with its whole text selected.
    void focusAndSelect();

signals:
    // The text changed (typed, shown or stepped).
    void editUpdate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString trimmedText() const;

    bool notifying_ = false;
    bool stepSeen_ = false;
    bool showing_ = false;
    bool reading_ = false;
};

} // namespace morvane
