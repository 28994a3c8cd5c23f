#pragma once

#include "gui/dialogs/options/optionPage.h"

namespace morvane {

// The file page "ファイル": backup generations and folder, BMP and PSD saving, the desktop's
// file types and the start-up data folder, with buttons that act at once (open the program's
// and the data folder, register a file type, copy the start-up files to a new data folder).
class OptPageFile : public OptionPage {
    Q_OBJECT
public:
    OptPageFile(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("ファイル"); }
    bool differsFromSettings() const override;
    bool onApply() override;

    // The immediate buttons.
    void openProgramFolder();
    void openDataFolder();
    void registerType(bool script);
    void copyStartupFiles();

protected:
    void loadSettings() override;
    void storeSettings() override;
    void afterLoad() override { updateStates(); }

private:
    // The copy button, the association buttons and the backup field follow the values.
    void updateStates();
    bool copyTargetValid() const;
    void browse(QLineEdit *field, const char *title);

    QComboBox *generations_;
    QCheckBox *useBackup_, *bmp32_, *psdClean_, *psdNoSelect_, *autoRegister_;
    QLineEdit *backupFolder_, *dataFolder_;
    QPushButton *registerPaper_, *registerScript_, *copy_;
};

} // namespace morvane
