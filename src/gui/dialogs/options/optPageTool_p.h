#pragma once

#include "gui/dialogs/options/optionPage.h"

#include <array>

namespace morvane {

// The tool page "ツール": the modifier scheme, the mouse buttons and wheel, drag zoom, the
// tool of Shift+paint, the pop-up sliders and the item lists' append on a blank click.
class OptPageTool : public OptionPage {
    Q_OBJECT
public:
    // The tool-box ids Shift+paint offers, in list order.
    static constexpr std::array<std::int32_t, 9> kShiftPaintTools{4, 22, 24, 25, 28, 29, 16, 17, 7};

    OptPageTool(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("ツール"); }
    bool differsFromSettings() const override;

protected:
    void loadSettings() override;
    void storeSettings() override;

private:
    std::int32_t shiftPaintTool() const;

    QComboBox *altSpuit_, *dragZoom_, *shiftPaint_, *wheel_, *middle_, *popup_;
    QCheckBox *moveRot_, *dragZoomLeft_, *rightSpuit_, *ctrlMove_, *clickDelete_, *ctrlAltSize_,
        *autoAppend_;
    NumEdit *ignoreDrag_;
};

} // namespace morvane
