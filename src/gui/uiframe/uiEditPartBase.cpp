#include "gui/uiframe/uiEditPartBase.h"

#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QLineEdit>
#include <QStyle>

namespace morvane {

namespace {

// The width in which a line edit shows its text: its own less its frame, its text margins, the
// 2 pixels Qt keeps free on each side and the cursor's pixel.
int textRoom(const QLineEdit &edit) {
    const int frame = edit.hasFrame()
                          ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit)
                          : 0;
    const QMargins margins = edit.textMargins();
    return edit.width() - 2 * frame - margins.left() - margins.right() - 2 * 2 - 1;
}

} // namespace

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
    // The layout tables size the fields for a narrower face than the desktop may have: a
    // value wider than the field is shown whole in a smaller size, not cut at its left.
    const QFont font = font_;
    const auto fit = [edit, font] {
        edit->setFont(fittedFont(font, edit->text(), textRoom(*edit)));
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, fit);
    fit();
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
