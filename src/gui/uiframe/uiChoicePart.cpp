/*
 * Shows the current choice as text in a framed field and, on a left click, runs the handler's menu
 * and takes over the command id it returns. The part stores that id while the handler speaks in
 * indexes, so commandBase is added or taken off at each crossing. The placement arithmetic stands
 * apart from Qt's widgets; showChoiceMenu feeds it screen coordinates, runs the menu and tells the
 * owner window before the part's own handler hears of the choice.
 */
#include "gui/uiframe/uiChoicePart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace morvane {

// For a part at y 900, 20 high, with no offset and a desktop bottom at 1080: a menu 100 high opens
// at 920, since 920 does not pass 980; one 200 high gets kBottomAlign and stays anchored at 900,
// to end at the part's top.
ChoiceMenuPlace choiceMenuPlace(const Box &rect, Point offset, std::uint32_t flags, int menuHeight,
                                int desktopBottom) {
    ChoiceMenuPlace place{{rect.x + offset.x, rect.y + offset.y}, flags};
    if (flags & uitpm::kCenterAlign)
        place.point.x += rect.w / 2;
    const int h = menuHeight > 0 ? menuHeight : 160;
    if (flags & uitpm::kBottomAlign) {
        if (place.point.y < h) {
            place.point.y += rect.h;
            place.flags &= ~uitpm::kBottomAlign;
        }
    } else if (place.point.y + rect.h > desktopBottom - h) {
        // A menu below would run off the desktop, and the window system would push it back up
        // over the part.
        place.flags |= uitpm::kBottomAlign;
    } else {
        place.point.y += rect.h;
    }
    return place;
}

std::int32_t showChoiceMenu(QWidget *window, QMenu *menu, std::uint32_t flags, const Box &rect,
                            Point offset, QWidget *owner) {
    if (!menu || !window)
        return 0;
    const QPoint topLeft = window->mapToGlobal(QPoint(rect.x, rect.y));
    const Box screenRect{topLeft.x(), topLeft.y(), rect.w, rect.h};
    QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // QRect::bottom() is the last row inside, so 1 is added; with no screen known, the large value
    // keeps a menu opened below from being flipped.
    const int desktopBottom = screen ? screen->virtualGeometry().bottom() + 1 : 1 << 20;
    const QSize hint = menu->sizeHint();
    const int height = menu->actions().isEmpty() ? 0 : hint.height();
    const ChoiceMenuPlace place = choiceMenuPlace(screenRect, offset, flags, height, desktopBottom);
    QPoint at(place.point.x, place.point.y);
    if (place.flags & uitpm::kCenterAlign)
        at.rx() -= hint.width() / 2;
    else if (place.flags & uitpm::kRightAlign)
        at.rx() -= hint.width();
    // exec takes the menu's top-left corner, so the anchor moves up by the height when it marks
    // the bottom edge.
    if (place.flags & uitpm::kBottomAlign)
        at.ry() -= hint.height();
    QAction *chosen = menu->exec(at);
    if (!chosen)
        return 0;
    const std::int32_t id = chosen->data().toInt();
    if (auto *ownerWnd = qobject_cast<UICtrlWnd *>(owner))
        ownerWnd->sendCommand(0, id, chosen);
    return id;
}

bool UIChoicePart::createImpl() {
    params_ = dynamic_cast<UIChoiceParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    current_ = params_->initialIndex;
    handler_->sender = this;
    handler_->getSelection(&current_);
    // From here on current_ is a command id: index -1 with base 100 is stored as 99.
    current_ += params_->commandBase;
    resolvePartFont(&params_->font);
    return true;
}

bool UIChoicePart::update() {
    handler_->sender = this;
    std::int32_t index = current_ - params_->commandBase;
    if (handler_->getSelection(&index))
        current_ = params_->commandBase + index;
    if (created_)
        invalidate();
    return true;
}

bool UIChoicePart::onButtonDown(const UIMouse &mouse) {
    if (mouse.button != Qt::LeftButton)
        return false;
    handler_->sender = this;
    if (!handler_->containsPoint(mouse.pos) || !created_ || !shown_ || disabled_)
        return false;
    interactive_ = handler_->canOpen();
    // A part that may not open now still takes the click.
    if (!interactive_)
        return true;
    QMenu *menu = handler_->getMenu();
    const std::int32_t id =
        showChoiceMenu(owner_, menu, params_->menuFlags, rect_, {params_->menuDx, params_->menuDy},
                       handler_->menuOwner());
    // A dismissed menu leaves the choice alone and reports the click as not taken.
    if (id == 0)
        return false;
    current_ = id;
    handler_->sender = this;
    if (handler_->select(id - params_->commandBase))
        invalidate();
    return true;
}

bool UIChoicePart::draw(DibDC32 &buffer, const Box &clipIn) {
    if (!meetsClip(clipIn) || !shown_ || !buffer.isValid())
        return false;
    handler_->sender = this;
    Box box = rect_;
    if (desc_.flags & uiflag::kClippedDraw) {
        Box clip = clipIn;
        if (drawClipped(*handler_, buffer, clip))
            return true;
        box = clip;
    }
    QPainter painter(&buffer.surface());
    fillBox(painter, box, params_->fillColor);
    draw3dRect(painter, box, params_->frameColor, params_->frameColor);
    handler_->sender = this;
    const QString text = handler_->itemText(current_ - params_->commandBase);
    const Box textBox{box.x + params_->textDx, box.y + params_->textDy, box.w, box.h};
    return drawPartText(painter, textBox, text, desc_.style, font_, 0);
}

} // namespace morvane
