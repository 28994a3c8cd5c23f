#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>
#include <functional>

namespace morvane {

// The application's built-in icon of a number (null or an invalid image when it has none).
using BuiltInIconSource = std::function<const Dib32 *(std::int32_t number)>;

// The built-in icon number of a brush mode; 48 (the pen's) for any other mode.
std::int32_t penMethodIconNumber(std::int32_t mode);
// Scales the mode's icon into cell number mode of a strip of cells (x = mode * cell width);
// a missing icon leaves the cell empty. The scaler's result.
bool drawPenMethodIcon(Dib32 &dest, Size cell, std::int32_t mode, const BuiltInIconSource &icons);

} // namespace morvane
