#pragma once

#include "core/base/menuModel.h"
#include "core/brush/penMethodParams.h"

#include <cstdint>
#include <span>

namespace morvane {

// One value of the brush window's mode-options row: its label, range, decimals shown (2 shows
// value / 100) and default.
struct MtdParamRow {
    const char *name;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t decimals;
    std::int32_t defaultValue;
};

// What the brush window shows for one brush kind: the label, the option rows and the choice
// menu ("拡張モード"), whose entries may bring rows of their own.
struct MtdParamDesc {
    static constexpr std::uint32_t kRowsNotForPen = 0x1;
    static constexpr std::uint32_t kRowsNotForAirbrush = 0x2;
    static constexpr std::uint32_t kChoicesNotForPen = 0x10;
    static constexpr std::uint32_t kChoicesNotForAirbrush = 0x20;
    static constexpr std::uint32_t kKindFamily = 0x10000; // kept; nothing reads it
    static constexpr std::uint32_t kChoiceInOption3 = 0x80000;

    std::int32_t kind;
    std::int32_t blendApplies; // the kind paints with the brush's blend mode
    const char *label;
    std::uint32_t flags;
    std::int32_t second; // kept; nothing reads it
    std::span<const MtdParamRow> rows;
    std::span<const char *const> choiceNames;
    std::span<const std::int32_t> choiceIds; // empty: the id is the position
    std::int32_t defaultChoice;
    std::span<const std::span<const MtdParamRow>> choiceRows;

    // The descriptor of the brush's kind through its mode; null when the brush has no mode.
    static const MtdParamDesc *find(const PenMethodParams &params);
    // Whether the mode-options row shows anything for the brush (any brush when null).
    bool isApplicable(const PenMethodParams *params) const;
    // Stores a choice (the default for an unknown id) and brings options 0..2 into its rows.
    bool selectChoice(PenMethodParams &params, std::int32_t id) const;
    // The choices as items first + id, marked checked.
    bool buildChoiceMenu(MenuModel &menu, std::int32_t first, std::int32_t marked) const;
    // The name of a choice id (of the default choice for an unknown id), or null.
    const char *choiceName(std::int32_t id) const;
    // The choice stored in the brush's options.
    std::int32_t storedChoice(const PenMethodParams &params) const;

private:
    std::int32_t positionOf(std::int32_t id) const;
    std::int32_t idAt(std::int32_t position) const;
    bool choicesExclude(const PenMethodParams &params) const;
    bool rowsExclude(const PenMethodParams &params) const;
};

} // namespace morvane
