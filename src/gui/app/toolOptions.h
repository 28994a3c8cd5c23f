#pragma once

#include "core/base/strokeFilterParams.h"

#include <array>
#include <cstdint>

namespace morvane {

class PenMethodObj;
class ProfileIO;

// The drawing tools' options, kept in the tool section of the settings.
struct ToolOptions {
    std::int32_t strokeType = 1;
    std::array<StrokeFilterParams, 6> filters{}; // entry k for filter kind k
    bool boxFromCenter = false;
    bool circleFromCenter = false;
    bool selBoxAntialias = false;
    bool selPolygonAntialias = true;
    bool fillBoxAntialias = false;
    bool fillPolygonAntialias = true;
    bool eraseBoxAntialias = false;
    bool erasePolygonAntialias = true;
    bool tformAntialias = true;
    std::int32_t gradOpaque = 100;
    std::int32_t gradColOpaque0 = 100;
    std::int32_t gradColOpaque1 = 100;
    bool gradEnbOpaque = true;
    bool gradColSingle = false;
    std::int32_t fillOpaque = 100;
    std::int32_t eraseOpaque = 100;
    std::int32_t seedfillOpaque = 100;
    std::int32_t seedfillLimit = 10;
    std::int32_t seedfillTarget = 0;
    std::int32_t seedfillTargetRef = -1; // not stored
    bool seedfillAntialias = false;
    bool seedfillConnect = true;
    std::int32_t textOpaque = 100;
    std::int32_t wandLimit = 10;
    std::int32_t wandTarget = 0;
    std::int32_t wandTargetRef = -1; // not stored
    bool wandAntialias = false;
    bool wandConnect = true;
    bool moveAutoSel = false;
    bool tformAutoSel = false;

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
