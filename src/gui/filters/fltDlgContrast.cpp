/*
 * Gives the adjust dialog its two value rows and overrides its filter step, which passes the
 * values and the dialog's curves to the brightness and contrast filter.
 */
#include "gui/filters/fltDlgContrast_p.h"

#include "core/filters/colourFilters.h"
#include "core/paper/layers/layerFilter.h"

namespace morvane {

namespace {

constexpr AdjustValue kValues[] = {
    {"明度(&V)", "brightness", -100, 100, 0, 0},
    {"コントラスト(&C)", "contrast", -100, 100, 0, 0},
};

} // namespace

FltDlgContrast::FltDlgContrast(QWidget *parent, CZarelDoc &doc)
    : FltDlgAdjust(parent, doc, "明度・コントラスト", kValues, "リセット(&R)") {
    setObjectName(QStringLiteral("fltDlgContrast"));
    curves_.reset();
}

bool FltDlgContrast::runFilter(BlkPlanes &dst, Box &rect, const Values &v) {
    // -200 lies outside the -100..100 of both values, so the stored pair cannot match what the
    // fields hold.
    curves_.brightness = curves_.contrast = -200; // unset: built for these values
    const FilterTarget &t = target();
    return filterBrightContrast(dst, *t.source, t.selection.get(), rect, {v[0], v[1]}, curves_,
                                channelsFor(kFilterBrightContrast), work_);
}

} // namespace morvane
