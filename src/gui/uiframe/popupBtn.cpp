#include "gui/uiframe/popupBtn.h"

#include "core/base/dib32.h"

namespace morvane {

PopupBtn::PopupBtn() {
    params_.handler = &handler_;
}

const Dib32 *PopupBtn::Buttons::getImage(std::int32_t id, Box *box, Point *origin) {
    Size size;
    const Dib32 *image = popup_.buttonImage(id, &size);
    if (!image)
        return nullptr;
    // The picture centred in its button.
    const Box part = sender ? sender->rect() : Box{};
    *box = {0, 0, size.w, size.h};
    *origin = {part.x + (part.w - size.w) / 2, part.y + (part.h - size.h) / 2};
    return image;
}

void PopupBtn::Buttons::mouseDown(const UIMouse &mouse) {
    if (sender && popup_.buttonClicked(sender->desc().id, mouse))
        popup_.refresh(false);
}

bool PopupBtn::buildPopupParts() {
    if (buttonCount <= 0 || columns <= 0 || buttonWidth <= 0 || buttonHeight <= 0)
        return false;
    descs_.clear();
    for (int i = 0; i < buttonCount; ++i) {
        UIPartDesc d;
        d.id = i;
        d.kind = kUIImage;
        d.x = (i % columns) * buttonWidth;
        d.y = (i / columns) * buttonHeight;
        d.width = buttonWidth;
        d.height = buttonHeight;
        d.params = &params_;
        descs_.push_back(d);
    }
    return initFromDialog(descs_.data(), buttonCount);
}

void PopupBtn::placeAt(Point screen) {
    const int r = rows > 0 ? rows : (buttonCount + std::max(columns, 1) - 1) / std::max(columns, 1);
    initialRect = {screen.x, screen.y, columns * buttonWidth, r * buttonHeight};
}

void PopupBtn::adjustRect(Box &rect) {
    const int extra = buttonWidth + 2;
    if (!opensRight)
        rect.x -= extra;
    rect.w += extra;
}

bool PopupBtn::hasChanged() {
    changed = chosenId != startId;
    return changed;
}

} // namespace morvane
