#pragma once

#include "core/tools/gridSettings.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace morvane {

class NumEdit;

// The grid and guide dialog: the grid's kind, spacing, angle and origin of its two line
// families, its density and colour, and the guide lines' density and colour. It only collects
// the values; the caller stores and applies them.
class GridOptDlg : public QDialog {
    Q_OBJECT

public:
    // The grid (brought into range first) and the guide style to start from; customColors are
    // the colour dialog's 16 shared custom colours (0x00BBGGRR), kept across the program run.
    GridOptDlg(QWidget *parent, const GridSettings &settings, std::int32_t guideDensity,
               std::uint32_t guideColor, std::array<std::uint32_t, 16> *customColors = nullptr);

    // Before showing: the caption, and whether the "apply to the current paper" box is shown.
    void setCaption(const QString &caption) { caption_ = caption; }
    void setShowApply(bool show) { showApply_ = show; }

    // After OK.
    GridSettings gridSettings;
    std::int32_t guideDensity = 50;
    std::uint32_t guideColor = 0xFF0000;
    bool applyToPaper = false;

    // The colour buttons open the colour dialog through this (tests replace it): the chosen
    // colour, or false when cancelled.
    using ColorPicker = bool (*)(QWidget *parent, std::uint32_t &colorRef,
                                 std::array<std::uint32_t, 16> *customColors);
    static ColorPicker &colorPicker();

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pickColor(std::uint32_t &colorRef);
    void showSwatches();

    QString caption_;
    bool showApply_ = false;
    std::array<std::uint32_t, 16> *customColors_;
    QComboBox *kind_ = nullptr;
    std::array<NumEdit *, 8> fields_{};
    QPushButton *gridSwatch_ = nullptr;
    QPushButton *guideSwatch_ = nullptr;
    QCheckBox *apply_ = nullptr;
};

} // namespace morvane
