#pragma once

#include "core/tools/gridSettings.h"

#include <cstdint>

namespace morvane {

// The 20-byte head of a view's guide lines.
struct GuideHeader {
    static constexpr std::uint32_t kSize = 20;
    static constexpr std::uint16_t kLineSize = 16;
    std::uint16_t count = 0;
    std::uint16_t lineSize = kLineSize;
    std::uint8_t flags = 0; // bit 0: the guides are shown
    std::uint8_t colorNumber = 0;
    std::uint32_t color = 0;
    friend bool operator==(const GuideHeader &, const GuideHeader &) = default;

    void pack(std::uint8_t out[kSize]) const;
    static GuideHeader unpack(const std::uint8_t in[kSize]);
};

// What a paper file writer asks of the view it saves for. The base has nothing to tell but
// whether the selection outline is shown, which every view answers.
class DocViewCallback {
public:
    virtual ~DocViewCallback() = default;
    // The grid to write, or none.
    virtual const GridSettings *gridSettings() const { return nullptr; }
    virtual bool isGridShown() const { return false; }
    // False when there are no guide lines.
    virtual bool getGuideHeader(GuideHeader &) const { return false; }
    virtual bool getGuide(std::int32_t, GuideLine &) const { return false; }
    virtual bool isSelectionShown() const = 0;
};

// What a paper file reader hands to the view state of the document it loads into.
class DocViewLoadCallback {
public:
    virtual ~DocViewLoadCallback() = default;
    virtual void setGrid(const GridSettings &grid, bool shown) = 0;
    virtual void applyGrid() = 0;
    // False refuses the guides.
    virtual bool setGuideHeader(const GuideHeader &header) = 0;
    virtual bool setGuide(std::int32_t index, const GuideLine &line) = 0;
    virtual void applyGuides() = 0;
    virtual void setSelectionShown(bool shown) = 0;
};

} // namespace morvane
