/*
 * Holds the built-in pen tips in a constant table and hands out pointers into it by index. The
 * table lives until the program ends, so callers must not free a descriptor.
 */
#include "core/brush/penShapeDesc.h"

#include <array>

namespace morvane {

namespace {

struct DefaultTip {
    const char *name;
    PenShapeDesc desc;
};

// The minimum radius is 0 and the empty braces keep the default options. For example, a radius of
// 3000, flattening 550 and angle 1100 give 30 pixels, 55 % and 110 degrees.
constexpr PenShapeDesc tip(std::int32_t type, std::int32_t flat, std::int32_t add,
                           std::int32_t radius, std::int32_t flattening, std::int32_t angle) {
    return PenShapeDesc{{type, flat, add}, {radius, flattening, angle, 0}, {}};
}

const std::array<DefaultTip, 7> &defaultTips() {
    static const std::array<DefaultTip, 7> tips{{
        {"細線", tip(3, 1000, 0, 100, 1000, 0)},
        {"ブラシ1", tip(4, 0, 0, 1500, 1000, 0)},
        {"ブラシ2", tip(3, 0, 0, 1500, 1000, 0)},
        {"ブラシ3", tip(0, 0, 0, 1500, 1000, 0)},
        {"ブラシ4", tip(5, 300, 200, 1500, 1000, 0)},
        {"楕円", tip(2, 500, 0, 3000, 550, 1100)},
        {"長楕円", tip(2, 500, 0, 3000, 100, 900)},
    }};
    return tips;
}

} // namespace

const PenShapeDesc *getDefaultPenShape(std::int32_t index, std::string *name) {
    const auto &tips = defaultTips();
    if (index < 0 || index >= static_cast<std::int32_t>(tips.size()))
        return nullptr;
    if (name)
        *name = tips[static_cast<std::size_t>(index)].name;
    return &tips[static_cast<std::size_t>(index)].desc;
}

} // namespace morvane
