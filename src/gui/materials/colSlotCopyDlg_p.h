#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QRadioButton;

namespace morvane {

// "選択色のコピー": where the selected stop's colour goes (the stops right of it, left of it,
// or all) and what is copied (colour with its source, opacity). The choices are remembered
// for the next time the dialog opens.
class ColSlotCopyDlg : public QDialog {
    Q_OBJECT
public:
    enum Destination : std::int32_t { kRight = 0, kLeft = 1, kAll = 2 };

    // enabled: which destinations can be chosen, in Destination order.
    ColSlotCopyDlg(QWidget *parent, const std::array<bool, 3> &enabled);
    void accept() override;
    void done(int result) override;

    std::int32_t destination() const;
    bool copyColor() const;
    bool copyOpacity() const;

private:
    std::array<QRadioButton *, 3> destinations_{};
    QCheckBox *color_;
    QCheckBox *opacity_;
};

} // namespace morvane
