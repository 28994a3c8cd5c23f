#pragma once

#include "core/filters/toneCurves.h"
#include "gui/filters/fltDlgAdjust_p.h"

class QCheckBox;

namespace morvane {

// Gamma of red, green and blue in hundredths, 10..1000 (0.10 to 10.00), on logarithmic
// sliders of positions 0..200 (100 is 1.00). With "same for three" every change moves all
// three; on a single-colour layer the one value is the alpha's and always moves all three.
class FltDlgGamma : public FltDlgAdjust {
    Q_OBJECT
public:
    FltDlgGamma(QWidget *parent, CZarelDoc &doc, bool singleColour);

    bool linked = true;
    QCheckBox *linkBox() const { return linkBox_; }

    // The slider scale, single precision as the dialog computes it.
    static std::int32_t positionOf(std::int32_t gamma);
    static std::int32_t gammaAt(std::int32_t position);

protected:
    bool prepare() override;
    bool runFilter(BlkPlanes &dst, Box &rect, const Values &v) override;
    void sliderRange(int i, std::int32_t &min, std::int32_t &max) const override;
    std::int32_t toSlider(int i, std::int32_t v) const override;
    std::int32_t fromSlider(int i, std::int32_t position) const override;
    void store(int i, std::int32_t v) override;

private:
    void onLinkClicked(bool on);

    bool singleColour_;
    QCheckBox *linkBox_;
    GammaTables tables_;
};

} // namespace morvane
