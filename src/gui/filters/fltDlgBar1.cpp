/*
 * Serves four filters that take a single number: sharpen, blur, median and mosaic. The kind
 * chooses both the row of texts and limits and the filter function. exec clamps the number and the
 * base class then calls prepare, which loads it into the field; after that setValue takes slider
 * positions and onEditUpdate typed numbers, and both lead to renderPreview. lastRendered_ names
 * the number whose result is in the working copy, so an unchanged one costs no filter run.
 */
#include "gui/filters/fltDlgBar1_p.h"

#include "core/filters/neighbourhoodFilters.h"
#include "core/paper/layers/layerFilter.h"
#include "gui/base/waitCursor.h"
#include "gui/filters/fltPartArea_p.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace morvane {

namespace {

// The rows must follow the order of Kind, which traits() uses as the index. After the two texts
// come the minimum, the maximum and the neutral value, which is 1 for the mosaic and 0 for the
// others.
constexpr FltDlgBar1::Traits kTraits[] = {
    {"シャープ", "強さ(&V)", 0, 100, 0},
    {"ぼかし", "広さ(&V)", 0, kMaxBlurRadius, 0},
    {"中間値", "広さ(&V)", 0, kMaxMedianRadius, 0},
    {"モザイク", "間隔(&V)", 1, kMaxMosaicCell, 1},
};

} // namespace

const FltDlgBar1::Traits &FltDlgBar1::traits(Kind kind) {
    return kTraits[static_cast<int>(kind)];
}

// The last rendered number starts as the neutral one, matching a fresh unfiltered copy, so opening
// with the preview off or at the neutral value runs no filter.
FltDlgBar1::FltDlgBar1(QWidget *parent, CZarelDoc &doc, Kind kind, std::int32_t margin)
    : FltDlg(parent, doc, margin), kind_(kind), traits_(traits(kind)), link_(*this, 0),
      lastRendered_(traits_.neutral) {
    setObjectName(QStringLiteral("fltDlgBar1"));
    setWindowTitle(QString::fromUtf8(traits_.title));
    auto *rows = new QGridLayout;
    field_ = addValueRow(*rows, 0, traits_.label, link_, "value");
    setFace(rows, "リセット(&R)");
    watchField(field_, [this] { onEditUpdate(); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { onReset(); });
    connect(previewBox_, &QCheckBox::clicked, this, [this](bool on) {
        preview = on;
        renderPreview(false);
    });
}

FltDlgBar1::~FltDlgBar1() = default;

int FltDlgBar1::exec() {
    // The clamped number is also kept as the one the reset button returns to.
    openedWith_ = value = std::clamp(value, traits_.min, traits_.max);
    previewBox_->setChecked(preview);
    return FltDlg::exec();
}

bool FltDlgBar1::prepare() {
    field_->step = 1;
    field_->format.set(value, traits_.min, traits_.max, 0);
    field_->showValue();
    return addSliderParts();
}

bool FltDlgBar1::getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) {
    if (id != 0)
        return false;
    min = traits_.min;
    max = traits_.max;
    return true;
}

bool FltDlgBar1::getValue(std::int32_t id, std::int32_t &v) {
    if (id != 0)
        return false;
    v = value;
    return true;
}

bool FltDlgBar1::setValue(std::int32_t id, std::int32_t v, bool render) {
    if (id != 0)
        return false;
    // Stored before the field is set, so that an edit signal raised by the field would find both
    // numbers equal and end in onEditUpdate.
    value = v;
    field_->setValue(v, true);
    redrawSliders();
    if (render)
        renderPreview(false);
    return true;
}

void FltDlgBar1::onEditUpdate() {
    field_->readValue(true);
    if (field_->format.value == value)
        return;
    value = field_->format.value;
    redrawSliders();
    renderPreview(false);
}

void FltDlgBar1::onReset() {
    // Reset returns to the number the dialog opened with, not to the neutral one. Opened at 12 and
    // moved to 40, it goes back to 12 and renders once; pressed again, it renders nothing.
    setValue(0, openedWith_, openedWith_ != value);
}

bool FltDlgBar1::renderPreview(bool force) {
    if (!running())
        return false;
    std::int32_t v = value;
    if (!preview) {
        // With the preview off the neutral value is rendered once to clear the filter's effect,
        // and further changes stop here.
        if (lastRendered_ == traits_.neutral && !force)
            return true;
        v = traits_.neutral;
    }
    Box rect;
    if (!renderValue(v, force, rect))
        return false;
    return showRendered(rect, force);
}

// True with an empty rect means that the copy already shows v; false means that there was nowhere
// to render or the filter failed.
bool FltDlgBar1::renderValue(std::int32_t v, bool force, Box &rect) {
    rect = {};
    if (v == lastRendered_ && !force)
        return true;
    BlkPlanes *planes = nullptr;
    if (!renderArea(rect, planes))
        return false;
    WaitCursor wait;
    if (!runFilter(*planes, rect, v))
        return false;
    lastRendered_ = v;
    return true;
}

bool FltDlgBar1::runFilter(BlkPlanes &dst, Box &rect, std::int32_t v) {
    // Each run reads the unfiltered source and writes the working copy, so results do not pile up:
    // 20 followed by 30 shows the effect of 30 alone.
    const FilterTarget &t = target();
    const PlaneArrayN &src = *t.source;
    const PlaneArrayN *mask = t.selection.get();
    switch (kind_) {
    case Kind::Sharpen:
        return filterSharpen(dst, src, mask, rect, v, channelsFor(kFilterSharpenStrength), work_,
                             &layerArea());
    case Kind::Blur:
        return filterBlur(dst, src, mask, rect, v, channelsFor(kFilterBlurRadius), work_,
                          &layerArea());
    case Kind::Median:
        return filterMedian(dst, src, mask, rect, v, channelsFor(kFilterMedianCode), work_,
                            &layerArea());
    case Kind::Mosaic: {
        // The mosaic takes its channels inside the setting, straight from the layer's writable
        // ones, where the other kinds ask channelsFor.
        const MosaicSetting setting{t.writableChannels(), v, v, 0, 0};
        return filterMosaic(dst, src, mask, rect, setting, work_, &layerArea());
    }
    }
    return false;
}

} // namespace morvane
