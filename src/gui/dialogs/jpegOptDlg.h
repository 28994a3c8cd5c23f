#pragma once

#include "core/fileio/jpeg6bFileSaver.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace morvane {

// The JPEG options the dialog remembers until the program ends (never written to disk).
struct JpegSaveOptions {
    std::int32_t preset = 0;
    bool freeQuality = false;
    std::int32_t quality = 0;
    std::int32_t smoothing = 0;
    bool smoothingOn = false;
};
JpegSaveOptions &jpegSaveOptions();

// The qualities of the four presets.
inline constexpr std::array<std::int32_t, 4> jpegPresetQuality{100, 90, 75, 50};

// Asks for the JPEG encoding options of a save: a quality preset or a free quality, smoothing,
// greyscale and progressive. Starts from the remembered choices; OK remembers them again.
class JpegOptDlg : public QDialog {
    Q_OBJECT
public:
    explicit JpegOptDlg(QWidget *parent);
    int exec() override;
    void open() override;
    void accept() override;

    // The options for the writer, after OK: quality 10..100, smoothing 0..100.
    JpegOptions options() const;

    std::int32_t preset = 0;
    bool freeQuality = false;
    std::int32_t quality = 0;
    std::int32_t smoothing = 0;
    bool smoothingOn = false;
    bool grey = false;
    bool progressive = false;

    QRadioButton *presetButton(int n) const { return presets_[static_cast<std::size_t>(n)]; }
    QCheckBox *freeBox() const { return free_; }
    QCheckBox *smoothBox() const { return smooth_; }
    QCheckBox *greyBox() const { return greyBox_; }
    QCheckBox *progressiveBox() const { return progressiveBox_; }
    QLineEdit *qualityEdit() const { return qualityEdit_; }
    QLineEdit *smoothingEdit() const { return smoothingEdit_; }

private:
    void prepare();
    // Reads a 0..100 field; false (with the prompt shown and the field focused) when it is not.
    bool readField(QLineEdit *edit, std::int32_t &value);
    void enableEdits();

    std::array<QRadioButton *, 4> presets_{};
    QButtonGroup *group_;
    QCheckBox *free_;
    QLineEdit *qualityEdit_;
    QCheckBox *smooth_;
    QLineEdit *smoothingEdit_;
    QCheckBox *greyBox_;
    QCheckBox *progressiveBox_;
};

} // namespace morvane
