/*
 * Adapts the adjust dialog to gamma by putting a logarithmic scale between slider positions and
 * stored values and by letting one change write all three colours. Slider traffic passes through
 * toSlider and fromSlider, while store decides how many values a change reaches. The linked flag
 * drives that choice, and prepare forces it on for a single-colour layer before the base fills in
 * the rows.
 */
#include "gui/filters/fltDlgGamma_p.h"

#include "core/filters/colourFilters.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr AdjustValue kValues[] = {
    {"&R", "red", 10, 1000, 2, 100},
    {"&G", "green", 10, 1000, 2, 100},
    {"&B", "blue", 10, 1000, 2, 100},
};

} // namespace

// Two decades of gamma spread over 200 positions, truncated: 100 gives (2 - 1) * 0.5 * 200 = 100,
// and 50 gives 69.
std::int32_t FltDlgGamma::positionOf(std::int32_t gamma) {
    const float v = static_cast<float>(std::clamp(gamma, 10, 1000));
    const auto p = static_cast<std::int32_t>((std::log10(v) - 1.0f) * 0.5f * 200.0f);
    return std::clamp(p, 0, 200);
}

// Inverse of positionOf, but truncation makes the round trip lossy: gamma 50 sits at position 69,
// which reads back as 48.
std::int32_t FltDlgGamma::gammaAt(std::int32_t position) {
    const float p = static_cast<float>(std::clamp(position, 0, 200));
    const auto v = static_cast<std::int32_t>(std::pow(10.0f, p * 0.005f * 2.0f + 1.0f));
    return std::clamp(v, 10, 1000);
}

FltDlgGamma::FltDlgGamma(QWidget *parent, CZarelDoc &doc, bool singleColour)
    : FltDlgAdjust(parent, doc, "ガンマ補正", kValues, "リセット(&E)"), singleColour_(singleColour),
      linkBox_(new QCheckBox(QString::fromUtf8("3成分を同じにする(&S)"), this)) {
    setObjectName(QStringLiteral("fltDlgGamma"));
    linkBox_->setObjectName(QStringLiteral("linked"));
    if (auto *rows = findChild<QGridLayout *>())
        rows->addWidget(linkBox_, count(), 1);
    connect(linkBox_, &QCheckBox::clicked, this, [this](bool on) { onLinkClicked(on); });
    tables_.reset();
}

bool FltDlgGamma::prepare() {
    if (singleColour_)
        linked = true;
    linkBox_->setChecked(linked);
    FltDlgAdjust::prepare();
    if (singleColour_) {
        // One value, the alpha's: the first row stands for all three.
        auto *rows = findChild<QGridLayout *>();
        if (rows != nullptr)
            if (auto *label = qobject_cast<QLabel *>(rows->itemAtPosition(0, 0)->widget()))
                label->setText(QStringLiteral("&A"));
        // Rows 1 and 2 stay in step with the first through store, so they are only locked here,
        // not removed.
        for (int i = 1; i < 3; ++i) {
            if (rows != nullptr)
                if (QLayoutItem *item = rows->itemAtPosition(i, 0))
                    item->widget()->hide();
            field(i)->setEnabled(false);
        }
        linkBox_->setEnabled(false);
    }
    return true;
}

void FltDlgGamma::sliderRange(int, std::int32_t &min, std::int32_t &max) const {
    min = 0;
    max = 200;
}

std::int32_t FltDlgGamma::toSlider(int, std::int32_t v) const {
    return positionOf(v);
}

std::int32_t FltDlgGamma::fromSlider(int, std::int32_t position) const {
    return gammaAt(position);
}

// With linked set the row index no longer matters: a change in any row is written to all three.
void FltDlgGamma::store(int i, std::int32_t v) {
    if (!linked) {
        put(i, v);
        return;
    }
    for (int k = 0; k < 3; ++k)
        put(k, v);
}

void FltDlgGamma::onLinkClicked(bool on) {
    linked = on;
    if (!on)
        return;
    // Red's slider position, so all three land on the slider's grid.
    std::int32_t position = 0;
    // Red itself may move: at gamma 50 its position is 69, which stands for 48. Only the last call
    // asks for a render, so the filter need not run for a half-finished change.
    getValue(0, position);
    setValue(1, position, false);
    setValue(2, position, true);
}

bool FltDlgGamma::runFilter(BlkPlanes &dst, Box &rect, const Values &v) {
    tables_.reset();
    const FilterTarget &t = target();
    const GammaParams params{v[0], v[1], v[2]};
    if (t.singleColour())
        return filterGammaAlpha(dst, *t.source, t.selection.get(), rect, params, tables_, work_);
    return filterGamma(dst, *t.source, t.selection.get(), rect, params, tables_, work_);
}

} // namespace morvane
