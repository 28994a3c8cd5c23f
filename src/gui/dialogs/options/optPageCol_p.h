#pragma once

#include "gui/dialogs/options/optionPage.h"

#include <array>

namespace morvane {

class BMViewWnd;

// The material page "素材": the three default colour pairs, the palette, gradient, pattern and
// tone sets loaded at start-up, and whether the list windows ask before overwriting a set.
// With separate tone files the matière tone set has a row of its own.
class OptPageCol : public OptionPage {
    Q_OBJECT
public:
    OptPageCol(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("素材"); }
    bool differsFromSettings() const override;
    bool onApply() override;

    // The foreground colours of sets 1 to 3, then their background colours (0x00BBGGRR).
    const std::array<std::uint32_t, 6> &defaultColours() const { return colours_; }
    // A swatch's click: the colour dialog for the selected set's foreground or background.
    void pickColour(bool background);

protected:
    void loadSettings() override;
    void storeSettings() override;
    void afterLoad() override;

private:
    void showSwatches();
    // Separate tone sets must not be one file.
    bool checkToneFilesDiffer();
    void choose(QLineEdit *field, std::string title, const char *ext, const char *filter,
                std::string &folder, bool mainWindow);

    QComboBox *sets_;
    BMViewWnd *fg_, *bg_;
    QLineEdit *palette_, *gradient_, *pattern_, *tone_, *penTone_;
    QCheckBox *askOverwrite_;
    std::array<std::uint32_t, 6> colours_{0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
};

} // namespace morvane
