#pragma once

#include <Qt>

#include <cstdint>

namespace morvane {

// The mode handlers' key flags (KeyFlag) of the buttons held and of Shift and Ctrl.
std::uint32_t keyFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

} // namespace morvane
