#pragma once

#include "core/base/box.h"
#include "gui/filters/filterTarget_p.h"
#include "gui/uiframe/uiSliderPart.h"

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace morvane {

class CZarelDoc;
class FltDlg;
class FltPartArea;
class NumEdit;

// How a slider part reaches a value of its filter dialog. A parameter id is the knob index in
// the high 16 bits and the part's id in the low 16 bits. During a drag the knob shows the
// value it set, also when the dialog clamps it.
class FltDlgValueLink : public UISliderHandler {
public:
    FltDlgValueLink(FltDlg &dialog, std::int32_t partId) : dialog_(dialog), partId_(partId) {}

    std::int32_t paramId() const { return (index << 16) | (partId_ & 0xFFFF); }
    bool dragging() const { return dragging_; }

    bool getRange(UISliderThumb *thumb) override;
    void dragStarted(std::int32_t) override;
    void dragEnded(const std::int32_t *value) override;
    bool getValue(std::int32_t *value) override;
    // During a drag: false when the value is the one last set, else sets it.
    bool setValue(std::int32_t value) override;
    bool stepValue(std::int32_t value) override;

private:
    FltDlg &dialog_;
    std::int32_t partId_;
    bool dragging_ = false;
    std::int32_t dragKnob_ = 0;
    std::int32_t cached_ = -1;
};

// The base of the filter dialogs: a modal dialog whose every change of a value is rendered at
// once into the document's working copy of the layer over the visible part of the filter
// rectangle, which the canvas shows in place of the layer. One filter dialog is open at a
// time; all of them open where the last one was closed. The caller reads the values and the
// filter rectangle after OK and sends the command; the dialog changes nothing itself.
class FltDlg : public QDialog {
    Q_OBJECT
public:
    // margin: how far the unfiltered source reaches beyond the layer (the filter's radius).
    FltDlg(QWidget *parent, CZarelDoc &doc, std::int32_t margin);
    ~FltDlg() override;

    // Cancelled at once while another filter dialog is open or when the target cannot be
    // made (with a warning); otherwise the modal loop with the live preview, which is removed
    // again on every way out.
    int exec() override;
    static FltDlg *active();
    static QPoint lastPosition();
    // The document's active layer changed while the dialog is open: the preview moves to it.
    bool selectLayer(std::int32_t index);

    const Box &filterRect() const { return filterRect_; }
    bool running() const { return running_; }
    std::int32_t layerIndex() const { return layer_; }
    const FilterTarget &target() const { return *target_; }

    virtual bool getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) = 0;
    virtual bool getValue(std::int32_t id, std::int32_t &value) = 0;
    virtual bool setValue(std::int32_t id, std::int32_t value, bool render) = 0;
    // Renders the current values (neutral ones with the preview off) and shows them.
    virtual bool renderPreview(bool force) = 0;

protected:
    // Sets the fields and builds the drawn parts; false leaves the dialog without them.
    virtual bool prepare() = 0;
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

    // The part of the filter rectangle to render and the planes to write; false when the
    // target does not hold the dialog's layer or nothing of it is visible.
    bool renderArea(Box &rect, BlkPlanes *&planes) const;
    // Shows what was rendered: with force the whole visible rectangle is refreshed too.
    bool showRendered(const Box &rendered, bool force);
    // Channel flags of the filter of the code on the target layer, those its command writes.
    std::uint32_t channelsFor(std::int32_t code) const;

    // The shared buttons: OK, Cancel, the reset button and the preview switch.
    QWidget *makeButtons(const char *resetText);
    // Connects a number field: every change is read back and sent to onChanged; leaving the
    // field shows its value again.
    void watchField(NumEdit *field, std::function<void()> onChanged);
    // The surface of a one-knob horizontal slider of the given width, 16 pixels high; its part
    // is built by addSliderParts.
    FltPartArea *makeSlider(FltDlgValueLink &link, std::int32_t width);
    // Builds the slider parts of the surfaces made by makeSlider (once); whether all exist.
    bool addSliderParts();
    // One row of a value: the label (its mnemonic on the field), the slider and the field,
    // which gets the object name.
    NumEdit *addValueRow(QGridLayout &grid, int row, const char *label, FltDlgValueLink &link,
                         const char *name);
    // The dialog's face: the rows at the left, the buttons at the right.
    void setFace(QGridLayout *rows, const char *resetText);
    const Box &layerArea() const { return layerArea_; }
    void redrawSliders();

    CZarelDoc &doc_;
    std::unique_ptr<FilterTarget> target_;
    QCheckBox *previewBox_ = nullptr;
    QPushButton *resetButton_ = nullptr;
    std::vector<FltPartArea *> sliders_;
    std::vector<std::unique_ptr<UISliderParams>> sliderParams_;

private:
    std::int32_t layer_;
    std::int32_t margin_;
    bool running_ = false;
    Box visible_;
    Box filterRect_;
    Box layerArea_;
};

} // namespace morvane
