#pragma once

#include "core/app/colorChipsHandler.h"
#include "core/app/colorSlots.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiCanvasPart.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

class AppProfile;
class UICtrlWnd;
struct DockWndDefault;
class HsvWnd;
class HueWnd;
class InfoWnd;
class PalWnd;
class RgbWnd;

// The colour windows of one main frame around its colour slots: it follows every colour change
// of the slots (the RGB, HSV and hue windows refresh, the palette window marks the foreground's
// entry) and gives the windows the steps that end each of their own colour edits.
class ColorWindows : public ColorSlotsObserver {
public:
    ColorWindows(ColorSlots &colours, AppProfile &settings);
    ~ColorWindows();
    ColorWindows(const ColorWindows &) = delete;
    ColorWindows &operator=(const ColorWindows &) = delete;

    ColorSlots &colorSlots() { return slots_; }
    AppProfile &settings() { return settings_; }

    // The windows register themselves when made and leave when destroyed.
    void setRgb(RgbWnd *w) { rgb_ = w; }
    void setHsv(HsvWnd *w) { hsv_ = w; }
    void setHue(HueWnd *w) { hue_ = w; }
    void setPal(PalWnd *w) { pal_ = w; }
    void setInfo(InfoWnd *w) { info_ = w; }
    RgbWnd *rgb() const { return rgb_; }
    HsvWnd *hsv() const { return hsv_; }
    HueWnd *hue() const { return hue_; }
    PalWnd *pal() const { return pal_; }
    InfoWnd *info() const { return info_; }

    // The end of a colour window's edit of the foreground: the three colour windows refresh,
    // the palette marks the foreground's entry, the slots announce the change.
    void foregroundEdited();

    // What else follows the colours (gradients, patterns, the text window); may be unset.
    std::function<void(std::uint32_t, std::uint32_t, bool, std::uint32_t, std::uint32_t)>
        gradientFollower;
    std::function<void(std::uint32_t, std::uint32_t)> colorsFollower;

    // ColorSlotsObserver
    void refreshColorWindows() override;
    void followForeground(std::int32_t paletteIndex) override;
    void updateGradient(std::uint32_t start, std::uint32_t end, bool withOpacity,
                        std::uint32_t foreground, std::uint32_t background) override;
    void colorsChanged(std::uint32_t foreground, std::uint32_t background) override;

private:
    ColorSlots &slots_;
    AppProfile &settings_;
    RgbWnd *rgb_ = nullptr;
    HsvWnd *hsv_ = nullptr;
    HueWnd *hue_ = nullptr;
    PalWnd *pal_ = nullptr;
    InfoWnd *info_ = nullptr;
};

// The foreground and background chips of the colour windows (a canvas part of 42 x 32): the
// front chip shows the foreground; a press picks a chip, swaps the colours or restores a
// default pair.
class ColorChipsPart : public UICanvasHandler {
public:
    static constexpr std::uint32_t kBackOutline = 0x999999;
    static constexpr std::uint32_t kFrontOutline = 0x222222;
    static constexpr int kDefaultsPicture = UiBitmaps::kSquareOverGrey;
    static constexpr int kSwapPicture = UiBitmaps::kHookedArrow;
    static constexpr std::uint32_t kSwapOpacity = 200;

    explicit ColorChipsPart(ColorWindows &windows)
        : windows_(windows), handler_(windows.colorSlots()) {}
    void leftDown(const Point &point, bool *capture) override;
    void paint(DibDC32 &image) override;
    // The hint identity and text of a point relative to the part (zone and front chip).
    std::uint32_t hintId(const Point &point, std::int32_t partId) const;
    const char *hint(const Point &point) const;

private:
    ColorWindows &windows_;
    ColorChipsHandler handler_;
};

// The caption of a created colour window becomes its table title; the short name it was made
// with stays the name its docking base shows.
void useTableTitle(UICtrlWnd &window, const DockWndDefault &record);

} // namespace morvane
