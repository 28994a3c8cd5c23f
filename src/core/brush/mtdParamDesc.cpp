/*
 * Describes the settings each brush kind offers, and reads or writes the chosen option in the
 * brush's modeOptions. A lookup turns the brush parameters into a constant descriptor, whose
 * methods then translate between a choice's stored id and its position in the name list. Choosing
 * an option also brings the first three mode options into the range of that choice's rows. The
 * descriptors hold no state of their own, so every change lands in the caller's PenMethodParams.
 */
#include "core/brush/mtdParamDesc.h"

#include <iterator>

namespace morvane {

namespace {

using Rows = std::span<const MtdParamRow>;

constexpr MtdParamRow kSpread[] = {{"にじみ", 0, 30, 0, 0}};
constexpr MtdParamRow kWatercolour[] = {
    {"混合", 0, 100, 0, 0}, {"定着", 0, 100, 0, 0}, {"補充", 0, 100, 0, 0}};
constexpr MtdParamRow kStrength[] = {{"強さ", 0, 100, 0, 0}};
constexpr MtdParamRow kExposure[] = {{"露出量", 0, 100, 0, 0}};
constexpr MtdParamRow kBleed[] = {
    {"にじみ", 0, 30, 0, 0}, {"*広がり", 0, 30, 0, 0}, {"*ぼかし", 0, 30, 0, 0}};
constexpr MtdParamRow kComponents[] = {
    {"色相", 0, 1, 0, 0}, {"彩度", 0, 1, 0, 0}, {"明度", 0, 1, 0, 0}};

constexpr MtdParamRow kSharpen[] = {{"強さ", 0, 50, 0, 20}};
constexpr MtdParamRow kMedian[] = {{"広さ", 0, 50, 0, 5}};
constexpr MtdParamRow kContrast[] = {{"明度", -100, 100, 0, 0}, {"ｺﾝﾄﾗｽﾄ", -100, 100, 0, 0}};
constexpr MtdParamRow kGamma[] = {{"RGB", 10, 1000, 2, 100}};
constexpr MtdParamRow kGammaRgb[] = {
    {"R", 10, 1000, 2, 100}, {"G", 10, 1000, 2, 100}, {"B", 10, 1000, 2, 100}};
constexpr MtdParamRow kColourAdjust[] = {
    {"色相", -200, 200, 0, 0}, {"彩度", -100, 100, 0, 0}, {"明度", -100, 100, 0, 0}};
constexpr MtdParamRow kGammaHls[] = {{"彩度", 10, 1000, 2, 100}, {"明度", 10, 1000, 2, 100}};
// Runs parallel to kFilterNames: position n in one belongs to position n in the other, so entries
// must be added or moved in both. The empty entry at position 6 marks a filter without settings,
// for which isApplicable returns false.
constexpr Rows kFilterRows[] = {kSharpen,  kMedian,       kContrast, kGamma,
                                kGammaRgb, kColourAdjust, Rows{},    kGammaHls};
constexpr const char *kFilterNames[] = {"シャープ",     "中間値",   "コントラスト", "ガンマ(全体)",
                                        "ガンマ(成分)", "色の調整", "グレイ",       "ガンマ(HLS)"};

constexpr const char *kBorderNames[] = {"均一", "重ね塗り"};
constexpr const char *kClarityNames[] = {"透明度1", "透明度2",  "透明度3",  "透明度4",
                                         "透明度5", "透明度6",  "透明度7",  "透明度8",
                                         "透明度9", "透明度10", "透明度11", "透明度12"};
// These ids start at 1, so they differ from the list positions by one: id 4 sits at position 3.
constexpr std::int32_t kClarityIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

constexpr std::uint32_t kFamily = MtdParamDesc::kKindFamily;

// find indexes this table by kind, so each entry's first number has to equal its position.
constexpr MtdParamDesc kDescs[] = {
    {0, 1, "通常", MtdParamDesc::kRowsNotForAirbrush, 1, kSpread, {}, {}, 0, {}},
    {1, 1, "水彩", 0, 2, kWatercolour, {}, {}, 0, {}},
    {2, 1, "ぼかし", kFamily, 1, kStrength, {}, {}, 0, {}},
    {3, 0, "消しゴム", kFamily, 2, {}, {}, {}, 0, {}},
    {4, 1, "ひっぱり", kFamily, 1, {}, {}, {}, 0, {}},
    {5, 1, "指先", kFamily, 1, {}, {}, {}, 0, {}},
    {6, 0, "色調", kFamily, 2, kExposure, {}, {}, 0, {}},
    {7, 1, "水彩+にじみ", 0, 1, kBleed, {}, {}, 0, {}},
    {8, 1, "水彩+境界", 0, 1, kSpread, kBorderNames, {}, 0, {}},
    {9,
     1,
     "水彩2",
     MtdParamDesc::kChoiceInOption3,
     1,
     kWatercolour,
     kClarityNames,
     kClarityIds,
     4,
     {}},
    {10, 0, "フィルタ", kFamily, 1, kSharpen, kFilterNames, {}, 0, kFilterRows},
    {11, 0, "色成分置換", 0, 1, kComponents, {}, {}, 0, {}},
};

constexpr MtdParamDesc kModeError = {-1, 0, "mode error!", 0, 1, {}, {}, {}, 0, {}};

} // namespace

const MtdParamDesc *MtdParamDesc::find(const PenMethodParams &params) {
    const PenMethodMode *mode =
        brushModeRow(findPenMethodMode(params.kind, params.variant, params.penFlag));
    if (!mode)
        return nullptr;
    // A null result means that no brush mode row was found, while a row whose kind lies outside
    // the table gets the error descriptor.
    return mode->kind >= 0 && mode->kind < static_cast<std::int32_t>(std::size(kDescs))
               ? &kDescs[mode->kind]
               : &kModeError;
}

std::int32_t MtdParamDesc::positionOf(std::int32_t id) const {
    const auto count = static_cast<std::int32_t>(choiceNames.size());
    // Without an id list, ids and positions are the same number. Either way -1 stands for an
    // unknown id.
    if (choiceIds.empty())
        return id >= 0 && id < count ? id : -1;
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(choiceIds.size()); ++p)
        if (choiceIds[static_cast<std::size_t>(p)] == id)
            return p;
    return -1;
}

std::int32_t MtdParamDesc::idAt(std::int32_t position) const {
    // The position is not checked here, so callers must pass one that lies within the list.
    return choiceIds.empty() ? position : choiceIds[static_cast<std::size_t>(position)];
}

bool MtdParamDesc::choicesExclude(const PenMethodParams &p) const {
    return (flags & kChoicesNotForPen && p.penFlag) ||
           (flags & kChoicesNotForAirbrush && !p.penFlag);
}

bool MtdParamDesc::rowsExclude(const PenMethodParams &p) const {
    return (flags & kRowsNotForPen && p.penFlag) || (flags & kRowsNotForAirbrush && !p.penFlag);
}

std::int32_t MtdParamDesc::storedChoice(const PenMethodParams &p) const {
    // The choice takes up all of option 3 or just the low byte of option 6, whose high byte is
    // left out of the result.
    return flags & kChoiceInOption3 ? p.modeOptions[3] : (p.modeOptions[6] & 0xFF);
}

bool MtdParamDesc::isApplicable(const PenMethodParams *params) const {
    if (!choiceNames.empty()) {
        // Without parameters there is no stored choice to look up, so having choices at all is
        // enough.
        if (!params)
            return true;
        if (!choicesExclude(*params)) {
            // Choices without row lists of their own share the common rows; otherwise the stored
            // choice decides, and an unknown one counts as having no rows. When the choices are
            // excluded for this brush, control falls through to the common rows below.
            if (choiceRows.empty())
                return !rows.empty();
            const std::int32_t p = positionOf(storedChoice(*params));
            return p >= 0 && p < static_cast<std::int32_t>(choiceRows.size()) &&
                   !choiceRows[static_cast<std::size_t>(p)].empty();
        }
    }
    if (params && rowsExclude(*params))
        return false;
    return !rows.empty();
}

bool MtdParamDesc::selectChoice(PenMethodParams &params, std::int32_t id) const {
    if (choiceNames.empty() || choicesExclude(params))
        return false;
    // An unknown id is replaced by the default before anything is stored.
    const std::int32_t chosen = positionOf(id) >= 0 ? id : defaultChoice;
    if (flags & kChoiceInOption3)
        params.modeOptions[3] = static_cast<std::int16_t>(chosen);
    else
        params.modeOptions[6] =
            static_cast<std::int16_t>((params.modeOptions[6] & 0xFF00) | (chosen & 0xFF));
    const std::int32_t p = positionOf(chosen);
    if (p >= 0 && p < static_cast<std::int32_t>(choiceRows.size())) {
        const Rows list = choiceRows[static_cast<std::size_t>(p)];
        // Values already in range carry over from the previous choice; others are reset to the
        // row's default, not clamped to the nearest limit. Choosing filter 3 with option 0 at 5 is
        // below the minimum of 10 and gives 100, and options 1 and 2 become 0 because that filter
        // has one row.
        for (std::size_t i = 0; i < 3; ++i) {
            std::int16_t &v = params.modeOptions[i];
            if (i >= list.size())
                v = 0;
            else if (v < list[i].minimum || v > list[i].maximum)
                v = static_cast<std::int16_t>(list[i].defaultValue);
        }
    }
    return true;
}

const char *MtdParamDesc::choiceName(std::int32_t id) const {
    std::int32_t p = positionOf(id);
    // An unknown id shows the default's name; null is left for the case where the default has no
    // position either.
    if (p < 0)
        p = positionOf(defaultChoice);
    return p >= 0 ? choiceNames[static_cast<std::size_t>(p)] : nullptr;
}

// Commands are numbered first + id, not first + position, so subtracting first from a command
// gives the id to store. With first 100, the first clarity entry sits at position 0 but has
// command 101. A failed insertion returns false and leaves the earlier items in the menu.
bool MtdParamDesc::buildChoiceMenu(MenuModel &menu, std::int32_t first, std::int32_t marked) const {
    if (choiceNames.empty() || !menu.createPopup())
        return false;
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(choiceNames.size()); ++p) {
        const std::int32_t id = idAt(p);
        const char *name = choiceName(id);
        if (!menu.insertItem(p, first + id, name ? name : "(err)"))
            return false;
        if (id == marked)
            menu.setChecked(first + id, true);
    }
    return true;
}

} // namespace morvane
