#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>

namespace morvane {

// Fills box (which must lie inside the image) with pixel, as Dib32::fillBox does. A box of
// more than kWideFillPixels pixels is written past the processor's caches: a list's empty
// area is megabytes that nothing reads again before the screen copy, and plain stores fetch
// every line from memory before they overwrite it, which made such a fill cost as much as a
// tenth of a first paint of the brush list.
constexpr std::int64_t kWideFillPixels = 64 * 1024;
void fillWide(Dib32 &image, const Box &box, std::uint32_t pixel);

} // namespace morvane
