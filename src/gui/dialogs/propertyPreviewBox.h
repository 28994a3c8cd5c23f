#pragma once

#include "core/base/box.h"

#include <QSize>

class QFont;
class QImage;

namespace morvane {

// The preview box of a property dialog (the layer, mask and selection properties): it fills
// the corner above and left of the name field, so it is derived from where that field lies in
// the dialog's layout, given in dialog units (a quarter of the font's average character width
// across, an eighth of its height down): (left + 20) x (top - 22) pixels.
QSize propertyPreviewBox(const QFont &font, int nameLeftUnits, int nameTopUnits);

// Frames in red, one pixel wide, where the paper lies in a thumbnail of a held rectangle (a
// layer's or a mask's, in paper pixels, scaled whole into the thumbnail). Nothing for an empty
// held rectangle.
void drawPaperFrame(QImage &thumbnail, const Box &held, Size paper);

} // namespace morvane
