#include "gui/app/frameObjects.h"

#include "gui/app/appProfile.h"
#include "platform/keyboardLayout.h"
#include "platform/qt/x11KeyboardLayout.h"

namespace morvane {

void FrameObjects::loadShortcuts() {
    if (const auto kind = readX11KeyboardLayout())
        setActiveKeyboardLayout(*kind);
    shortcuts_.loadDefault(profile_.prfPath);
    shortcuts_.rebuildAccel(activeKeyboardLayout());
}

void FrameObjects::saveShortcuts() {
    // Without a profile folder there is no place for the user's keys.
    if (!profile_.prfPath.empty())
        shortcuts_.saveDefault(profile_.prfPath);
}

std::unique_ptr<FrameObjects> makeFrameObjects(AppProfile &profile, ExtProfile &) {
    return std::make_unique<FrameObjects>(profile);
}

} // namespace morvane
