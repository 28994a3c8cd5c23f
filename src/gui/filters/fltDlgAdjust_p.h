#pragma once

#include "core/filters/filterWork.h"
#include "gui/filters/fltDlg_p.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace morvane {

class NumEdit;

// One value of an adjustment dialog: its label, the field's object name, the field's range
// and decimals, and the value that changes nothing.
struct AdjustValue {
    const char *label;
    const char *name;
    std::int32_t min;
    std::int32_t max;
    std::int32_t decimals;
    std::int32_t neutral;
};

// The colour adjustment dialogs of two or three values, each a field and a slider kept in
// step (slider id = the value's index). Every change renders the filter of the values over
// the visible part of the filter rectangle, unless the values are the ones last rendered;
// with the preview off the neutral values are rendered once.
class FltDlgAdjust : public FltDlg {
    Q_OBJECT
public:
    using Values = std::array<std::int32_t, 3>;

    Values values{};
    bool preview = true;
    NumEdit *field(int i) const { return fields_[static_cast<std::size_t>(i)]; }

    bool getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) override;
    bool getValue(std::int32_t id, std::int32_t &v) override;
    bool setValue(std::int32_t id, std::int32_t v, bool render) override;
    bool renderPreview(bool force) override;

protected:
    FltDlgAdjust(QWidget *parent, CZarelDoc &doc, const char *title,
                 std::span<const AdjustValue> table, const char *resetText);

    bool prepare() override;
    // Runs the filter of v over rect. The dialog decides what to skip, so the filter's tables
    // are built anew for every run.
    virtual bool runFilter(BlkPlanes &dst, Box &rect, const Values &v) = 0;
    // The slider's range and the mapping between slider positions and values (the same by
    // default).
    virtual void sliderRange(int i, std::int32_t &min, std::int32_t &max) const;
    virtual std::int32_t toSlider(int i, std::int32_t v) const;
    virtual std::int32_t fromSlider(int i, std::int32_t position) const;
    // Stores a value typed or set for value i; the gamma dialog may set all three.
    virtual void store(int i, std::int32_t v);
    // Sets value i, its field (clamped) and redraws its slider.
    void put(int i, std::int32_t v);
    void onReset();
    int count() const { return static_cast<int>(table_.size()); }
    const AdjustValue &entry(int i) const { return table_[static_cast<std::size_t>(i)]; }
    Values neutral() const;

    FilterWork work_;

private:
    void onEdit(int i);

    std::span<const AdjustValue> table_;
    std::array<NumEdit *, 3> fields_{};
    std::array<std::unique_ptr<FltDlgValueLink>, 3> links_;
    Values rendered_{};
};

} // namespace morvane
