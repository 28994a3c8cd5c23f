#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <optional>

namespace morvane {

struct UndoInfo;

// How the paper's coordinates moved when its size changed: the sizes before and after, and
// where the old origin lies on the new paper, or (resampled) a scale from the one size to the
// other.
struct PaperMove {
    Size from{};
    Size to{};
    Point offset{};
    bool resampled = false;

    // The move back, for an undo.
    PaperMove reversed() const { return {to, from, {-offset.x, -offset.y}, resampled}; }
    bool operator==(const PaperMove &) const = default;
};

// What one command, undo, redo or replayed command changed, as the engine tells whoever shows
// the paper: which parts of the paper, where the picture changed, and how the paper moved.
// A command's report is made from the changes it hands its undo record, and the record gives
// the same report back on undo and redo, so a command and its undo cannot disagree.
struct ChangeReport {
    enum Part : std::uint32_t {
        kLayerPixels = 1u << 0,     // the pixels of a layer (`layer`, -1 for several)
        kLayerList = 1u << 1,       // layers came, went or moved, or changed their depth
        kCurrentLayer = 1u << 2,    // another layer is the current one
        kLayerAttributes = 1u << 3, // visibility, opacity, mode, name, colour or texture
        kMaskPixels = 1u << 4,      // the pixels of the mask at `mask` (0 the selection)
        kMaskList = 1u << 5,        // masks came, went, moved or were renamed; the current mask
        kPaperColour = 1u << 6,
        kPaperSize = 1u << 7,  // its layers and masks are other objects; `move` says how
        kResolution = 1u << 8, // the dpi alone: nothing shows it
        kWholePaper = 1u << 9, // the paper as a whole: every window that shows it
    };
    // Where the composite picture changed.
    enum class Picture : std::uint8_t { Unchanged, Area, Whole };

    std::uint32_t parts = 0;
    std::int32_t layer = -1;
    std::int32_t mask = -1;
    Picture picture = Picture::Unchanged;
    // The changed area of the paper, with Picture::Area.
    Box rect{};
    // The pixels were drawn point by point (a stroke, a bleed), each step shown as it came.
    bool painted = false;
    std::optional<PaperMove> move;

    bool has(std::uint32_t any) const { return (parts & any) != 0; }
    bool empty() const { return parts == 0; }
    // The report of the same change taken back.
    ChangeReport reversed() const;
    bool operator==(const ChangeReport &) const = default;
};

// The report of a command that hands these changes to its undo record.
ChangeReport changeReportOf(const UndoInfo &info);

} // namespace morvane
