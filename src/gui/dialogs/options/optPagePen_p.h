#pragma once

#include "gui/dialogs/options/optionPage.h"

namespace morvane {

// The pen page "ペン": the brush set and pen-tip set loaded at start-up, the shrunk image tips
// of the lists, the brush cursor file with its rules, and the brush ghost.
class OptPagePen : public OptionPage {
    Q_OBJECT
public:
    OptPagePen(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("ペン"); }
    bool differsFromSettings() const override;
    bool onApply() override;

protected:
    void loadSettings() override;
    void storeSettings() override;

private:
    // A set chooser: the chosen file goes into the field; folder is kept in the settings.
    void choose(QLineEdit *field, const char *title, const char *ext, const char *filter,
                std::string *folder);

    QLineEdit *methodFile_, *shapeFile_, *cursorFile_;
    QCheckBox *imageClip_, *cursorOnly_, *hidePainting_, *centre_;
    QComboBox *ghostType_;
    NumEdit *crossMax_, *cursorOnlyMax_;
};

} // namespace morvane
