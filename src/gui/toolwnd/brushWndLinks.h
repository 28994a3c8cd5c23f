#pragma once

#include <cstdint>

namespace morvane {

class PenMethodObj;
class PenShapeObj;
class ToneMaterial;

// The brush being edited, as the pen-tip, pressure, jitter and pen-tone windows reach it
// through the brush window.
class BrushEditLink {
public:
    virtual ~BrushEditLink() = default;
    // The current brush of the active pen end with the pen-tip window's tip copied in; null
    // without one.
    virtual PenMethodObj *editedBrush() = 0;
    // After a field of the edited brush changed: the brush is marked valid and the edit is
    // reported to the brush set.
    virtual void reportEdit() = 0;
};

// A window that shows the current brush and hears of every change of it.
class BrushViewer {
public:
    virtual ~BrushViewer() = default;
    // modeRows: the brush's mode (and with it the rows a window offers) may have changed.
    virtual void brushChanged(const PenMethodObj &brush, bool modeRows) = 0;
};

// The pen-tip window, as the brush, pressure and pen-tone windows reach it.
class PenTipLink {
public:
    virtual ~PenTipLink() = default;
    virtual const PenShapeObj &editedTip() const = 0;
    // Takes a tip from outside (the current brush's) and shows it.
    virtual bool setShape(const PenShapeObj &tip) = 0;
    // 1 normal display, 0 the minimum-pressure-radius display.
    virtual std::int32_t previewMode() const = 0;
    virtual void redrawPreview() = 0;
    // Re-reads the pen tone and redraws the preview.
    virtual bool refreshPreview() = 0;
    virtual bool setToneCombine(std::int32_t scope) = 0;
};

// The frame's matiere tone as the pen-tip and pen-tone windows change it: its scope of
// combination with the pen tip (1 outline, 2 whole; 0 none) and whether it is on.
class PenToneControl {
public:
    virtual ~PenToneControl() = default;
    virtual std::int32_t combineMode() const = 0;
    virtual void setCombineMode(std::int32_t mode) = 0;
    virtual bool toneOn() const = 0;
    virtual void setToneOn(bool on) = 0;
    // The material the pen tone is drawn from: it holds the frame's selected matiere tone
    // (taken again at each call) and is enabled while that tone is on. Null without one.
    virtual ToneMaterial *toneSource() { return nullptr; }
    // When the current brush keeps a tone of its own, it takes the selected tone (the pen-tone
    // window stores it).
    virtual void keepBrushTone() {}
};

} // namespace morvane
