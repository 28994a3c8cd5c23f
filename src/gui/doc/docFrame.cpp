#include "gui/doc/docFrame.h"

#include "core/fileio/docViewCallback.h"

namespace morvane {

GuideHeader DocFrame::guideHeader(const CZarelView *view) const {
    (void)view;
    return {};
}

bool DocFrame::applyGuides(CZarelView *view, const GuideHeader &header,
                           const std::vector<GuideLine> &lines) {
    (void)view;
    // A view takes only a header that describes the lines it comes with.
    return header.count != 0 && header.lineSize == GuideHeader::kLineSize &&
           lines.size() == header.count;
}

} // namespace morvane
