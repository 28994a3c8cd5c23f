#include "gui/app/newPaperDialog.h"

#include "gui/app/appProfile.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// A side of the profile's last paper in pixels.
int pixelsOf(float size, std::int32_t unit, std::int32_t dpi) {
    if (unit == 1)
        return static_cast<int>(std::lround(size / 25.4f * static_cast<float>(dpi)));
    if (unit == 2)
        return static_cast<int>(std::lround(size * static_cast<float>(dpi)));
    return static_cast<int>(size);
}

// The desktop's dialog: the size in pixels, the resolution and the script switch.
class DesktopNewPaperDialog : public NewPaperDialog {
public:
    bool ask(QWidget *parent, const PaperSizeLimits &limits, bool, const AppProfile &profile,
             NewPaperChoice &choice) override {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("newPaperDialog"));
        dialog.setWindowTitle(QStringLiteral("新規作成"));
        auto *form = new QFormLayout(&dialog);
        const NewPaperParams &last = profile.newPaper;
        auto *width = new QSpinBox(&dialog);
        width->setObjectName(QStringLiteral("width"));
        width->setRange(limits.minWidth, limits.maxWidth);
        width->setValue(pixelsOf(last.width, last.unit, last.dpi));
        auto *height = new QSpinBox(&dialog);
        height->setObjectName(QStringLiteral("height"));
        height->setRange(limits.minHeight, limits.maxHeight);
        height->setValue(pixelsOf(last.height, last.unit, last.dpi));
        auto *dpi = new QSpinBox(&dialog);
        dpi->setObjectName(QStringLiteral("dpi"));
        dpi->setRange(limits.minDpi, limits.maxDpi);
        dpi->setValue(last.dpi);
        auto *record = new QCheckBox(QStringLiteral("スクリプトを記録する(&S)"), &dialog);
        record->setObjectName(QStringLiteral("recordScript"));
        record->setChecked(profile.recordScript);
        form->addRow(QStringLiteral("幅"), width);
        form->addRow(QStringLiteral("高さ"), height);
        form->addRow(QStringLiteral("解像度"), dpi);
        form->addRow(record);
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice = NewPaperChoice{};
        choice.unit = 0;
        choice.dpi = dpi->value();
        choice.widthField = width->value();
        choice.heightField = height->value();
        choice.pixelWidth = static_cast<float>(width->value());
        choice.pixelHeight = static_cast<float>(height->value());
        choice.recordScript = record->isChecked();
        return true;
    }
};

DesktopNewPaperDialog desktopDialog;
NewPaperDialog *installed = &desktopDialog;

// A size field in its unit: tenths of a millimetre and hundredths of an inch.
float fieldInUnit(std::int32_t field, std::int32_t unit) {
    if (unit == 1)
        return static_cast<float>(field) * 0.1f;
    if (unit == 2)
        return static_cast<float>(field) * 0.01f;
    return static_cast<float>(field);
}

} // namespace

NewPaperDialog &newPaperDialog() {
    return *installed;
}

void setNewPaperDialog(NewPaperDialog *dialog) {
    installed = dialog != nullptr ? dialog : &desktopDialog;
}

NewPaperParams applyNewPaperChoice(const NewPaperChoice &choice, const PaperSizeLimits &limits,
                                   AppProfile &profile) {
    profile.paperDefID = choice.presetId;
    if (choice.userPreset) {
        profile.newPaper = *choice.userPreset;
        profile.newPaper.dpi = choice.dpi;
    } else {
        profile.newPaper.unit = choice.unit;
        profile.newPaper.dpi = choice.dpi;
        profile.newPaper.width = fieldInUnit(choice.widthField, choice.unit);
        profile.newPaper.height = fieldInUnit(choice.heightField, choice.unit);
    }
    profile.recordScript = choice.recordScript;
    // A tenth of a pixel more, so a size that came out just under a whole pixel keeps it.
    const auto side = [](float pixels, std::int32_t min, std::int32_t max) {
        return std::clamp(static_cast<std::int32_t>(pixels + 0.1f), min, max);
    };
    NewPaperParams paper;
    paper.unit = 0;
    paper.dpi = choice.dpi;
    paper.width = static_cast<float>(side(choice.pixelWidth, limits.minWidth, limits.maxWidth));
    paper.height = static_cast<float>(side(choice.pixelHeight, limits.minHeight, limits.maxHeight));
    return paper;
}

} // namespace morvane
