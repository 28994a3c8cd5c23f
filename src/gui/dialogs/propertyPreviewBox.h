#pragma once

#include <QSize>

class QFont;

namespace morvane {

// The preview box of a property dialog (the mask and selection properties): it fills the
// corner above and left of the name field, so it is derived from where that field lies in the
// dialog's layout, given in dialog units (a quarter of the font's average character width
// across, an eighth of its height down): (left + 20) x (top - 22) pixels.
QSize propertyPreviewBox(const QFont &font, int nameLeftUnits, int nameTopUnits);

} // namespace morvane
