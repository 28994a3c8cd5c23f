#include "gui/uiframe/uiLabelPart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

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
    fillBox(painter, rect_, list_->bgColor());
    return drawPartText(painter, rect_, QString::fromStdString(text_), desc_.style, font_, 0);
}

} // namespace morvane
