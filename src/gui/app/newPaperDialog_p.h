#pragma once

#include "core/base/appLimits.h"

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace morvane {

class AppProfile;

// What the new-paper dialog answers on OK.
struct NewPaperChoice {
    std::int32_t presetId = -1;
    // The user's own preset of the dialog's list, when the list holds one.
    std::optional<NewPaperParams> userPreset;
    std::int32_t unit = 0; // 0 pixels, 1 millimetres, 2 inches
    std::int32_t dpi = 72;
    // The size fields as typed: pixels, tenths of a millimetre or hundredths of an inch.
    std::int32_t widthField = 640;
    std::int32_t heightField = 480;
    // The size those give in pixels.
    float pixelWidth = 640.0f;
    float pixelHeight = 480.0f;
    bool recordScript = false;
    // The preset file the dialog read or wrote; empty when it used none.
    std::string presetFile;
};

// The dialog of File > New. The desktop's own is installed by default; tests install theirs.
class NewPaperDialog {
public:
    virtual ~NewPaperDialog() = default;
    // Starts from the profile's last new paper; false when the user cancelled. With variant
    // (Ctrl and Shift held), the built-in presets may be deleted too.
    virtual bool ask(QWidget *parent, const PaperSizeLimits &limits, bool variant,
                     const AppProfile &profile, NewPaperChoice &choice) = 0;
};

// The installed dialog; null restores the desktop's own.
NewPaperDialog &newPaperDialog();
void setNewPaperDialog(NewPaperDialog *dialog);

// Stores a choice: the preset, the size in its unit (the user's own preset's when the list has
// one, with the chosen dpi) and the script switch into the profile. Returns the new paper in
// pixels: each side a tenth of a pixel more, truncated, and kept inside the limits.
NewPaperParams applyNewPaperChoice(const NewPaperChoice &choice, const PaperSizeLimits &limits,
                                   AppProfile &profile);

} // namespace morvane
