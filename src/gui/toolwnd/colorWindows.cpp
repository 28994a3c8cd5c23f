#include "gui/toolwnd/colorWindows.h"

#include "gui/settings/appProfile.h"
#include "gui/tools/textInputWnd.h"
#include "gui/toolwnd/colorSliderWnd.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/palWnd.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QApplication>
#include <QPainter>

namespace morvane {

ColorWindows::ColorWindows(ColorSlots &colours, AppProfile &settings)
    : slots_(colours), settings_(settings) {
    slots_.setObserver(this);
}

ColorWindows::~ColorWindows() {
    slots_.setObserver(nullptr);
}

void ColorWindows::refreshColorWindows() {
    if (rgb_ != nullptr)
        rgb_->refreshColor();
    if (hsv_ != nullptr)
        hsv_->refreshColor();
    if (hue_ != nullptr)
        hue_->refreshColor();
}

void ColorWindows::followForeground(std::int32_t paletteIndex) {
    if (pal_ != nullptr)
        pal_->selectCurrent(paletteIndex);
}

void ColorWindows::foregroundEdited() {
    refreshColorWindows();
    followForeground(slots_.palette.find(slots_.foreground));
    slots_.notifyChanged();
}

void ColorWindows::updateGradient(std::uint32_t start, std::uint32_t end, bool withOpacity,
                                  std::uint32_t foreground, std::uint32_t background) {
    if (gradientFollower)
        gradientFollower(start, end, withOpacity, foreground, background);
}

void ColorWindows::colorsChanged(std::uint32_t foreground, std::uint32_t background) {
    if (FontWnd *text = FontWnd::current())
        text->setColour(foreground);
    if (colorsFollower)
        colorsFollower(foreground, background);
}

void useTableTitle(UICtrlWnd &window, const DockWndDefault &record) {
    if (!record.title.empty())
        window.setTitle(QString::fromStdString(record.title));
}

// --- chips ------------------------------------------------------------------------------------

void ColorChipsPart::leftDown(const Point &point, bool *) {
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    const AppProfile &p = windows_.settings();
    handler_.onLeftDown(handler_.zoneAt(point.x, point.y), (m & Qt::ControlModifier) != 0,
                        (m & Qt::ShiftModifier) != 0, p.colFgDefault, p.colBgDefault);
    if (sender != nullptr)
        sender->update();
}

void ColorChipsPart::paint(DibDC32 &image) {
    const ColorSlots &s = windows_.colorSlots();
    const auto chip = [&](const ColorChipsHandler::ChipRect &r, std::uint32_t colour, QPainter &p) {
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setBrush(QColor(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
        p.drawRect(r.x, r.y, r.width - 1, r.height - 1);
    };
    QPainter p(&image.surface());
    const bool aInFront = s.frontIsA != 0;
    // The back chip first; the front one shows the foreground.
    chip(aInFront ? ColorChipsHandler::kChipB : ColorChipsHandler::kChipA, s.background, p);
    chip(aInFront ? ColorChipsHandler::kChipA : ColorChipsHandler::kChipB, s.foreground, p);
}

std::uint32_t ColorChipsPart::hintId(const Point &point, std::int32_t partId) const {
    const std::uint32_t zone = static_cast<std::uint32_t>(handler_.zoneAt(point.x, point.y));
    return ((std::uint32_t{windows_.colorSlots().frontIsA} << 8 | zone) << 16) |
           static_cast<std::uint32_t>(partId);
}

const char *ColorChipsPart::hint(const Point &point) const {
    return colorChipsTooltip(handler_.zoneAt(point.x, point.y), windows_.colorSlots().frontIsA);
}

} // namespace morvane
