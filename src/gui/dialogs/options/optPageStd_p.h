#pragma once

#include "gui/dialogs/options/optionPage.h"

namespace morvane {

class BMViewWnd;

// The general page "一般": the undo count, the display quality, the selection outline's pace
// and the paper window's background colour.
class OptPageStd : public OptionPage {
    Q_OBJECT
public:
    OptPageStd(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("一般"); }
    bool differsFromSettings() const override;

    // The background colour shown, 0x00BBGGRR.
    std::uint32_t colour() const { return colour_; }
    // The swatch's click: the colour dialog with the shared custom colours, which are kept
    // whatever becomes of the sheet.
    void pickColour();

protected:
    void loadSettings() override;
    void storeSettings() override;
    void afterLoad() override;

private:
    NumEdit *undo_;
    QCheckBox *saveUndoClean_, *antiAlias_, *antiAliasHQ_, *paintAllViews_, *lowQuality_,
        *autoScroll_;
    QComboBox *hqMethod_, *antSpeed_;
    BMViewWnd *swatch_;
    std::uint32_t colour_ = 0;
};

} // namespace morvane
