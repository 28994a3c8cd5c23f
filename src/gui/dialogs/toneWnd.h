#pragma once

#include "core/materials/screenTone.h"
#include "core/materials/toneParams.h"
#include "gui/base/dibDC32.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace morvane {

class NumEdit;

// The modal tone editor "トーンエディタ": shape, resolution, lines, density, angle and border
// of a screen tone with a live preview and its name. The caller copies its parameters into
// params, runs exec and on OK copies params back; Cancel leaves the caller's copy alone.
class ToneWnd : public QDialog {
    Q_OBJECT
public:
    // The numeric parts: their index in the part table.
    enum Part : int { kDpi = 4, kLines = 6, kDensity = 9, kAngle = 12, kBorder = 15 };

    explicit ToneWnd(QWidget *parent);
    int exec() override;
    // The editor's defaults: 円(網), 300 dpi, 30 lines, 10 %, 0 degrees, border 5, auto name.
    static ToneParams defaultParams();

    // Sets a field from a part's value (slider or number), updates its partner, the
    // line-spacing label, the preview and, with the auto name on, the name.
    void setParam(int part, int value);
    // Takes a shape 0..9; other values are ignored.
    void setShape(int shape);

    ToneParams params;

    // The line-spacing text "線間隔：%4.1f" of dpi / lines.
    QString spacingText() const;
    const DibDC32 &preview() const { return preview_; }

private:
    void loadControls();
    // A number field's typed text: its value, clamped to the field's range, goes to part;
    // the text stays as typed until the field is left.
    void takeTyped(NumEdit *field, int part);
    void redrawPreview(bool waitCursor);
    void refreshName();

    TonePattern pattern_;
    DibDC32 preview_;
    QLabel *previewLabel_;
    QLabel *spacing_;
    QComboBox *shape_;
    NumEdit *dpi_;
    // lines, density, angle, border: the slider and the number of each.
    std::array<QSlider *, 4> sliders_{};
    std::array<NumEdit *, 4> numbers_{};
    QCheckBox *autoName_;
    QLineEdit *name_;
    bool loading_ = false;
    // The field being typed into keeps its text while the others follow.
    NumEdit *typing_ = nullptr;
};

} // namespace morvane
