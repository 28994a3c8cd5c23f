#pragma once

#include "gui/tools/areaToolHost.h"

namespace morvane {

class BrushEnds;
class ColorSlots;
class AppProfile;
class ExtProfile;

// The main frame's side of the area tools: the colour slots the eyedropper writes, the brush
// whose opacity a tool hooked from the brush paints with, and the warning sound.
class FrameToolHost : public AreaToolHost {
public:
    FrameToolHost(ColorSlots &colours, BrushEnds &brushes, const ToolOptionValues &options)
        : colours_(colours), brushes_(brushes), options_(options) {}
    // The tools fall back to the silent host.
    ~FrameToolHost() override;

    std::uint32_t foreground() override;
    bool setForeground(std::uint32_t colour) override;
    bool setBackground(std::uint32_t colour) override;
    std::int32_t brushOpacity() override;
    void beep() override;
    const ToolOptionValues *liveOptions() override { return &options_; }

    // The tools' settings from the profile.
    static void applySettings(const AppProfile &profile, const ExtProfile &ext);
    // The text window's font choice from the profile (once, at start-up) and back.
    static void loadFontSettings(const AppProfile &profile);
    static void storeFontSettings(AppProfile &profile);

private:
    ColorSlots &colours_;
    BrushEnds &brushes_;
    const ToolOptionValues &options_;
};

} // namespace morvane
