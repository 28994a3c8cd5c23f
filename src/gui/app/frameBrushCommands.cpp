/*
 * Carries out keyboard commands that change the pen radius, effect density, stroke presets,
 * colours and material switches. runCommand first asks commandState whether the id belongs here
 * and is enabled, then picks the action by id range. Windows and materials are fetched through
 * callbacks at the moment of use, and a missing callback or null result is tolerated. Settings
 * live in the profile, so they change even while no window is there to show them.
 */
#include "gui/app/frameBrushCommands_p.h"

#include "core/app/colorSlots.h"
#include "core/materials/materialHolder.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/optWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolBoxWnd.h"

#include <algorithm>
#include <chrono>

namespace morvane {

std::int32_t QuickDensity::type(std::int32_t key, std::int64_t now, std::int32_t waitTenths) {
    // With a wait of 5 the limit is 500 ms: key 4 at time 1000 gives 40, and key 2 at 1400 gives
    // 42, while at 1500 it would start anew with 20. A first 0 gives 100, and a 5 in time then
    // gives 5.
    if (waitTenths != 0 && digit_ >= 0 && digit_ <= 9 &&
        now < time_ + static_cast<std::int64_t>(waitTenths) * 100) {
        const std::int32_t value = digit_ * 10 + key;
        // The pair is complete, so a third digit starts a new value.
        digit_ = -1;
        time_ = 0;
        return value;
    }
    digit_ = key;
    time_ = now;
    return key == 0 ? 100 : 10 * key;
}

FrameBrushCommands::FrameBrushCommands(AppProfile &profile, ColorSlots &colours)
    : profile_(profile), colours_(colours) {
    clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

bool FrameBrushCommands::setQuickDensity(std::int32_t key) {
    // The key is recorded before the window is looked up, so it can still be the first digit of a
    // pair when no options window exists.
    const std::int32_t value = quick_.type(key, clock(), densityWait);
    OptWnd *opt = options ? options() : nullptr;
    if (!opt || !opt->setToolDensity(OptWnd::kDensityField, value))
        return false;
    if (opt->densityRowShown())
        opt->setDensityRowState(true);
    return true;
}

bool FrameBrushCommands::savePreset(std::int32_t n) {
    ToolOptions &tools = profile_.toolOptions;
    StrokeFilterParams params =
        tools.filters[static_cast<std::size_t>(std::clamp(tools.strokeType, 0, 5))];
    // The stored type is made to match the slot the values came from, because loadPreset uses it
    // as the index to write back to.
    params.type = std::clamp(tools.strokeType, 0, 5);
    // A rejected setting returns before the preset is touched, so the old one stays. The number n
    // is not checked here; runCommand passes 0 to 4.
    if (!params.validate())
        return false;
    StrokePreset &preset = profile_.strokePresets[static_cast<std::size_t>(n)];
    preset.params = params;
    preset.enabled = true;
    return true;
}

StrokeFilterParams FrameBrushCommands::strokeSetting() const {
    const ToolOptions &tools = profile_.toolOptions;
    return tools.filters[static_cast<std::size_t>(std::clamp(tools.strokeType, 0, 5))];
}

bool FrameBrushCommands::loadPreset(std::int32_t n) {
    const StrokePreset &preset = profile_.strokePresets[static_cast<std::size_t>(n)];
    if (!preset.enabled)
        return false;
    StrokeFilterParams params = preset.params;
    // Must come before params.type is used as an index into the filters.
    if (!params.validate())
        return false;
    ToolOptions &tools = profile_.toolOptions;
    tools.filters[static_cast<std::size_t>(params.type)] = params;
    tools.strokeType = params.type;
    // Rebuilt only after both the filter and the stroke type are in place. Without an options
    // window the preset is loaded all the same.
    if (OptWnd *opt = options ? options() : nullptr)
        opt->rebuildForMode();
    return true;
}

bool FrameBrushCommands::switchMaterial(MaterialObject *material, bool isPattern) {
    if (!material)
        return false;
    material->setEnabled(!material->isEnabled());
    if (ToolWnd *box = toolBox ? toolBox() : nullptr) {
        if (isPattern)
            box->refreshPatternButton();
        else
            box->refreshToneButton();
    }
    return true;
}

bool FrameBrushCommands::runCommand(int id) {
    CommandState state;
    if (!commandState(id, state))
        return false;
    // Returning true for a disabled command claims it, so a router walking its chain does not
    // offer it to later targets.
    if (!state.enabled)
        return true;
    // Ids 32936 to 32938 step down and 32940 to 32942 step up, each with step index 0 to 2; 32941
    // is up with index 1. The gap at 32939 has already been refused by commandState.
    if (id >= kRadiusDownFirst && id <= kRadiusUpFirst + 2) {
        if (PenWnd *pen = penTip ? penTip() : nullptr)
            pen->stepRadius(id >= kRadiusUpFirst,
                            id - (id >= kRadiusUpFirst ? kRadiusUpFirst : kRadiusDownFirst));
    } else if (id >= kDensityFirst && id <= kDensityZero) {
        // Id 32977 gives key 1 and 32985 gives key 9; 32986 is key 0.
        setQuickDensity(id == kDensityZero ? 0 : id - kDensityFirst + 1);
    } else if (id >= kPresetSaveFirst && id < kPresetSaveFirst + 5) {
        savePreset(id - kPresetSaveFirst);
    } else if (id >= kPresetLoadFirst && id < kPresetLoadFirst + 5) {
        loadPreset(id - kPresetLoadFirst);
    } else if (id == kSwapColours) {
        colours_.swap();
    } else if (id >= kDefaultColoursFirst && id < kDefaultColoursFirst + 3) {
        const auto i = static_cast<std::size_t>(id - kDefaultColoursFirst);
        colours_.setColorPair(profile_.colFgDefault[i], profile_.colBgDefault[i]);
    } else if (id == kPaperToneSwitch) {
        switchMaterial(paperTone ? paperTone() : nullptr, false);
    } else if (id == kPatternSwitch) {
        switchMaterial(pattern ? pattern() : nullptr, true);
    } else if (id == kInfoColourSource) {
        profile_.infoColLayer = !profile_.infoColLayer;
    }
    return true;
}

bool FrameBrushCommands::commandState(int id, CommandState &state) {
    state = CommandState{};
    // 32939 lies between the two radius groups and belongs to neither, so it is refused before the
    // range test below would accept it.
    if (id == kRadiusDownFirst + 3 || id < kPresetSaveFirst)
        return false;
    if ((id >= kRadiusDownFirst && id <= kRadiusUpFirst + 2) ||
        (id >= kDensityFirst && id <= kDensityZero) ||
        (id >= kPresetSaveFirst && id < kPresetSaveFirst + 5) || id == kInfoColourSource)
        return true;
    if (id >= kPresetLoadFirst && id < kPresetLoadFirst + 5) {
        state.enabled =
            profile_.strokePresets[static_cast<std::size_t>(id - kPresetLoadFirst)].enabled;
        return true;
    }
    if (id == kSwapColours || (id >= kDefaultColoursFirst && id < kDefaultColoursFirst + 3)) {
        // Without a scriptPlaying callback no script counts as playing.
        state.enabled = !(scriptPlaying && scriptPlaying());
        return true;
    }
    if (id == kPaperToneSwitch || id == kPatternSwitch) {
        MaterialObject *m = id == kPaperToneSwitch ? (paperTone ? paperTone() : nullptr)
                                                   : (pattern ? pattern() : nullptr);
        state.checked = m && m->isEnabled();
        // The paper-tone switch stays enabled even without a material, in which case
        // switchMaterial does nothing; the pattern switch needs one that is ready.
        state.enabled = id == kPaperToneSwitch || (m && m->isReady());
        return true;
    }
    return false;
}

} // namespace morvane
