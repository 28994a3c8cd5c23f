/*
 * Keeps up to three numbers in step with their fields and sliders and renders the filter when they
 * change. A slider enters through setValue with a position, a field through onEdit with a value;
 * both go through store and then renderPreview. rendered_ holds the values whose result is in the
 * working copy, which is how repeated renders are avoided. The values and the preview switch have
 * to be set before exec, since prepare loads the controls from them.
 */
#include "gui/filters/fltDlgAdjust_p.h"

#include "gui/base/waitCursor.h"
#include "gui/filters/fltPartArea_p.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace morvane {

// The table is cut to three entries, the size of the value, field and link arrays. Only a view of
// it is kept, so the table must outlive the dialog. rendered_ starts neutral because a fresh
// working copy is unfiltered.
FltDlgAdjust::FltDlgAdjust(QWidget *parent, CZarelDoc &doc, const char *title,
                           std::span<const AdjustValue> table, const char *resetText)
    : FltDlg(parent, doc, 0), table_(table.first(std::min<std::size_t>(table.size(), 3))) {
    setWindowTitle(QString::fromUtf8(title));
    values = rendered_ = neutral();
    auto *rows = new QGridLayout;
    for (int i = 0; i < count(); ++i) {
        links_[static_cast<std::size_t>(i)] = std::make_unique<FltDlgValueLink>(*this, i);
        NumEdit *f = addValueRow(*rows, i, entry(i).label, *links_[static_cast<std::size_t>(i)],
                                 entry(i).name);
        fields_[static_cast<std::size_t>(i)] = f;
        watchField(f, [this, i] { onEdit(i); });
    }
    setFace(rows, resetText);
    connect(resetButton_, &QPushButton::clicked, this, [this] { onReset(); });
    connect(previewBox_, &QCheckBox::clicked, this, [this](bool on) {
        preview = on;
        renderPreview(false);
    });
}

FltDlgAdjust::Values FltDlgAdjust::neutral() const {
    Values v{};
    for (int i = 0; i < count(); ++i)
        v[static_cast<std::size_t>(i)] = entry(i).neutral;
    return v;
}

bool FltDlgAdjust::prepare() {
    previewBox_->setChecked(preview);
    for (int i = 0; i < count(); ++i) {
        NumEdit *f = field(i);
        f->step = 1;
        f->format.set(values[static_cast<std::size_t>(i)], entry(i).min, entry(i).max,
                      entry(i).decimals);
        // Read back so that the dialog holds exactly the number its field accepted.
        values[static_cast<std::size_t>(i)] = f->format.value;
        f->showValue();
    }
    return addSliderParts();
}

void FltDlgAdjust::sliderRange(int i, std::int32_t &min, std::int32_t &max) const {
    min = entry(i).min;
    max = entry(i).max;
}

std::int32_t FltDlgAdjust::toSlider(int, std::int32_t v) const {
    return v;
}

std::int32_t FltDlgAdjust::fromSlider(int, std::int32_t position) const {
    return position;
}

bool FltDlgAdjust::getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) {
    if (id < 0 || id >= count())
        return false;
    sliderRange(id, min, max);
    return true;
}

bool FltDlgAdjust::getValue(std::int32_t id, std::int32_t &v) {
    if (id < 0 || id >= count())
        return false;
    v = toSlider(id, values[static_cast<std::size_t>(id)]);
    return true;
}

void FltDlgAdjust::put(int i, std::int32_t v) {
    values[static_cast<std::size_t>(i)] = v;
    // A field already holding the value keeps its text, which may be being typed.
    if (field(i)->format.value != v)
        field(i)->setValue(v, true);
    // Slider i belongs to value i because the constructor adds the rows in table order.
    if (static_cast<std::size_t>(i) < sliders_.size())
        sliders_[static_cast<std::size_t>(i)]->parts.invalidatePart(0);
}

void FltDlgAdjust::store(int i, std::int32_t v) {
    put(i, v);
}

bool FltDlgAdjust::setValue(std::int32_t id, std::int32_t v, bool render) {
    if (id < 0 || id >= count())
        return false;
    // v is a slider position here, not a value; a dialog with its own scale converts it in
    // fromSlider.
    store(id, fromSlider(id, v));
    if (render)
        renderPreview(false);
    return true;
}

void FltDlgAdjust::onEdit(int i) {
    NumEdit *f = field(i);
    f->readValue(true);
    // Stops an edit that leaves the number as it was from running the filter again.
    if (f->format.value == values[static_cast<std::size_t>(i)])
        return;
    store(i, f->format.value);
    renderPreview(false);
}

void FltDlgAdjust::onReset() {
    // Every value back to neutral by its slider position; one render after the last.
    for (int i = 0; i < count(); ++i)
        setValue(i, toSlider(i, entry(i).neutral), i == count() - 1);
}

bool FltDlgAdjust::renderPreview(bool force) {
    if (!running())
        return false;
    const Values shown = preview ? values : neutral();
    // With neutral {0, 0, 0} and values {10, 0, 0}, switching the preview off renders {0, 0, 0}
    // once. Later slider moves end here, and switching it on again renders the current values.
    if (!preview && rendered_ == neutral() && !force)
        return true;
    // Stays empty when the values are already rendered and nothing is forced; showRendered then
    // returns true without touching the view.
    Box rect;
    if (shown != rendered_ || force) {
        BlkPlanes *planes = nullptr;
        if (!renderArea(rect, planes))
            return false;
        WaitCursor wait;
        if (!runFilter(*planes, rect, shown))
            return false;
        // Noted only after the filter succeeded, so a failed run is tried again at the next call.
        rendered_ = shown;
    }
    return showRendered(rect, force);
}

} // namespace morvane
