/*
 * Paints a scroll-bar button or a size grip with the application's style into a scratch bitmap,
 * makes that opaque and copies it into the caller's image. The low byte of the state picks the
 * shape, and the bits above it change the look.
 */
#include "gui/base/frameControl_p.h"

#include "gui/base/dibDC32.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace morvane {
namespace {

QStyle::PrimitiveElement arrowOf(std::uint32_t kind) {
    switch (kind) {
    case kScrollUp:
        return QStyle::PE_IndicatorArrowUp;
    case kScrollLeft:
        return QStyle::PE_IndicatorArrowLeft;
    case kScrollRight:
        return QStyle::PE_IndicatorArrowRight;
    default: // down and the combo-box button both point down
        return QStyle::PE_IndicatorArrowDown;
    }
}

void paintControl(QPainter &painter, const QRect &rect, std::uint32_t state) {
    QStyle *style = QApplication::style();
    QStyleOption option;
    option.rect = rect;
    option.palette = QApplication::palette();
    option.state = QStyle::State_None;
    if (!(state & kFrameInactive))
        option.state |= QStyle::State_Enabled;
    // A checked control looks the same as a pushed one: both are drawn sunken.
    if (state & (kFramePushed | kFrameChecked))
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    if (state & kFrameHot)
        option.state |= QStyle::State_MouseOver;

    // The flags start at 0x0100, so the low byte is the kind alone: 0x0203 is kScrollRight with
    // kFramePushed, which gives kind 3 and a sunken button with a right arrow.
    const std::uint32_t kind = state & 0xFF;
    if (kind == kScrollSizeGrip || kind == kScrollSizeGripRight) {
        QStyleOptionSizeGrip grip;
        static_cast<QStyleOption &>(grip) = option;
        grip.corner = kind == kScrollSizeGripRight ? Qt::BottomLeftCorner : Qt::BottomRightCorner;
        painter.fillRect(rect, option.palette.window());
        style->drawControl(QStyle::CE_SizeGrip, &grip, &painter);
        return;
    }
    painter.fillRect(rect, option.palette.button());
    if (!(state & kFrameFlat))
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter);
    QStyleOption arrow = option;
    arrow.rect = rect.adjusted(2, 2, -2, -2);
    // The arrow moves one pixel right and down with the pressed button.
    if (state & (kFramePushed | kFrameChecked))
        arrow.rect.translate(1, 1);
    style->drawPrimitive(arrowOf(kind), &arrow, &painter);
}

} // namespace

bool drawFrameControl(Dib32 &image, Size size, std::uint32_t state) {
    if (size.w <= 0 || size.h <= 0 || !QApplication::instance())
        return false;
    DibDC32 scratch;
    if (!scratch.create(size.w, size.h, false))
        return false;
    scratch.fillAll(0xFF000000);
    {
        // The painter lives in its own block so that it has ended before the scratch pixels are
        // changed and copied below.
        QPainter painter(&scratch.surface());
        paintControl(painter, QRect(0, 0, size.w, size.h), state);
    }
    // The style may leave antialiased edges translucent; the control is an opaque button.
    Box all = Box::fromSize(size);
    scratch.fillChannels(all, 0xFF000000, 8);
    // A valid top-down image of the right size is reused, any other is created anew. The scratch
    // is finished by now, so the failures above leave the caller's image untouched.
    if (!(image.isValid() && image.isTopDown() && image.size() == size) &&
        !image.create(size.w, size.h, true))
        return false;
    image.copyRect(Point{0, 0}, scratch, all);
    return true;
}

} // namespace morvane
