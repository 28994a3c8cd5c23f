#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;

namespace morvane {

class NumEdit;

// The cell size of the palette window, each side 8 to 100 pixels, and whether that size is
// kept for every palette (the check box, shown only when showAlways is set before exec).
class PaletteOptDlg : public QDialog {
    Q_OBJECT
public:
    // width and height are clamped into 8..100; an empty caption keeps "パレットオプション".
    PaletteOptDlg(QWidget *parent, std::int32_t width, std::int32_t height, bool always,
                  const std::string &caption = {});
    int exec() override;
    void open() override;
    void accept() override;

    bool showAlways = false;
    std::int32_t width;
    std::int32_t height;
    bool always;

    NumEdit *widthField() const { return width_; }
    NumEdit *heightField() const { return height_; }
    QCheckBox *alwaysBox() const { return always_; }

private:
    void prepare();

    NumEdit *width_;
    NumEdit *height_;
    QCheckBox *always_;
};

} // namespace morvane
