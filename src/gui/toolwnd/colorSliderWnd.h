#pragma once

#include "gui/toolwnd/colorWindows.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiNumEditPart.h"
#include "gui/uiframe/uiSliderPart.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class ColorSliderWnd;

// The three sliders of a slider window; the part's row chooses the component.
class ColorSliderHandler : public UISliderHandler {
public:
    explicit ColorSliderHandler(ColorSliderWnd &wnd) : wnd_(wnd) {}
    bool getRange(UISliderThumb *thumb) override;
    void dragStarted(std::int32_t value) override;
    void dragEnded(const std::int32_t *value) override;
    bool getValue(std::int32_t *value) override;
    bool setValue(std::int32_t value) override;
    bool stepValue(std::int32_t value) override;
    void paintTrack(DibDC32 &buffer, const Box &box) override;

private:
    std::int32_t row() const;

    ColorSliderWnd &wnd_;
    bool dragging_ = false;
    std::int32_t last_ = -1;
};

// The three numeric fields.
class ColorNumberHandler : public UINumEditHandler {
public:
    explicit ColorNumberHandler(ColorSliderWnd &wnd) : wnd_(wnd) {}
    bool getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                   std::int32_t *decimals) override;
    void valueChanged(std::int32_t value) override;

private:
    ColorSliderWnd &wnd_;
};

// The common body of the RGB and HSV windows: three rows of label, slider and numeric field
// over the foreground colour of the slots, and the colour chips below.
class ColorSliderWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr int kChipsPart = 9;

    ColorSliderWnd(ColorWindows &windows, const char *name, std::int32_t baseId,
                   std::array<const char *, 3> letters, std::array<const char *, 3> hints);
    ~ColorSliderWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    // The sliders and fields show the foreground again (the field being typed into keeps its
    // text); true.
    bool refreshColor();
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // Component row (0..2): its range's top and its current value.
    virtual std::int32_t rangeMax(std::int32_t row) const = 0;
    virtual std::int32_t component(std::int32_t row) const = 0;
    // Applies a new value of a component and runs the rest of the change sequence; typed says
    // the value came from a numeric field.
    virtual void apply(std::int32_t row, std::int32_t value, bool typed) = 0;
    // The track colour of column i of w.
    virtual std::uint32_t rampColor(std::int32_t row, std::int32_t i, std::int32_t w) const = 0;
    // A value typed into the field of part id.
    void typed(std::int32_t partId, std::int32_t value);
    std::int32_t editingPart() const { return editingPart_; }
    ColorWindows &windows() { return windows_; }
    // The part table (same rectangles for both windows).
    static std::span<const UIPartDesc> partTable();

protected:
    ColorWindows &windows_;

private:
    std::int32_t baseId_;
    std::array<const char *, 3> letters_;
    std::array<const char *, 3> hints_;
    ColorSliderHandler sliders_{*this};
    ColorNumberHandler numbers_{*this};
    ColorChipsPart chips_;
    UISliderParams sliderParams_;
    UINumEditParams numberParams_;
    UICanvasParams chipsParams_;
    std::vector<UIPartDesc> descs_;
    std::int32_t editingPart_ = -1;
};

// Foreground in red, green and blue (window 9).
class RgbWnd : public ColorSliderWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 9;
    explicit RgbWnd(ColorWindows &windows);
    ~RgbWnd() override;
    std::int32_t windowIndex() const override { return kIndex; }
    std::int32_t rangeMax(std::int32_t) const override { return 255; }
    std::int32_t component(std::int32_t row) const override;
    void apply(std::int32_t row, std::int32_t value, bool typed) override;
    std::uint32_t rampColor(std::int32_t row, std::int32_t i, std::int32_t w) const override;
};

// Foreground in hue, saturation and value (window 10); the entered hue is kept for greys.
class HsvWnd : public ColorSliderWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 10;
    explicit HsvWnd(ColorWindows &windows);
    ~HsvWnd() override;
    std::int32_t windowIndex() const override { return kIndex; }
    std::int32_t rangeMax(std::int32_t row) const override { return row == 0 ? 360 : 255; }
    std::int32_t component(std::int32_t row) const override;
    void apply(std::int32_t row, std::int32_t value, bool typed) override;
    std::uint32_t rampColor(std::int32_t row, std::int32_t i, std::int32_t w) const override;
};

} // namespace morvane
