#pragma once

#include <cstdint>
#include <string>

#include "core/blend/blendForms.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blendPlanarColor.h"
#include "core/blend/blendRowSet.h"

namespace morvane {

class MenuModel;

// The 8-bit pixel routine of a mode: blends one base byte in place.
using BlendPixelFn = void (*)(std::uint8_t *d, std::uint8_t s, std::uint8_t m);

// Behaviour flags of a blend mode; the other bits set in the table are not tested anywhere.
enum BlendModeFlag : std::uint32_t {
    kBlendFlagSingleColorNeutral = 0x001, // offers a neutral colour for single-colour layers
    kBlendFlagMerge16 = 0x002,            // a merge takes the 16-bit compositing forms
    kBlendFlagUnclamped16 = 0x010,        // the 16-bit routine can leave 0..65535 (add, subtract)
    kBlendFlagOtherBackdrop = 0x020,      // a merge takes the other mode's backdrop (normal)
    kBlendFlagNegatedMerge = 0x040,       // the negated floating-point merge form (subtract)
    kBlendFlagNonSeparable = 0x200,       // hue, saturation, colour, luminosity
    kBlendFlagPenMode = 0x400,            // can be chosen for a brush
};

struct BlendModeEntry {
    std::int32_t number = 0;         // the default entry holds 0
    const char *name = nullptr;      // UTF-8
    const char *shortName = nullptr; // or null
    std::uint32_t neutralColor = 0;  // 0x00RRGGBB that leaves the layer below unchanged
    std::uint32_t singleColorNeutral = 0;
    std::uint32_t referenceA = 0; // read by no operation
    std::uint32_t backdrop16 = 0; // the 16-bit reference value the merges read
    std::uint32_t referenceC = 0; // read by no operation
    std::uint32_t flags = 0;
    BlendPixelFn pixelFn = nullptr;
    BlendRowFn rowFn = nullptr;
    BlendRowFn rowFnTowardSource = nullptr; // modes 0, 1, 19..23 only
    Blend16Fn pixelFn16 = nullptr;
    BlendFloatFn pixelFnF = nullptr;
    PlanarColorBlendFn hueRowFn = nullptr; // modes 19..22 only

    bool isPenMode() const { return (flags & kBlendFlagPenMode) != 0; }
};

// The table of the 23 layer blend modes and the default entry (number 23) that stands for
// every number outside 0..22. Filled by init() and initDefault() and completed by
// selectRoutines() at start-up (initBlendEngine does all three); read-only afterwards.
class BlendModeTable {
public:
    static void init();
    static void initDefault();
    // Builds the soft-light curves and installs the row routines of the level's build; after
    // BlendDispatch::install with the same level.
    static void selectRoutines(int level);

    // Numbers 0..23; any other gives the default entry.
    static const BlendModeEntry &entry(std::int32_t number);
    static const char *modeName(std::int32_t number);
    // The short name when the mode has one, else the name.
    static const char *modeShortName(std::int32_t number);
    static void neutralColor(std::uint32_t &out, std::int32_t number);

    // Label text: the name (the short name with shortForm), then by suffix kind 0 nothing,
    // 1 "(半透明)" / "(透)", 2 "(不透明)" / "(不透)". Replaces out's contents.
    static void describeMode(std::string &out, std::int32_t number, std::int32_t suffixKind,
                             bool shortForm);

    // A new popup with the names of modes 0..22 at ids firstId + mode, separated into groups.
    static bool buildMenu(MenuModel &menu, std::int32_t firstId);
    // The brush menu: the pen modes, with the semi-transparent normal mode at firstId + 0x100.
    static bool buildPenMenu(MenuModel &menu, std::int32_t firstId);
    // Checks the item firstId + value and clears every other; false without a menu.
    static bool checkMenuMode(MenuModel &menu, std::int32_t firstId, std::int32_t value);

    // Packed pen mode of brush shortcut 0..8 (low byte mode, high byte variant), else -1.
    static std::int32_t shortcutMode(std::int32_t offset);
};

// Packed pen mode of the semi-transparent normal mode.
inline constexpr std::int32_t kPenModeNormalSemiTransparent = 0x100;

// Callbacks kept with the blend routines for the pen engine's targets.
std::uint8_t *unionRowCallback(std::uint8_t *row, const void *ignored, const std::uint8_t *values,
                               std::int32_t count);
std::int32_t identityValue(std::int32_t value);

} // namespace morvane
