#include "gui/dialogs/propertyPreviewBox.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>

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

void drawPaperFrame(QImage &thumbnail, const Box &held, Size paper) {
    if (held.w <= 0 || held.h <= 0 || thumbnail.isNull())
        return;
    const auto across = [&](std::int64_t v) {
        return static_cast<int>(v * thumbnail.width() / held.w);
    };
    const auto down = [&](std::int64_t v) {
        return static_cast<int>(v * thumbnail.height() / held.h);
    };
    const int left = across(-std::int64_t(held.x)), top = down(-std::int64_t(held.y));
    const int right = across(std::int64_t(paper.w) - held.x);
    const int bottom = down(std::int64_t(paper.h) - held.y);
    // The frame's last column and row are right - 1 and bottom - 1; the painter's outline of a
    // rectangle reaches one pixel beyond its width and height.
    QPainter painter(&thumbnail);
    painter.setPen(QColor(255, 0, 0));
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

} // namespace morvane
