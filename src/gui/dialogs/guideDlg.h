#pragma once

#include "core/base/box.h"
#include "core/tools/gridSettings.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QRadioButton;

namespace morvane {

class NumEdit;

// The add-guide dialog: a vertical, horizontal or angled guide line through a position on
// the paper. It starts from the last guide entered.
class AddGuideDlg : public QDialog {
    Q_OBJECT

public:
    enum Kind : std::int32_t { kVertical = 0, kHorizontal = 1, kAngle = 2 };

    AddGuideDlg(QWidget *parent, const GuideLine &last, Size paper);

    // The start values from a guide line: position truncated into the paper, the kind by its
    // direction and, for an angled one, its angle in whole degrees.
    void initFromGuide(const GuideLine &last);
    // Only the fields the kind uses can be edited.
    void enableFields();

    std::int32_t guideKind() const { return kind_; }
    std::int32_t x() const;
    std::int32_t y() const;
    std::int32_t angle() const;
    // The guide the values describe: (0, 100) vertical, (100, 0) horizontal, or the unit vector
    // of the angle (paper y grows downward, so 90 degrees is vertical).
    GuideLine guide() const;

    // Refused, with the range message, while a field holds a number outside its range.
    void accept() override;

private:
    std::int32_t kind_ = kVertical;
    std::array<QRadioButton *, 3> kinds_{};
    NumEdit *x_ = nullptr;
    NumEdit *y_ = nullptr;
    NumEdit *angle_ = nullptr;
};

} // namespace morvane
