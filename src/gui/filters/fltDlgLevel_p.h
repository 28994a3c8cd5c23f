#pragma once

#include "core/filters/filterWork.h"
#include "core/filters/toneCurves.h"
#include "gui/filters/fltDlg_p.h"
#include "gui/uiframe/uiCanvasPart.h"

#include <array>
#include <memory>

class QComboBox;

namespace morvane {

class NumEdit;

// Levels per channel (RGB, R, G, B): an input range with a gamma and an output range, set by
// fields and by two sliders (three knobs: input low, gamma, input high; two: output low and
// high) over the histogram of the layer's pixels in the filter rectangle. Only the current
// channel's setting is previewed and sent; the others are remembered. Switching the channel
// with Shift held copies the values of the channel left to the new one.
class FltDlgLevel : public FltDlg, private UICanvasHandler {
    Q_OBJECT
public:
    FltDlgLevel(QWidget *parent, CZarelDoc &doc, bool singleColour);
    ~FltDlgLevel() override;

    // The four channels' settings and the current channel, set before exec, read after OK.
    std::array<LevelSetting, 4> settings;
    std::int32_t channel = 0;
    bool preview = true;

    const LevelSetting &current() const { return settings[static_cast<std::size_t>(channel)]; }
    // Histograms red, green, blue and their sum (RGB), counted when the dialog opened.
    const LevelHistogram &histogram(int i) const { return histograms_[i]; }
    NumEdit *field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
    QComboBox *channelBox() const { return channelBox_; }
    // Makes channel i current; with copy the values of the channel that was current go to it.
    void selectChannel(std::int32_t i, bool copy);

    // Gamma knob position between input low and high, and the gamma a knob position stands
    // for (single precision, as the dialog computes them).
    static std::int32_t gammaKnobPosition(const LevelSetting &s);
    static std::int32_t gammaAtKnob(const LevelSetting &s, std::int32_t position);
    // The histogram's drawing: white, with one black column per non-empty level.
    static void drawHistogram(const LevelHistogram &h, DibDC32 &image);

    bool getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) override;
    bool getValue(std::int32_t id, std::int32_t &v) override;
    bool setValue(std::int32_t id, std::int32_t v, bool render) override;
    bool renderPreview(bool force) override;

protected:
    bool prepare() override;

private:
    void paint(DibDC32 &image) override;
    void initFields();
    void onEdit(int i);
    void onReset();
    void redrawParts();
    LevelSetting &cur() { return settings[static_cast<std::size_t>(channel)]; }

    bool singleColour_;
    QComboBox *channelBox_;
    std::array<NumEdit *, 5> fields_{};
    FltPartArea *area_ = nullptr;
    std::unique_ptr<FltDlgValueLink> inputLink_, outputLink_;
    std::unique_ptr<UICanvasParams> canvasParams_;
    std::unique_ptr<UISliderParams> inputParams_, outputParams_;
    LevelHistogram histograms_[4];
    LevelSetting rendered_{-1, 0, 100, 255, 0, 255};
    LevelParams tables_;
    FilterWork work_;
};

} // namespace morvane
