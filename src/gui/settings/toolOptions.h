#pragma once

#include "core/base/strokeFilterParams.h"
#include "gui/settings/toolOptionValues.h"

#include <array>
#include <cstdint>

namespace morvane {

class PenMethodObj;
class ProfileIO;

// The drawing tools' options, kept in the tool section of the settings: the stroke filters and
// the values the tools read.
struct ToolOptions : ToolOptionValues {
    std::int32_t strokeType = 1;
    std::array<StrokeFilterParams, 6> filters{}; // entry k for filter kind k

    // The construction values: every filter entry type 254 and zero, then validated.
    void init();
    // Brings every member into its range.
    void validate();
    // Reads (then validates) or writes keys strokeType to tformAutoSel.
    void exchange(ProfileIO &io);
    // The opacity in percent that tool mode `mode` paints with: the tool's own opacity for the
    // gradient (2), fill (4), erase (5), text (6) and seed-fill (9) modes, 100 for mode 8, the
    // current brush's density for the others (0 without a brush).
    std::int32_t getToolOpacity(std::int32_t mode, const PenMethodObj *brush) const;
};

// A saved stroke filter setting of the stroke menu.
struct StrokePreset {
    StrokeFilterParams params{254, 0, 0, 0, 0};
    bool enabled = false;

    // Reading: false when the preset is disabled (left alone) or its stored type and sub were
    // out of range (then clamped). Writing: the enable value, and the rest only when enabled.
    bool exchange(ProfileIO &io, int n);
};

} // namespace morvane
