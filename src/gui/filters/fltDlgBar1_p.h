#pragma once

#include "core/filters/filterWork.h"
#include "gui/filters/fltDlg_p.h"

#include <cstdint>

namespace morvane {

class NumEdit;

// The filter dialogs of one value: sharpen by a strength, blur and median by a radius and
// mosaic by a cell size. The caller sets the value and the preview switch before exec and
// reads them after OK; Reset returns to the value the dialog opened with.
class FltDlgBar1 : public FltDlg {
    Q_OBJECT
public:
    enum class Kind { Sharpen, Blur, Median, Mosaic };

    // What sets one kind apart.
    struct Traits {
        const char *title;
        const char *label;
        std::int32_t min;
        std::int32_t max;
        std::int32_t neutral;
    };
    static const Traits &traits(Kind kind);

    FltDlgBar1(QWidget *parent, CZarelDoc &doc, Kind kind, std::int32_t margin);
    ~FltDlgBar1() override;

    int exec() override;

    std::int32_t value = 0;
    bool preview = true;
    NumEdit *field() const { return field_; }

    bool getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) override;
    bool getValue(std::int32_t id, std::int32_t &v) override;
    bool setValue(std::int32_t id, std::int32_t v, bool render) override;
    bool renderPreview(bool force) override;

protected:
    bool prepare() override;

private:
    // A forced render is never skipped, whatever was rendered last.
    bool renderValue(std::int32_t v, bool force, Box &rect);
    bool runFilter(BlkPlanes &dst, Box &rect, std::int32_t v);
    void onEditUpdate();
    void onReset();

    Kind kind_;
    const Traits &traits_;
    FltDlgValueLink link_;
    NumEdit *field_ = nullptr;
    std::int32_t openedWith_ = 0;
    std::int32_t lastRendered_;
    FilterWork work_;
};

} // namespace morvane
