/*
 * Declares the two-value form of the adjust dialog, which owns the curves its filter step works
 * with.
 */
#pragma once

#include "core/base/brightContrastCurves.h"
#include "gui/filters/fltDlgAdjust_p.h"

namespace morvane {

// Brightness and contrast, each -100..100 (values[0], values[1]).
class FltDlgContrast : public FltDlgAdjust {
    Q_OBJECT
public:
    FltDlgContrast(QWidget *parent, CZarelDoc &doc);

protected:
    bool runFilter(BlkPlanes &dst, Box &rect, const Values &v) override;

private:
    // Kept as a member, but runFilter marks it unset before each use.
    BrightContrastCurves curves_;
};

} // namespace morvane
