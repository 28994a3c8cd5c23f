#pragma once

#include "core/fileio/docViewCallback.h"

#include <vector>

namespace morvane {

// What the paper file writer asks of the view it saves for: the document's guide lines and
// whether the selection outline is shown.
class DocViewSource final : public DocViewCallback {
public:
    DocViewSource(const std::vector<GuideLine> &guides, bool selectionShown)
        : guides_(guides), selectionShown_(selectionShown) {}
    bool getGuideHeader(GuideHeader &out) const override;
    bool getGuide(std::int32_t index, GuideLine &out) const override;
    bool isSelectionShown() const override { return selectionShown_; }

private:
    const std::vector<GuideLine> &guides_;
    bool selectionShown_;
};

} // namespace morvane
