#pragma once

#include <cstdint>

namespace morvane {

// The grid of a view as the paper file stores it: nine values in this order.
struct GridSettings {
    std::int32_t type = 0; // 0 none, 1 horizontal lines, 2 vertical lines, 3 both
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t spacingH = 0;
    std::int32_t spacingV = 0;
    std::int32_t angleH = 0; // degrees, -179..180
    std::int32_t angleV = 0;
    std::uint32_t color = 0;
    std::int32_t density = 0; // 1..100
    friend bool operator==(const GridSettings &, const GridSettings &) = default;
};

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

// One guide line in paper coordinates: a point on it and its direction.
struct GuideLine {
    static constexpr std::uint32_t kSize = 16;
    float x = 0;
    float y = 0;
    float dx = 0;
    float dy = 0;
    friend bool operator==(const GuideLine &, const GuideLine &) = default;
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
