#pragma once

#include "core/app/colorPalette.h"
#include "core/base/hlsColor.h"
#include "core/base/hsvColor.h"

#include <cstdint>
#include <string>

namespace morvane {

// The colour settings the slots start from and write back at the end.
struct ColorSlotSettings {
    std::uint32_t colFg = 0; // pixel byte order (0x00RRGGBB)
    std::uint32_t colBg = 0xFFFFFF;
    std::string palPath;
    std::int32_t palOpenFilter = 1;
    std::int32_t palSaveFilter = 1;
};

// The gradient settings that shape the two-colour gradient.
struct TwoColorGradientSettings {
    std::int32_t gradColOpaque0 = 100; // percent
    std::int32_t gradColOpaque1 = 100;
    bool gradEnbOpaque = true;
    bool gradColSingle = false;
    bool gradateFg2Bg = false;
};

// What follows the two colours: the colour windows, the palette selection, the gradients,
// the pattern items bound to the colours and the windows told by message. Each part that
// does not exist yet is simply skipped by the implementation.
class ColorSlotsObserver {
public:
    // The RGB, HSV and hue windows show the new colours.
    virtual void refreshColorWindows() = 0;
    // The palette window selects this entry (-1: none) and redraws.
    virtual void followForeground(std::int32_t paletteIndex) = 0;
    // The fixed two-colour gradient takes start and end (fourth byte: opacity) and the set's
    // stops bound to the colours follow.
    virtual void updateGradient(std::uint32_t start, std::uint32_t end, bool withOpacity,
                                std::uint32_t foreground, std::uint32_t background) = 0;
    // The pattern items bound to the colours, the text input window and the gradient editor.
    virtual void colorsChanged(std::uint32_t foreground, std::uint32_t background) = 0;

protected:
    ~ColorSlotsObserver() = default;
};

// The application's two drawing colours, the HSV and HLS values of the foreground and the
// palette. Colours are in pixel byte order: blue, green, red, fourth byte (0x00RRGGBB).
class ColorSlots {
public:
    ColorSlots();

    // Start-up: colours and palette dialog state from the settings, then the colour windows,
    // the palette selection and the change notice.
    void init(const ColorSlotSettings &settings);
    // The values written back at the end.
    void storeSettings(ColorSlotSettings &settings) const;

    // Both colours from COLORREF values (0x00BBGGRR); true.
    bool setColorPair(std::uint32_t foregroundRef, std::uint32_t backgroundRef);
    bool swap();
    // The change notice every writer of a colour runs after refreshing the colour windows.
    bool notifyChanged();
    bool updateGradient();
    // Recomputes hsv and hls from the foreground.
    void recomputeColorSpaces();

    void setObserver(ColorSlotsObserver *observer) { observer_ = observer; }
    void setGradientSettings(const TwoColorGradientSettings &settings) { gradient_ = settings; }

    std::uint32_t foreground = 0;
    std::uint32_t background = 0xFFFFFF;
    HsvColor hsv;
    HlsColor hls;
    std::uint8_t frontIsA = 1;
    ColorPalette palette{16, 24, 16, 8};

private:
    // Colour windows, palette selection and change notice.
    void refreshAll();

    ColorSlotsObserver *observer_ = nullptr;
    TwoColorGradientSettings gradient_;
};

// A COLORREF (red in the low byte) in pixel byte order and back: the first and third bytes
// change places.
std::uint32_t swapRedBlue(std::uint32_t color);

} // namespace morvane
