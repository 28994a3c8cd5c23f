/*
 * Builds B-spline tables of rising degree and looks values up in them. build starts from the
 * linear ramp and derives each further table from the one before it, so the levels must be made in
 * order. All tables of one build share the sampling shift, which also turns 16.16 offsets into
 * indices.
 */
#include "core/brush/rampTableList_p.h"

#include <cstdlib>

namespace morvane {

namespace {

bool shiftFits(std::int32_t shift) {
    return shift >= 4 && shift <= 16;
}

std::int32_t lookup(const RampTable &t, std::int64_t index) {
    // The index is scaled back to 16.16 for the support test: at shift 12, index 4096 becomes
    // 0x10000, where the linear ramp has already ended.
    if ((index << (16 - t.shift)) >= t.halfSupport || index >= t.values.count())
        return 0;
    return t.values.as<std::int32_t>()[index];
}

} // namespace

std::int32_t RampTable::at(std::int32_t y) const {
    return lookup(*this, std::llabs(std::int64_t{y}) >> (16 - shift));
}

std::int32_t RampTable::atShifted(std::int32_t y) const {
    // The right shift rounds a negative offset down: at shift 12, y = -1 gives index 1, while at()
    // gives index 0.
    return lookup(*this, std::llabs(std::int64_t{y >> (16 - shift)}));
}

RampTableList &RampTableList::global() {
    static RampTableList list;
    return list;
}

const RampTable *RampTableList::table(std::int32_t i) const {
    return i >= 0 && i < count() ? tables_[static_cast<std::size_t>(i)].get() : nullptr;
}

bool RampTableList::build() {
    if (!shiftFits(shift_))
        return false;
    // The old tables go first, so a failed build leaves only the levels made before the failure,
    // and earlier table pointers are invalid.
    tables_.clear();
    for (std::int32_t i = 0; i < kLevels; ++i)
        if (!makeLevel(i))
            return false;
    return true;
}

bool RampTableList::makeLevel(std::int32_t i) {
    // i may equal count(), which appends a table; a smaller i replaces one, without rebuilding the
    // tables derived from it.
    if (i < 0 || i > count() || !shiftFits(shift_))
        return false;
    auto table = std::make_unique<RampTable>();
    if (i == 0) {
        const std::int32_t perUnit = 1 << shift_;
        table->degree = 1;
        table->halfWidth = 1;
        table->halfSupport = 0x10000;
        table->shift = shift_;
        table->perUnit = perUnit;
        if (!table->values.allocZeroed(perUnit + 4))
            return false;
        std::int32_t *v = table->values.as<std::int32_t>();
        // Falls from 1.0 at the centre to 0 at one unit: at shift 12, entry 1024 is 0x10000 - 1024
        // * 16 = 0xC000, or 0.75.
        for (std::int32_t k = 0; k <= perUnit; ++k)
            v[k] = 0x10000 - k * (0x10000 >> shift_);
    } else if (!deriveLevel(*table, i + 1, this->table(i - 1))) {
        return false;
    }
    if (i < count())
        tables_[static_cast<std::size_t>(i)] = std::move(table);
    else
        tables_.push_back(std::move(table));
    return true;
}

bool RampTableList::deriveLevel(RampTable &table, std::int32_t a, const RampTable *prev) {
    if (!prev || a < 1 || a > 32 || prev->degree != a - 1 || !shiftFits(prev->shift))
        return false;
    const std::int32_t shift = prev->shift;
    const std::int32_t perUnit = 1 << shift;
    // The support is rounded up to whole units for the table size: degree 2 has b = 1.5 and c = 2,
    // so n is 8192 at shift 12.
    const std::int32_t b = ((a + 1) << 16) / 2;
    const std::int32_t c = (b + 0xFFFF) >> 16;
    const std::int32_t n = c * perUnit;
    if (!table.values.allocZeroed(n + 4))
        return false;
    table.degree = a;
    table.halfWidth = c;
    table.halfSupport = b;
    table.shift = shift;
    table.perUnit = perUnit;
    std::int32_t *v = table.values.as<std::int32_t>();
    const std::int32_t step = 0x10000 >> shift;
    for (std::int32_t k = 0; k <= n; ++k) {
        const std::int32_t x = k * step;
        const auto right =
            static_cast<std::int32_t>((std::int64_t{b + x} * prev->atShifted(x + 0x8000)) >> 16);
        const auto left =
            static_cast<std::int32_t>((std::int64_t{b - x} * prev->atShifted(x - 0x8000)) >> 16);
        // At the centre of degree 2, both sides are 1.5 * 0.5 = 0.75, and their sum divided by 2
        // gives 0.75.
        v[k] = (right + left) / a;
    }
    return true;
}

} // namespace morvane
