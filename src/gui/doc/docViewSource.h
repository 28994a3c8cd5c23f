#pragma once

#include "core/fileio/docViewCallback.h"

#include <optional>
#include <vector>

namespace morvane {

class CZarelDoc;

// What the paper file writer asks of the view it saves for: the document's guide lines with
// the view's guide colour, opacity and switch, the view's grid with its switch, and whether
// the selection outline is shown. Without a view only the guides are written (shown, in the
// default style) and no grid.
class DocViewSource final : public DocViewCallback {
public:
    DocViewSource(const std::vector<GuideLine> &guides, bool selectionShown)
        : guides_(guides), selectionShown_(selectionShown) {}
    // The source of a document's active view.
    static DocViewSource of(CZarelDoc &doc);

    const GridSettings *gridSettings() const override { return grid_ ? &*grid_ : nullptr; }
    bool isGridShown() const override { return gridShown_; }
    bool getGuideHeader(GuideHeader &out) const override;
    bool getGuide(std::int32_t index, GuideLine &out) const override;
    bool isSelectionShown() const override { return selectionShown_; }

private:
    const std::vector<GuideLine> &guides_;
    bool selectionShown_;
    std::optional<GridSettings> grid_;
    bool gridShown_ = false;
    // The flags, opacity byte and colour written with the guides.
    GuideHeader guideStyle_{0, GuideHeader::kLineSize, 1, 0, 0};
};

} // namespace morvane
