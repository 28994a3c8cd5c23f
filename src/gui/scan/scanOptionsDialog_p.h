#pragma once

#include "gui/scan/scannerSource.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace morvane {

// The settings of a scan, in place of a driver's own window: the resolution, the mode the
// device offers and the area of the bed (all of it when width or height is 0).
class ScanOptionsDialog : public QDialog {
    Q_OBJECT

public:
    ScanOptionsDialog(const std::vector<std::string> &modes, const ScanSettings &initial,
                      QWidget *parent = nullptr);
    ScanSettings settings() const;

private:
    QSpinBox *dpi_;
    QComboBox *mode_;
    QDoubleSpinBox *left_, *top_, *width_, *height_;
};

} // namespace morvane
