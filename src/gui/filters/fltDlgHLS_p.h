#pragma once

#include "core/filters/toneCurves.h"
#include "gui/filters/fltDlgAdjust_p.h"

namespace morvane {

// Hue -200..200, saturation and lightness -100..100, in the order of the fields and sliders:
// values[0] hue, values[1] saturation, values[2] lightness. The filter and the command take
// them as hue, lightness, saturation.
class FltDlgHLS : public FltDlgAdjust {
    Q_OBJECT
public:
    FltDlgHLS(QWidget *parent, CZarelDoc &doc);

protected:
    bool runFilter(BlkPlanes &dst, Box &rect, const Values &v) override;

private:
    CurvePair10 curves_;
};

} // namespace morvane
