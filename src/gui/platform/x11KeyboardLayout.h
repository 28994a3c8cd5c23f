#pragma once

#include "platform/keyboardLayout.h"

#include <optional>
#include <string_view>

namespace morvane {

// The keyboard of an X keyboard description's layout list ("jp", "us,jp"): the first
// layout, Japanese for "jp" and US for anything else.
KeyboardLayout::Kind keyboardKindOfLayouts(std::string_view layouts);

// The keyboard the X server describes (its rules names on the root window); nothing when the
// program does not run on X or the server does not say.
std::optional<KeyboardLayout::Kind> readX11KeyboardLayout();

} // namespace morvane
