#pragma once

#include "core/app/paperPresets.h"
#include "core/base/appLimits.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace morvane {

class NumEdit;

// What the new-paper dialog starts from: the profile's last new paper and preset, and the
// folder of the preset file.
struct NewPaperStart {
    std::int32_t presetId = -1;
    NewPaperParams paper;
    bool recordScript = false;
    std::string presetFolder;
};

// The dialog of File > New: a preset or a typed width, height, unit and resolution, checked
// against the paper limits and the available memory; the user's named presets are kept in the
// preset file. After OK, dpi and pixelWidth/pixelHeight are the paper to make.
class NewPaperDlg : public QDialog {
    Q_OBJECT
public:
    // allowBuiltInDelete: the built-in presets may be removed too (Ctrl and Shift held).
    NewPaperDlg(QWidget *parent, const PaperSizeLimits &limits, bool allowBuiltInDelete,
                const NewPaperStart &start);
    ~NewPaperDlg() override;

    void accept() override;

    // The available physical memory in bytes; tests replace it.
    std::function<std::uint64_t()> availableMemory;

    // Results, valid after OK.
    std::int32_t currentPresetId = kUserPresetId;
    std::int32_t shownUnit = 0;
    std::int32_t dpi = 72;
    float pixelWidth = 640.0f;
    float pixelHeight = 480.0f;
    bool recordScript = false;
    // The preset file when it was read or written, else empty.
    std::string presetFile;
    const PaperPresetList &presets() const { return presets_; }
    std::int32_t widthField() const;
    std::int32_t heightField() const;

    // The controls, for the tests and for the keyboard.
    QComboBox *presetCombo() const { return presetCombo_; }
    QComboBox *unitCombo() const { return unitCombo_; }
    NumEdit *widthEdit() const { return widthEdit_; }
    NumEdit *heightEdit() const { return heightEdit_; }
    NumEdit *dpiEdit() const { return dpiEdit_; }
    QPushButton *registerButton() const { return registerButton_; }
    QPushButton *deleteButton() const { return deleteButton_; }

    void onRegister();
    void onDelete();

private:
    void loadPresets();
    bool savePresets();
    void fillPresetCombo();
    void refillAndSelect(std::int32_t id);
    void selectPresetItem(std::int32_t id);
    void setupSizeFields();
    void sizeFromFields();
    void storeUserEntry();
    void applyPreset(bool fromSelection);
    void updateDeleteButton();
    void switchToUserEntry();
    void onSizeEdit(NumEdit &edit);
    void onUnitChange();
    bool validateFields();
    bool checkSizeLimits();
    bool checkMemory();
    float fieldScale() const;

    const PaperSizeLimits &limits_;
    bool allowBuiltInDelete_;
    bool presetsChanged_ = false;
    bool inEditUpdate_ = false;
    bool applyingPreset_ = false;
    std::string presetFolder_;
    PaperPresetList presets_;
    NewPaperParams userParams_;

    QComboBox *presetCombo_;
    QPushButton *registerButton_;
    QPushButton *deleteButton_;
    NumEdit *widthEdit_;
    NumEdit *heightEdit_;
    QComboBox *unitCombo_;
    NumEdit *dpiEdit_;
    QCheckBox *recordCheck_;
};

} // namespace morvane
