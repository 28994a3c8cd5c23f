/*
 * Asks for the size of a new paper through a replaceable dialog and turns the answer into pixels.
 * ask only reads the profile, to fill the dialog, and hands back a NewPaperChoice. An accepted
 * choice then goes to applyNewPaperChoice, which stores it in the profile and returns the size to
 * create.
 */
#include "gui/app/newPaperDialog_p.h"

#include "gui/dialogs/newPaperDlg.h"
#include "gui/settings/appProfile.h"

#include <algorithm>

namespace morvane {

namespace {

// The desktop's dialog: presets, the size in its unit, the resolution and the script switch.
class DesktopNewPaperDialog : public NewPaperDialog {
public:
    bool ask(QWidget *parent, const PaperSizeLimits &limits, bool variant,
             const AppProfile &profile, NewPaperChoice &choice) override {
        NewPaperStart start;
        start.presetId = profile.paperDefID;
        start.paper = profile.newPaper;
        start.recordScript = profile.recordScript;
        start.presetFolder = profile.prfPath;
        NewPaperDlg dialog(parent, limits, variant, start);
        // On cancel the caller's choice is left untouched.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Cleared first, because userPreset is set below only when a user preset is found.
        choice = NewPaperChoice{};
        choice.presetId = dialog.currentPresetId;
        PaperPreset user;
        if (dialog.presets().findById(kUserPresetId, user) >= 0)
            choice.userPreset = static_cast<const NewPaperParams &>(user);
        choice.unit = dialog.shownUnit;
        choice.dpi = dialog.dpi;
        choice.widthField = dialog.widthField();
        choice.heightField = dialog.heightField();
        choice.pixelWidth = dialog.pixelWidth;
        choice.pixelHeight = dialog.pixelHeight;
        choice.recordScript = dialog.recordScript;
        choice.presetFile = dialog.presetFile;
        return true;
    }
};

// Stands ready as the fallback that setNewPaperDialog(nullptr) returns to.
DesktopNewPaperDialog desktopDialog;
NewPaperDialog *installed = &desktopDialog;

// A size field in its unit: tenths of a millimetre and hundredths of an inch.
float fieldInUnit(std::int32_t field, std::int32_t unit) {
    // A field of 2100 in unit 1 gives 210.0, and 850 in unit 2 gives 8.5; other units keep the
    // number.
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

// The dialog is not owned: the caller keeps it alive while it is installed.
void setNewPaperDialog(NewPaperDialog *dialog) {
    installed = dialog != nullptr ? dialog : &desktopDialog;
}

NewPaperParams applyNewPaperChoice(const NewPaperChoice &choice, const PaperSizeLimits &limits,
                                   AppProfile &profile) {
    profile.paperDefID = choice.presetId;
    // A user preset brings its own unit and size; only the resolution comes from the dialog.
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
    // An empty name keeps the preset file stored before.
    if (!choice.presetFile.empty())
        profile.paperSetFile = choice.presetFile;
    // A tenth of a pixel more, so a size that came out just under a whole pixel keeps it.
    const auto side = [](float pixels, std::int32_t min, std::int32_t max) {
        // 1999.95 becomes 2000 and 1999.85 becomes 1999; the limits apply after the cut to whole
        // pixels.
        return std::clamp(static_cast<std::int32_t>(pixels + 0.1f), min, max);
    };
    // Separate from the profile, which keeps the size in the chosen unit, while the caller gets
    // clamped pixels (unit 0).
    NewPaperParams paper;
    paper.unit = 0;
    paper.dpi = choice.dpi;
    paper.width = static_cast<float>(side(choice.pixelWidth, limits.minWidth, limits.maxWidth));
    paper.height = static_cast<float>(side(choice.pixelHeight, limits.minHeight, limits.maxHeight));
    return paper;
}

} // namespace morvane
