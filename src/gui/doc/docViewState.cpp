/*
 * Collects the grid and guides meant for one view and hands them to the frame when asked to apply
 * them. setGuideHeader must come first, as it sizes the table that setGuide fills; the selection
 * switch is passed on at once.
 */
#include "gui/doc/docViewState_p.h"

#include "gui/doc/docFrame.h"

#include <new>

namespace morvane {

DocViewState::DocViewState(DocFrame &frame, CZarelView *view)
    : frame_(frame), view_(view), header_(frame.guideHeader(view)) {
    // The view's guide style is kept, but its count would not match the still empty line table.
    header_.count = 0;
}

void DocViewState::setGrid(const GridSettings &grid, bool shown) {
    grid_ = grid;
    gridShown_ = shown;
    gridValid_ = true;
}

bool DocViewState::applyGridResult() {
    if (!gridValid_)
        return false;
    frame_.applyGrid(view_, grid_, gridShown_);
    return true;
}

bool DocViewState::setGuideHeader(const GuideHeader &header) {
    guideValid_ = true;
    header_ = header;
    lines_.clear();
    try {
        // A count of 3 makes setGuide accept indexes 0 to 2; entries never set stay default lines.
        lines_.assign(header.count, GuideLine{});
    } catch (const std::bad_alloc &) {
        // No entries to store into: later guides are refused and none are applied.
        header_.count = 0;
        guideValid_ = false;
        return false;
    }
    return true;
}

bool DocViewState::setGuide(std::int32_t index, const GuideLine &line) {
    if (!guideValid_ || index < 0 || static_cast<std::size_t>(index) >= lines_.size())
        return false;
    lines_[static_cast<std::size_t>(index)] = line;
    return true;
}

bool DocViewState::applyGuidesResult() {
    if (!guideValid_)
        return false;
    return frame_.applyGuides(view_, header_, lines_);
}

void DocViewState::setSelectionShown(bool shown) {
    frame_.setSelectionShown(view_, shown);
    frame_.refreshToolWindow(3, 0);
}

} // namespace morvane
