/*
 * Keeps the colour windows, the palette selection and outside followers in step with the shared
 * colour slots, and draws and handles the two colour chips. A window that edits the foreground
 * stores it in the slots first and then calls foregroundEdited, which refreshes the windows,
 * selects the palette entry and notifies the slots. Windows that are not there are null and are
 * skipped.
 */
#include "gui/toolwnd/colorWindows.h"

#include "gui/settings/appProfile.h"
#include "gui/tools/textInputWnd.h"
#include "gui/toolwnd/colorSliderWnd.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/palWnd.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QApplication>
#include <QPainter>

namespace morvane {

ColorWindows::ColorWindows(ColorSlots &colours, AppProfile &settings)
    : slots_(colours), settings_(settings) {
    slots_.setObserver(this);
}

ColorWindows::~ColorWindows() {
    // The slots are held by reference and may outlive this object, so they must not keep a pointer
    // to it.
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
    // The palette is searched for the colour just stored, so the caller must have written the
    // foreground before.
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
    // An empty title in the record leaves the window's present title alone.
    if (!record.title.empty())
        window.setTitle(QString::fromStdString(record.title));
}

// --- chips ------------------------------------------------------------------------------------

void ColorChipsPart::leftDown(const Point &point, bool *) {
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    const AppProfile &p = windows_.settings();
    // The default colours are read from the settings at each press, so a changed setting counts
    // from the next click on.
    handler_.onLeftDown(handler_.zoneAt(point.x, point.y), (m & Qt::ControlModifier) != 0,
                        (m & Qt::ShiftModifier) != 0, p.colFgDefault, p.colBgDefault);
    if (sender != nullptr)
        sender->update();
}

void ColorChipsPart::paint(DibDC32 &image) {
    const ColorSlots &s = windows_.colorSlots();
    const bool aInFront = s.frontIsA != 0;
    {
        // The block ends this painter before the pictures below are drawn into the same image.
        QPainter p(&image.surface());
        const auto chip = [&p](const ColorChipsHandler::ChipRect &r, std::uint32_t colour,
                               std::uint32_t outline) {
            p.setPen(QColor(outline >> 16 & 0xFF, outline >> 8 & 0xFF, outline & 0xFF));
            p.setBrush(QColor(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
            // A one-pixel outline reaches one pixel past the given size, so a chip 20 wide is
            // drawn with 19.
            p.drawRect(r.x, r.y, r.width - 1, r.height - 1);
        };
        // The back chip first, outlined light; the front one shows the foreground, outlined dark.
        chip(aInFront ? ColorChipsHandler::kChipB : ColorChipsHandler::kChipA, s.background,
             kBackOutline);
        chip(aInFront ? ColorChipsHandler::kChipA : ColorChipsHandler::kChipB, s.foreground,
             kFrontOutline);
    }
    // The defaults zone's picture below chip A, the swap zone's to its right, a little faded.
    const ColorChipsHandler::ChipRect &a = ColorChipsHandler::kChipA;
    UiBitmaps::draw(image, {a.x - 2, a.y + a.height - 3}, kDefaultsPicture);
    UiBitmaps::draw(image, {a.x + a.width, a.y - 3}, kSwapPicture, kSwapOpacity);
}

std::uint32_t ColorChipsPart::hintId(const Point &point, std::int32_t partId) const {
    const std::uint32_t zone = static_cast<std::uint32_t>(handler_.zoneAt(point.x, point.y));
    // The front chip goes in the top byte, the zone in the next and the part id in the low half:
    // front 1, zone 2, part 9 give 0x01020009. Crossing into another zone or swapping the chips
    // thus yields a new id, and the hint is replaced.
    return ((std::uint32_t{windows_.colorSlots().frontIsA} << 8 | zone) << 16) |
           static_cast<std::uint32_t>(partId);
}

const char *ColorChipsPart::hint(const Point &point) const {
    // Depends on the same zone and front chip as hintId; any further input to the text would have
    // to go into the id as well.
    return colorChipsTooltip(handler_.zoneAt(point.x, point.y), windows_.colorSlots().frontIsA);
}

} // namespace morvane
