/*
 * Draws one line of text on the list's background, ending it where a shown edit field begins.
 */
#include "gui/uiframe/uiLabelPart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiEditPartBase.h"
#include "gui/uiframe/uiPartList.h"

#include <QLineEdit>
#include <QPainter>

namespace morvane {

bool UILabelPart::createImpl() {
    resolvePartFont(desc_.params ? &desc_.params->font : nullptr);
    if (desc_.text)
        text_ = desc_.text;
    return true;
}

bool UILabelPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || buffer.surface().isNull())
        return false;
    QPainter painter(&buffer.surface());
    // The whole rectangle is cleared, not just the text's box, so a longer earlier text leaves
    // nothing behind.
    fillBox(painter, rect_, list_->bgColor());
    return drawPartText(painter, uncovered(), QString::fromStdString(text_), desc_.style, font_, 0);
}

Box UILabelPart::uncovered() const {
    Box box = rect_;
    for (int i = 0; i < list_->count(); ++i) {
        const auto *edit = dynamic_cast<const UIEditPartBase *>(list_->part(i));
        if (edit == nullptr || !edit->isShown())
            continue;
        const Box &r = edit->rect();
        const bool beside = r.y < box.y + box.h && box.y < r.y + r.h;
        // The box only ever shrinks, so the order of the fields does not matter: a label at x 10,
        // w 100 with fields at 80 and 60 goes to w 70, then 50.
        if (beside && r.x > box.x && r.x < box.x + box.w)
            box.w = r.x - box.x;
    }
    return box;
}

} // namespace morvane
