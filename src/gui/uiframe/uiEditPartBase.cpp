#include "gui/uiframe/uiEditPartBase.h"

#include "gui/uiframe/uiPartList.h"

#include <QLineEdit>

namespace morvane {

UIEditPartBase::~UIEditPartBase() {
    delete edit_.data();
}

bool UIEditPartBase::createChild(QLineEdit *edit, std::int32_t baseId, std::int32_t fixedId) {
    controlId_ = fixedId != 0 ? fixedId : baseId + desc_.id;
    if (!owner_) {
        delete edit;
        return false;
    }
    edit_ = edit;
    edit->setParent(owner_);
    edit->setFont(font_);
    edit->setGeometry(rect_.x, rect_.y, rect_.w, rect_.h);
    edit->setFrame(true);
    edit->show();
    return true;
}

void UIEditPartBase::notify(int code) {
    if (list_ && edit_)
        list_->notify(code, controlId_, edit_);
}

bool UIEditPartBase::setEnabled(bool enable) {
    if (!UIPart::setEnabled(enable))
        return false;
    if (edit_)
        edit_->setEnabled(enable);
    return true;
}

bool UIEditPartBase::setShown(bool show) {
    if (!UIPart::setShown(show))
        return false;
    if (edit_)
        edit_->setVisible(show);
    return true;
}

void UIEditPartBase::placeChild() {
    if (edit_)
        edit_->setGeometry(rect_.x, rect_.y, rect_.w, rect_.h);
}

bool UIEditPartBase::layout() {
    const Point before{rect_.x, rect_.y};
    const bool done = UIPart::layout();
    if (done && edit_ && (rect_.x != before.x || rect_.y != before.y))
        edit_->move(rect_.x, rect_.y);
    return done;
}

} // namespace morvane
