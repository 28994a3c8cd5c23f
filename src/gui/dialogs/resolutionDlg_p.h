#pragma once

#include "core/base/appLimits.h"
#include "core/base/box.h"
#include "gui/uiframe/numEdit.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;

namespace morvane {

// Asks for a new pixel size for resampling, as a size in pixels, millimetres or inches or as a
// percentage of the old size, optionally with the aspect ratio kept. The sizes in a unit have
// one decimal (tenths of the unit), the percentages one decimal (1000 = 100.0 %). The caller
// may change the caption before exec; newSize holds the answer after OK.
class ResolutionDlg : public QDialog {
    Q_OBJECT
public:
    ResolutionDlg(QWidget *parent, Size oldSize, std::int32_t dpi, const PaperSizeLimits &limits);
    int exec() override;
    void accept() override;

    std::string caption = "解像度変更";
    bool keepRatio = true;
    std::int32_t unitIndex = 0; // 0 pixel, 1 mm, 2 inch
    Size newSize;

    NumEdit *widthField() const { return width_; }
    NumEdit *heightField() const { return height_; }
    NumEdit *widthPercent() const { return widthPct_; }
    NumEdit *heightPercent() const { return heightPct_; }
    QComboBox *unitBox() const { return unitBox_; }
    QCheckBox *ratioBox() const { return ratioBox_; }

    // A field value in tenths of the unit (1 mm, 2 inch) as whole pixels at dpi; unit 0 is
    // already pixels.
    static std::int32_t toPixels(std::int32_t value, std::int32_t unit, std::int32_t dpi);
    // Whole pixels as a field value of the unit (tenths for mm and inch).
    static std::int32_t fromPixels(std::int32_t pixels, std::int32_t unit, std::int32_t dpi);

private:
    void updatePercentFields();
    void updateSizeFields();
    void onEditChange(NumEdit *field);
    void syncFrom(NumEdit *percent, NumEdit *size, std::int32_t old, std::int64_t a,
                  std::int64_t b);
    void computeResult();
    void onOptionChanged();

    Size old_;
    std::int32_t dpi_;
    const PaperSizeLimits &limits_;
    std::int32_t unit_ = 0;
    std::int32_t minW_, maxW_, minH_, maxH_; // percent limits in tenths
    NumEdit *width_, *height_, *widthPct_, *heightPct_;
    QComboBox *unitBox_;
    QCheckBox *ratioBox_;
    bool changing_ = false;
};

} // namespace morvane
