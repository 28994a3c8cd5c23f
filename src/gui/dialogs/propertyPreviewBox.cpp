#include "gui/dialogs/propertyPreviewBox.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace morvane {

QSize propertyPreviewBox(const QFont &font, int nameLeftUnits, int nameTopUnits) {
    const QFontMetrics metrics(font);
    // The average width over the 52 letters, rounded, as the dialog units take it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int baseX = std::max(1, (letters + 26) / 52);
    const int baseY = std::max(1, metrics.height());
    const int left = (nameLeftUnits * baseX + 2) / 4;
    const int top = (nameTopUnits * baseY + 4) / 8;
    return {std::max(1, left + 20), std::max(1, top - 22)};
}

} // namespace morvane
