#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class BMPIF;
class ScaleImage;

// One 256 x 256 tile of a free rotation: every destination pixel of the tile at tileOrigin,
// cut to box, samples through the scaler (sampleClipped) the unit square of its source
// position, the pixel centre turned about centre by (sine, cosine). Centre, sine and cosine
// are 16.16. Each finished row is committed. False when the tile misses the box. A row of
// either image that cannot be had stops the tile with the scaler's rowsFailed set.
bool rotateTile(ScaleImage &scaler, BMPIF &destination, Point tileOrigin, const Box &box,
                Point centre, std::int32_t sine, std::int32_t cosine);

} // namespace morvane
