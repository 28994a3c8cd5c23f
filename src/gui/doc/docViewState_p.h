#pragma once

#include "core/fileio/docViewCallback.h"

#include <vector>

namespace morvane {

class CZarelView;
class DocFrame;

// Collects what a paper or PSD file says of the view it is opened in (grid, guides, whether
// the selection outline is shown) during one load command, then hands it to the view. A file
// without a grid or guides leaves the view's own as they were.
class DocViewState final : public DocViewLoadCallback {
public:
    DocViewState(DocFrame &frame, CZarelView *view);

    void setGrid(const GridSettings &grid, bool shown) override;
    // Gives the view the file's grid; false when the file had none.
    void applyGrid() override { applyGridResult(); }
    bool applyGridResult();
    bool setGuideHeader(const GuideHeader &header) override;
    bool setGuide(std::int32_t index, const GuideLine &line) override;
    void applyGuides() override { applyGuidesResult(); }
    // The view's answer; false when the file had no guides.
    bool applyGuidesResult();
    void setSelectionShown(bool shown) override;

    const GuideHeader &guideHeader() const { return header_; }
    const std::vector<GuideLine> &guides() const { return lines_; }
    bool guidesValid() const { return guideValid_; }

private:
    DocFrame &frame_;
    CZarelView *view_;
    bool gridValid_ = false;
    bool gridShown_ = false;
    GridSettings grid_{3, 0, 0, 100, 100, 0, 0, 0, 10};
    bool guideValid_ = false;
    GuideHeader header_;
    std::vector<GuideLine> lines_;
};

} // namespace morvane
