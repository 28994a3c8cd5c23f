#pragma once

#include "core/base/strokeFilterParams.h"
#include "gui/base/commandTarget.h"

#include <cstdint>
#include <functional>

namespace morvane {

class AppProfile;
class ColorSlots;
class MaterialObject;
class OptWnd;
class PenWnd;
class ToolWnd;

// The effect-density digit keys: a lone digit d gives d x 10 % (0 gives 100 %); a second
// digit typed within the wait makes a two-digit value with the first.
class QuickDensity {
public:
    // The value of key 0..9 typed at time now (milliseconds); waitTenths 0 turns two-digit
    // entry off.
    std::int32_t type(std::int32_t key, std::int64_t now, std::int32_t waitTenths);
    std::int32_t pendingDigit() const { return digit_; }

private:
    std::int32_t digit_ = -1;
    std::int64_t time_ = 0;
};

// The frame's keyboard commands without a menu that act on the tool windows and the settings:
// the pen radius steps, the effect density digits, the stroke-filter presets, the colour swap
// and defaults, the paper-tone and pattern switches and the information window's colour
// source.
class FrameBrushCommands : public CommandTarget {
public:
    static constexpr int kRadiusDownFirst = 32936;
    static constexpr int kRadiusUpFirst = 32940;
    static constexpr int kDensityFirst = 32977; // keys 1..9, then 32986 for 0
    static constexpr int kDensityZero = 32986;
    static constexpr int kPresetSaveFirst = 32898;
    static constexpr int kPresetLoadFirst = 32908;
    static constexpr int kSwapColours = 33055;
    static constexpr int kDefaultColoursFirst = 33056;
    static constexpr int kPaperToneSwitch = 33046;
    static constexpr int kPatternSwitch = 33047;
    static constexpr int kInfoColourSource = 33205;

    FrameBrushCommands(AppProfile &profile, ColorSlots &colours);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // The windows and holders the commands reach; each may be null.
    std::function<OptWnd *()> options;
    std::function<PenWnd *()> penTip;
    std::function<ToolWnd *()> toolBox;
    std::function<MaterialObject *()> paperTone;
    std::function<MaterialObject *()> pattern;
    // The active document plays a script (the colour commands wait).
    std::function<bool()> scriptPlaying;
    // Milliseconds of a steady clock; tests replace it.
    std::function<std::int64_t()> clock;
    // The two-digit wait in tenths of a second ("keyOpaqueWait").
    std::int32_t densityWait = 5;

    // The density of digit key 0..9 given to the options window; whether it changed.
    bool setQuickDensity(std::int32_t key);
    bool savePreset(std::int32_t n);
    bool loadPreset(std::int32_t n);
    // The current entry of the stroke interpolation settings as stored (its first value is
    // its own type).
    StrokeFilterParams strokeSetting() const;

private:
    bool switchMaterial(MaterialObject *material, bool pattern);

    AppProfile &profile_;
    ColorSlots &colours_;
    QuickDensity quick_;
};

} // namespace morvane
