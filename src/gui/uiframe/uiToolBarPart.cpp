/*
 * Builds a tool bar from a strip of pictures and keeps it in step with the part that holds it.
 * Each button's state lives in buttons_, and applyState copies it to the matching action, so a
 * click never changes the state by itself. A click runs the bar's onCommand, which the part passes
 * on to its list. Mouse moves over the bar and its buttons are repeated to the parent window. The
 * part takes its size from the laid-out buttons, not from its description.
 */
#include "gui/uiframe/uiToolBarPart.h"

#include "gui/uiframe/uiPartList.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QToolButton>

namespace morvane {

namespace {

// The system tool bar's layout: the buttons edge to edge from the bar's corner, separators 8
// pixels wide. With the style's own margins the bar would need more room than its last button
// reaches, and fold that button into an overflow menu.
class ToolBarMetrics : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        switch (metric) {
        case PM_ToolBarItemMargin:
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemSpacing:
            return 0;
        case PM_ToolBarSeparatorExtent:
            return 8;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

UIToolBarCtrl::UIToolBarCtrl(QWidget *parent) : QToolBar(parent) {
    // The bar owns its metrics; they outlive the widget part of the bar.
    auto *metrics = new ToolBarMetrics;
    metrics->setParent(this);
    setStyle(metrics);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMouseTracking(true);
}

bool UIToolBarCtrl::addButtons(const QImage &strip, const UIToolButton *buttons, int count, int w,
                               int h) {
    if (strip.isNull() || !buttons || count <= 0 || w <= 0 || h <= 0)
        return false;
    setIconSize(QSize(w, h));
    for (int i = 0; i < count; ++i) {
        const UIToolButton &b = buttons[i];
        // buttons_ and actions_ grow together, separators included, so one index serves both. The
        // loop's i is that index as long as the bar starts empty, as the new bar in createImpl
        // does.
        buttons_.push_back(b);
        QAction *action = nullptr;
        if (b.style & uitb::kSeparator) {
            action = addSeparator();
        } else {
            // The strip is one row of pictures: image 3 at width 16 is cut from x = 48 to 63.
            const QImage picture = strip.copy(b.image * w, 0, w, h);
            action = addAction(QIcon(QPixmap::fromImage(picture)), QString());
            action->setData(b.command);
            action->setCheckable((b.style & uitb::kCheck) != 0);
            // Captures the index, not a reference to the button, because later push_back calls may
            // move the elements of buttons_.
            connect(action, &QAction::triggered, this, [this, i] {
                // The button keeps the state its rule gives, not the one the click toggled.
                applyState(i);
                if (onCommand)
                    onCommand(buttons_[static_cast<std::size_t>(i)].command);
            });
            if (QWidget *button = widgetForAction(action)) {
                // The system's button size: the picture with 7 pixels across and 6 down.
                button->setFixedSize(w + 7, h + 6);
                button->setMouseTracking(true);
                // Moves over a button go to the button rather than the bar, so mouseMoveEvent
                // would miss them; eventFilter catches them.
                button->installEventFilter(this);
            }
        }
        actions_.push_back(action);
        applyState(i);
    }
    adjustSize();
    return true;
}

void UIToolBarCtrl::applyState(int index) {
    const UIToolButton &b = buttons_[static_cast<std::size_t>(index)];
    QAction *a = actions_[static_cast<std::size_t>(index)];
    if (!a || (b.style & uitb::kSeparator))
        return;
    a->setEnabled((b.state & uitb::kEnabled) != 0);
    // setChecked does not emit triggered, so setting the state here never sends a command.
    if (a->isCheckable())
        a->setChecked((b.state & uitb::kChecked) != 0);
}

// Replaces the whole state of the first button with this command. Passing kChecked without
// kEnabled therefore also disables the button. False when no button has the command.
bool UIToolBarCtrl::setState(std::int32_t command, std::uint8_t state) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if ((buttons_[i].style & uitb::kSeparator) || buttons_[i].command != command)
            continue;
        buttons_[i].state = state;
        // A check rule makes the button checkable (a push button that shows an on state).
        if ((state & uitb::kChecked) && actions_[i])
            actions_[i]->setCheckable(true);
        applyState(static_cast<int>(i));
        return true;
    }
    return false;
}

std::uint8_t UIToolBarCtrl::state(std::int32_t command) const {
    for (const UIToolButton &b : buttons_)
        if (!(b.style & uitb::kSeparator) && b.command == command)
            return b.state;
    // An unknown command looks the same as a button with no state bits set.
    return 0;
}

QPoint UIToolBarCtrl::lastButtonCorner() const {
    if (actions_.empty())
        return {};
    QWidget *w = widgetForAction(actions_.back());
    if (!w)
        return {};
    const QRect r = w->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the 1. Three buttons for
    // pictures 16 wide are 23 wide each: the last starts at 46, right() is 68 and the corner is
    // 69.
    return {r.right() + 1, r.bottom() + 1};
}

// Moves over the bar reach the window as moves over its client area.
void UIToolBarCtrl::mouseMoveEvent(QMouseEvent *event) {
    QToolBar::mouseMoveEvent(event);
    if (QWidget *p = parentWidget()) {
        // The position is mapped to the parent's coordinates. sendEvent delivers before it
        // returns, so the event can live on the stack.
        QMouseEvent move(QEvent::MouseMove, mapTo(p, event->position().toPoint()),
                         event->globalPosition(), Qt::NoButton, event->buttons(),
                         event->modifiers());
        QApplication::sendEvent(p, &move);
    }
}

bool UIToolBarCtrl::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *me = static_cast<QMouseEvent *>(event);
        if (w && parentWidget()) {
            QMouseEvent move(QEvent::MouseMove, w->mapTo(parentWidget(), me->position().toPoint()),
                             me->globalPosition(), Qt::NoButton, me->buttons(), me->modifiers());
            QApplication::sendEvent(parentWidget(), &move);
        }
    }
    // The move is only copied to the parent; the button still gets its own event, which it needs
    // for its hover look.
    return QToolBar::eventFilter(watched, event);
}

UIToolBarPart::~UIToolBarPart() {
    // The bar is a child of the window. Deleting a child takes it out of its parent, so the window
    // will not delete it a second time.
    delete bar_.data();
}

bool UIToolBarPart::createImpl() {
    params_ = dynamic_cast<UIToolBarParams *>(desc_.params);
    if (!params_ || !params_->bitmap || params_->buttonCount <= 0 || params_->buttonWidth <= 0 ||
        params_->buttonHeight <= 0 || !params_->handler || !params_->buttons)
        return false;
    controlId_ = params_->controlId;
    params_->handler->sender = this;
    resolvePartFont(&params_->font);
    if (!owner_)
        return false;
    bar_ = new UIToolBarCtrl(owner_);
    bar_->setObjectName(QStringLiteral("UIToolBarCtrl%1").arg(controlId_));
    bar_->setGeometry(rect_.x, rect_.y, rect_.w, rect_.h);
    if (!bar_->addButtons(*params_->bitmap, params_->buttons, params_->buttonCount,
                          params_->buttonWidth, params_->buttonHeight)) {
        delete bar_.data();
        return false;
    }
    // list_ is tested at the click, not when the callback is set.
    bar_->onCommand = [this](std::int32_t command) {
        if (list_)
            list_->notify(0, command, bar_);
    };
    // The buttons' positions are needed now, before the bar is shown, so the layout is run by
    // hand. Measuring earlier would read geometry that is not yet settled.
    bar_->resize(bar_->sizeHint());
    if (bar_->layout())
        bar_->layout()->activate();
    const QPoint corner = bar_->lastButtonCorner();
    // The measured size replaces the one asked for, in the description too, so that both agree on
    // the bar's real extent.
    rect_.w = desc_.width = corner.x();
    rect_.h = desc_.height = corner.y();
    bar_->setGeometry(rect_.x, rect_.y, rect_.w, rect_.h);
    bar_->show();
    interactive_ = true;
    return true;
}

void UIToolBarPart::placeChild() {
    if (bar_)
        bar_->setGeometry(rect_.x, rect_.y, rect_.w, rect_.h);
}

bool UIToolBarPart::layout() {
    const bool done = UIPart::layout();
    // Only the position follows a new layout; the bar keeps the size measured at creation.
    if (done && bar_)
        bar_->move(rect_.x, rect_.y);
    return done;
}

bool UIToolBarPart::setShown(bool show) {
    // When the base reports false the bar's visibility is left alone.
    if (!UIPart::setShown(show))
        return false;
    if (bar_)
        bar_->setVisible(show);
    return true;
}

bool UIToolBarPart::draw(DibDC32 &, const Box &clip) {
    // The bar paints itself as a widget, so only the overlap with the clip is reported.
    return meetsClip(clip);
}

} // namespace morvane
