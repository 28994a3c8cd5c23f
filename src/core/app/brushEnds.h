#pragma once

#include "core/app/commandIds.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penMethodParams.h"

#include <array>
#include <cstdint>

namespace morvane {

class PaperIF;
class PenMethodSet;

// A mode shortcut pressed once switches the brush mode; pressed again it goes back.
struct ModeToggle {
    bool active = false;
    bool undoing = false;
    std::int32_t setIndex = -1;
    std::int32_t brushId = -1;
    std::int32_t priorMode = -1;
    std::int32_t requestedMode = -1;
    bool inForce() const { return active && brushId != -1 && priorMode != -1; }
};

// The same for the blend mode and its variant.
struct BlendToggle {
    bool active = false;
    bool undoing = false;
    std::int32_t setIndex = -1;
    std::int32_t brushId = -1;
    std::int32_t priorBlend = -1;
    std::int32_t priorVariant = 0;
    std::int32_t requestedBlend = -1;
    std::int32_t requestedVariant = 0;
    bool inForce() const { return active && brushId != -1 && priorBlend != -1; }
};

// The windows that show the brush: the brush window's parts, the pen-tip, pen-tip set,
// jitter, pressure and tool options windows, and the main frame's pen tone.
class BrushEndsListener {
public:
    // The current brush changed; modeRows: its mode (and so the mode rows) may have changed.
    virtual void showBrush(const PenMethodObj &brush, bool modeRows) = 0;
    virtual void applyBrushPenTone(const PenMethodObj &brush, bool isPenEnd) = 0;
    // The pen tip as the pen-tip window edits it, or null without that window.
    virtual const PenShapeObj *editedTip() = 0;

protected:
    ~BrushEndsListener() = default;
};

// The brush-set window as the brush ends see it.
class BrushSetLink {
public:
    virtual void refresh(bool keepRead) = 0;
    virtual void commitEdits(bool store, bool refresh) = 0;
    // The set's brush of the active end and its index in the set, or null.
    virtual const PenMethodObj *activeSetBrush(bool isPenEnd, std::int32_t &setIndex) = 0;

protected:
    ~BrushSetLink() = default;
};

// The brush every stroke uses: one brush for the pen end and one for the eraser end of the
// tablet pen, a remembered brush per brush mode, and the mode and blend toggles of the
// keyboard shortcuts.
class BrushEnds {
public:
    BrushEnds();

    // The first use: the current brush becomes the remembered "ペン" and mode 0 current.
    void create();
    bool selectMode(std::int32_t mode, bool keep, bool modeOnly, bool quiet);
    void rememberMode();
    bool setCurrentBrush(const PenMethodObj &brush);
    bool loadBrushPair(PenMethodSet &set);
    // Switches between the pen end (true) and the eraser end; nothing when already there.
    bool selectEnd(bool pen);
    void afterBrushChange();
    bool toggleMode(std::int32_t mode);
    bool toggleBlend(std::int32_t blendMode, std::int32_t variant);
    bool setBlend(std::int32_t blendMode, std::int32_t variant, bool quiet);
    bool setExtMode(std::int32_t value);
    // The brush as a stroke takes it: the edited tip and the protections of the current layer.
    PenMethodObj &prepareStrokeBrush(PaperIF *paper);
    // The brush's density as an opacity byte.
    std::uint8_t densityByte();

    // The main frame's brush command ranges; false for ids outside them.
    bool runCommand(std::int32_t id);

    void setListener(BrushEndsListener *listener) { listener_ = listener; }
    void setBrushSet(BrushSetLink *set) { set_ = set; }
    BrushSetLink *brushSet() const { return set_; }

    bool isPenEnd() const { return isPenEnd_; }
    PenMethodObj &current() { return isPenEnd_ ? penEnd_ : eraserEnd_; }
    const PenMethodObj &current() const { return isPenEnd_ ? penEnd_ : eraserEnd_; }
    const PenMethodObj &remembered(std::int32_t mode) const { return memory_[mode]; }
    std::int32_t currentMode() const { return currentMode_; }
    const ModeToggle &modeToggle() const { return modeToggle_; }
    const BlendToggle &blendToggle() const { return blendToggle_; }
    const PenMethodObj &eraserBrush() const { return eraserEnd_; }
    // While the pen end is active, the held eraser brush takes brush (the set entry both ends
    // share, before the pen end's edit is stored into it). False, nothing changed, while the
    // eraser end is active: its brush is the one being edited.
    bool holdEraserBrush(const PenMethodObj &brush);

    // The four lists of commands runCommand takes, one after another.
    static constexpr std::int32_t kSelectModeFirst = cmd::kPenMethod;
    static constexpr std::int32_t kToggleModeFirst = cmd::kPenMethodToggle;
    static constexpr std::int32_t kSetBlendFirst = cmd::kBlendShortcut;
    static constexpr std::int32_t kToggleBlendFirst = cmd::kBlendShortcutToggle;
    static constexpr std::int32_t kRangeSize = cmd::kPenMethodCount;

private:
    void syncTip();
    // The set's brush of the active end when it is valid, else null.
    const PenMethodObj *validSetBrush(std::int32_t &setIndex) const;
    void refreshAfterMode(bool quiet, bool keep);

    std::array<PenMethodObj, kPenMethodModeCount> memory_;
    PenMethodObj penEnd_;
    PenMethodObj eraserEnd_;
    bool isPenEnd_ = true;
    std::int32_t currentMode_ = -1;
    ModeToggle modeToggle_;
    BlendToggle blendToggle_;
    BrushEndsListener *listener_ = nullptr;
    BrushSetLink *set_ = nullptr;
};

// Copies a brush with its pen tip when the source is valid; false (target unchanged) else.
bool copyBrush(PenMethodObj &target, const PenMethodObj &source);

} // namespace morvane
