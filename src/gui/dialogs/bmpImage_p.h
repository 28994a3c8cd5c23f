#pragma once

#include <QColor>
#include <QImage>

namespace morvane {

class BMP;
struct PngColorKey;

// Any bitmap as a QImage of its own: a transparent palette index or key colour, and the alpha
// of a 32-bit bitmap, show background. False when the bitmap cannot be converted.
bool bmpToImage(BMP &read, const PngColorKey &key, QColor background, QImage &out);

} // namespace morvane
