/*
 * Gives the adjust dialog three rows and maps their values onto the parameter order of the HLS
 * filter.
 */
#include "gui/filters/fltDlgHLS_p.h"

#include "core/filters/colourFilters.h"

namespace morvane {

namespace {

constexpr AdjustValue kValues[] = {
    {"色相(&H)", "hue", -200, 200, 0, 0},
    {"彩度(&S)", "saturation", -100, 100, 0, 0},
    {"明度(&V)", "lightness", -100, 100, 0, 0},
};

} // namespace

FltDlgHLS::FltDlgHLS(QWidget *parent, CZarelDoc &doc)
    : FltDlgAdjust(parent, doc, "色の調整", kValues, "リセット(&R)") {
    setObjectName(QStringLiteral("fltDlgHLS"));
    // The only reset: later filter calls get the curves as the previous call left them.
    curves_.reset();
}

bool FltDlgHLS::runFilter(BlkPlanes &dst, Box &rect, const Values &v) {
    const FilterTarget &t = target();
    // Indices 1 and 2 are swapped on purpose: rows 10, 20, 30 go out as 10, 30, 20.
    return filterHLS(dst, *t.source, t.selection.get(), rect, HlsParams{v[0], v[2], v[1]}, curves_,
                     work_);
}

} // namespace morvane
