#pragma once

#include "core/materials/materialHolder.h"
#include "core/materials/materialTiling.h"

#include <cstdint>

namespace morvane {

// A holder of colour patterns. It never fills from its source directly: it keeps a working
// item holding the source scaled to its zoom with its colour replacement applied.
class PatternMaterial : public ListMaterial {
public:
    PatternMaterial(MaterialItemList *items, std::string name)
        : ListMaterial(items, std::move(name)) {}

    std::int32_t clear() override;
    std::int32_t addDefaults() override { return 0; }
    bool rebuild() override;
    bool isReady() const override;
    bool renderInto(DibCore &image) override { return fillImage(image); }
    // Tiles the working item over the whole image from its offsets (32-bit images).
    bool fillImage(DibCore &image) override;
    bool setSource(PatternParams *item) override;

    // Rebuilds the working item's image and parameters from a source pattern.
    bool renderWorking(const PatternItem &source);
    // count pixels of the pattern at layer position (x, y) into four rows B, G, R, A; false
    // with all rows 255 when the current index is not 0 or there is no working image.
    bool readRow(std::int32_t x, std::int32_t y, std::uint8_t *const rows[4],
                 std::int32_t count) const;

    const PatternItem &working() const { return working_; }

protected:
    PatternItem working_;
};

// The command manager's current pattern, with a list of its own.
class ActivePattern : public PatternMaterial {
public:
    ActivePattern();

    // The pen's pattern source: packs count pattern pixels at layer position (x, y) into
    // out (B, G, R, A bytes) and scales the coverage by the pattern's alpha. False, with
    // nothing changed, when there is no pattern to read or no row memory.
    bool readPenRow(std::int32_t x, std::int32_t y, std::int32_t count, std::uint8_t *coverage,
                    std::uint8_t *out);

    MaterialItemList &ownList() { return list_; }

private:
    MaterialItemList list_;
    PlaneRowBuffer8 rows_;
};

} // namespace morvane
