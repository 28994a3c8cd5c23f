#pragma once

#include <QColor>
#include <QImage>

namespace morvane {

class BMP;
struct PngColorKey;

// Any bitmap as a QImage of its own: a transparent palette index or key colour, and the alpha
// of a 32-bit bitmap or of a 16-bit one with an alpha field, show background. The bitmap may
// be changed: a 16-bit one is widened to 32 bits in place, a 32-bit one keyed in place. False
// when the bitmap cannot be converted.
bool bmpToImage(BMP &read, const PngColorKey &key, QColor background, QImage &out);

} // namespace morvane
