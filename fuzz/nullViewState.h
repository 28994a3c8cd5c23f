#pragma once

#include "core/fileio/docViewCallback.h"

namespace morvane {

// A view state that takes whatever a reader hands it and keeps nothing.
class NullViewState final : public DocViewLoadCallback {
public:
    void setGrid(const GridSettings &, bool) override {}
    void applyGrid() override {}
    bool setGuideHeader(const GuideHeader &) override { return true; }
    bool setGuide(std::int32_t, const GuideLine &) override { return true; }
    void applyGuides() override {}
    void setSelectionShown(bool) override {}
};

} // namespace morvane
