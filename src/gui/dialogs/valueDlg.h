#pragma once

#include "gui/uiframe/numEdit.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;

namespace morvane {

// Asks for one number with a range and a number of decimals (a rotation angle, how far a
// selection grows). The caller may change caption, label and the field's wheel step (negative:
// computed from the range) before exec; result holds the fixed-point value after OK.
class ValueDlg : public QDialog {
    Q_OBJECT
public:
    ValueDlg(QWidget *parent, std::int32_t initial, std::int32_t min, std::int32_t max,
             std::int32_t decimals);
    int exec() override;
    void accept() override;

    std::string caption; // empty keeps "値の指定"
    std::string label = "値の指定";
    std::int32_t result;
    NumEdit *field() const { return edit_; }

private:
    std::int32_t min_, max_, decimals_;
    QLabel *labelCtl_;
    NumEdit *edit_;
};

// Shows a current value and asks for a new one; the range is that of a paper's resolution,
// 36 to 1200 without decimals. newValue holds the answer after OK.
class ChangeValueDlg : public QDialog {
    Q_OBJECT
public:
    ChangeValueDlg(QWidget *parent, std::int32_t current);
    int exec() override;
    void accept() override;

    std::string caption = "値の変更";
    std::string currentLabel = "現在の値";
    std::string newLabel = "新しい値(&N)";
    std::string currentText = "---";
    std::int32_t min = 36, max = 1200, decimals = 0;
    std::int32_t newValue;
    NumEdit *field() const { return edit_; }

private:
    std::int32_t current_;
    QLabel *currentLabelCtl_, *currentTextCtl_, *newLabelCtl_;
    NumEdit *edit_;
};

// The OK check of a numeric field of these dialogs: true when the text is a number inside the
// range; otherwise the field shows the clamped value, takes the focus with its text selected,
// a warning beep sounds and the dialog stays open. No message box.
bool acceptNumericField(NumEdit &edit);

} // namespace morvane
