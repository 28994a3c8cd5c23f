/*
 * Keeps two arrays indexed by mode number, one with descriptions and routines, the other with the
 * routine sets handed to the image classes. Start-up fills the entries from a constant table with
 * portable routines, then selectRoutines replaces most of these by the level's build and derives
 * the second array from them. That order matters, because filling an entry resets it to the
 * portable routines. The label and menu functions only read the entries, and mode numbers outside
 * the table resolve to the default entry.
 */
#include "core/blend/blendModeTable.h"

#include <array>
#include <utility>

#include "core/base/blendParams.h"
#include "core/base/menuModel.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixel.h"

namespace morvane {
namespace {

struct ModeDescription {
    const char *name;
    const char *shortName;
    std::uint32_t neutralColor;
    std::uint32_t singleColorNeutral;
    std::uint32_t referenceA;
    std::uint32_t backdrop16;
    std::uint32_t referenceC;
    std::uint32_t flags;
};

// The row position is the mode number and the last row is the default entry, so rows cannot be
// reordered. In the subtract row, 0x45D contains 0x400, 0x040, 0x010 and 0x001: a brush mode with
// a negated merge, unclamped 16-bit values and a neutral colour, but without 0x002 for the 16-bit
// merge forms.
constexpr ModeDescription kModes[kBlendModeCount + 1] = {
    {"標準", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x42A},
    {"乗算", nullptr, 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF, 0, 0x40F},
    {"加算", nullptr, 0, 0, 0, 0, 0, 0x41B},
    {"減算", nullptr, 0, 0, 0, 0, 0xFFFF, 0x45D},
    {"スクリーン", nullptr, 0, 0, 0, 0, 0, 0x48B},
    {"オーバーレイ", nullptr, 0x808080, 0x808080, 0x8000, 0x8000, 0, 0x48B},
    {"焼き込み", nullptr, 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0, 0, 0x189},
    {"覆い焼き", nullptr, 0, 0, 0, 0xFFFF, 0, 0x18D},
    {"焼き込みリニア", "焼込リニア", 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF, 0, 0x48F},
    {"覆い焼きリニア", "覆焼リニア", 0, 0, 0, 0, 0, 0x48B},
    {"差の絶対値", nullptr, 0, 0, 0, 0, 0, 0x8B},
    {"除外", nullptr, 0, 0, 0, 0, 0, 0x8B},
    {"比較(暗)", nullptr, 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF, 0, 0x8F},
    {"比較(明)", nullptr, 0, 0, 0, 0, 0, 0x8B},
    {"ソフトライト", nullptr, 0x808080, 0x808080, 0x8000, 0x8000, 0, 0x18D},
    {"ハードライト", nullptr, 0x808080, 0x808080, 0x8000, 0x8000, 0, 0x8B},
    {"ビビッドライト", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x188},
    {"リニアライト", nullptr, 0x808080, 0x808080, 0x8000, 0, 0, 0x89},
    {"ピンライト", nullptr, 0x808080, 0x808080, 0x8000, 0, 0, 0x89},
    {"色相", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x380},
    {"彩度", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x380},
    {"カラー", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x380},
    {"輝度", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x380},
    {"デフォルト", nullptr, 0xFFFFFF, 0, 0, 0, 0, 0x40A},
};

// Fixes the mode at compile time, so that the pointer stored in an entry needs no mode argument.
template <int Mode> void pixelRoutine(std::uint8_t *d, std::uint8_t s, std::uint8_t m) {
    *d = blendElement(Mode, *d, s, m, false);
}

template <int... M> constexpr auto pixelTable(std::integer_sequence<int, M...>) {
    return std::array<BlendPixelFn, sizeof...(M)>{pixelRoutine<M>...};
}
// Covers the separable modes only; an index must be mapped below kSeparableModeCount before it is
// used here.
constexpr auto kPixelRoutines = pixelTable(std::make_integer_sequence<int, kSeparableModeCount>{});

// Modes after which the menus put a separator.
constexpr bool separatorAfter(int mode) {
    return mode == kBlendNormal || mode == kBlendSubtract || mode == kBlendOverlay ||
           mode == kBlendLinearDodge || mode == kBlendLighten || mode == kBlendPinLight;
}

// The position is the shortcut number. The last value is a packed pen mode, not a table index:
// 0x100 has low byte 0 for normal and high byte 1 for the variant.
constexpr std::int32_t kShortcutModes[9] = {
    kBlendNormal,     kBlendMultiply,    kBlendAdd,
    kBlendSubtract,   kBlendScreen,      kBlendOverlay,
    kBlendLinearBurn, kBlendLinearDodge, kPenModeNormalSemiTransparent};

// Written without locking during start-up, so the filling must be over before another thread reads
// it.
BlendModeEntry entries[kBlendModeCount + 1];
// What the image classes call for each entry, in the same order.
BlendRoutines routines[kBlendModeCount + 1];

// The table index of a mode number: unknown numbers take the default entry.
std::int32_t indexOf(std::int32_t number) {
    return number >= 0 && number <= kBlendDefault ? number : kBlendDefault;
}

// The pointer leads into the static array and stays valid, but a later selectRoutines rewrites
// what it points to.
const BlendRoutines *routinesOf(std::int32_t number) {
    return &routines[indexOf(number)];
}

void fillEntry(int index) {
    const ModeDescription &m = kModes[index];
    BlendModeEntry &e = entries[index];
    // The reset leaves rowFnTowardSource and hueRowFn null for the modes that are not given one
    // below.
    e = BlendModeEntry{};
    e.number = index == kBlendDefault ? 0 : index;
    e.name = m.name;
    e.shortName = m.shortName;
    e.neutralColor = m.neutralColor;
    e.singleColorNeutral = m.singleColorNeutral;
    e.referenceA = m.referenceA;
    e.backdrop16 = m.backdrop16;
    e.referenceC = m.referenceC;
    e.flags = m.flags;
    // Modes from 19 on use the normal routines; their own work is the planar routine.
    const int separable = index < kSeparableModeCount ? index : kBlendNormal;
    e.pixelFn = kPixelRoutines[separable];
    e.rowFn = blendRowsScalar().modeRow[separable];
    // Tests the mapped number, not index, so modes from 19 on get normal's routine too. Index 20,
    // for example, takes the normal routines here and its own planar routine at the end.
    if (separable == kBlendNormal)
        e.rowFnTowardSource = blendRowsScalar().rowMixTowardSource;
    else if (separable == kBlendMultiply)
        e.rowFnTowardSource = blendRowsScalar().multiplyTowardSource;
    e.pixelFn16 = blendChannel16(separable);
    e.pixelFnF = blendChannelFloat(separable);
    if (index >= kBlendHue && index <= kBlendLuminosity)
        e.hueRowFn = blendRowsScalar().planar[index - kBlendHue];
}

} // namespace

void BlendModeTable::init() {
    for (int i = 0; i < kBlendModeCount; ++i)
        fillEntry(i);
}

void BlendModeTable::initDefault() {
    fillEntry(kBlendDefault);
}

void BlendModeTable::selectRoutines(int level) {
    buildSoftLightCurves();
    // Must be the same level as the slots were installed with, since the entries below mix
    // routines from this set with routines from the slots.
    const BlendRowSet &set = blendRowsForLevel(level);
    for (int i = 0; i <= kBlendModeCount; ++i) {
        BlendModeEntry &e = entries[i];
        // The second condition also covers the default entry, which has no row routine of its own
        // in the set.
        if (i == kBlendNormal || i >= kBlendHue)
            e.rowFn = BlendDispatch::rowMix;
        else
            e.rowFn = set.modeRow[i];
    }
    for (int i = kBlendHue; i <= kBlendLuminosity; ++i)
        entries[i].hueRowFn = set.planar[i - kBlendHue];
    // Slots are copied by value: installing them again does not reach the table until this
    // function runs again.
    entries[kBlendNormal].rowFnTowardSource = BlendDispatch::rowMixTowardSource;
    entries[kBlendMultiply].rowFnTowardSource = set.multiplyTowardSource;
    // The entries from 19 on keep the portable toward-source routine they were filled with.
    for (int i = 0; i <= kBlendModeCount; ++i) {
        // Comes after the entries are finished, because modeRow and planar are copied from them;
        // planar stays null outside the four hue modes.
        BlendRoutines &r = routines[i];
        r.mix = BlendDispatch::rowMix;
        r.mixScaled = set.rowMixScaled;
        r.modeRow = entries[i].rowFn;
        r.planar = entries[i].hueRowFn;
        r.multiplyConst = BlendDispatch::rowMultiplyConst;
        r.multiplyMix = BlendDispatch::rowMultiplyMix;
        r.mixTile = set.mixTile;
    }
    // Hands over the lookup function rather than the array, so the image classes get the default
    // entry for unknown numbers too.
    installBlendRoutines(routinesOf);
}

const BlendModeEntry &BlendModeTable::entry(std::int32_t number) {
    return entries[indexOf(number)];
}

const char *BlendModeTable::modeName(std::int32_t number) {
    return entry(number).name;
}

const char *BlendModeTable::modeShortName(std::int32_t number) {
    const BlendModeEntry &e = entry(number);
    return e.shortName ? e.shortName : e.name;
}

void BlendModeTable::neutralColor(std::uint32_t &out, std::int32_t number) {
    // The name is null only while the entry has not been filled; white is given then.
    out = entry(number).name ? entry(number).neutralColor : 0xFFFFFF;
}

void BlendModeTable::describeMode(std::string &out, std::int32_t number, std::int32_t suffixKind,
                                  bool shortForm) {
    const char *name = shortForm ? modeShortName(number) : modeName(number);
    // A string cannot be assigned from a null pointer, so an unfilled entry gives an empty label.
    // Normal with suffix kind 1 in the long form gives "標準(半透明)".
    out = name ? name : "";
    if (suffixKind == 1)
        out += shortForm ? "(透)" : "(半透明)";
    else if (suffixKind == 2)
        out += shortForm ? "(不透)" : "(不透明)";
}

bool BlendModeTable::buildMenu(MenuModel &menu, std::int32_t firstId) {
    if (!menu.createPopup())
        return false;
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        // A failure stops the build at once, and the items added so far stay in the menu.
        if (!menu.appendItem(firstId + mode, modeName(mode)))
            return false;
        if (separatorAfter(mode) && !menu.appendSeparator())
            return false;
    }
    return true;
}

bool BlendModeTable::buildPenMenu(MenuModel &menu, std::int32_t firstId) {
    if (!buildMenu(menu, firstId))
        return false;
    std::string semi;
    describeMode(semi, kBlendNormal, 1, false);
    // The id lies 256 above firstId, clear of the mode ids 0..22, so the removal loop below cannot
    // hit this item.
    menu.insertItem(1, firstId + kPenModeNormalSemiTransparent, semi);
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        if (!entry(mode).isPenMode())
            menu.removeItem(firstId + mode);
    // Removing the modes after linear dodge empties whole groups but leaves their separators
    // behind, so more than one may have to go.
    while (menu.removeLastSeparator()) {
    }
    return true;
}

bool BlendModeTable::checkMenuMode(MenuModel &menu, std::int32_t firstId, std::int32_t value) {
    if (menu.itemCount() < 0)
        return false;
    for (const MenuItem &item : menu.items())
        if (!item.separator)
            menu.setChecked(item.id, item.id == firstId + value);
    return true;
}

std::int32_t BlendModeTable::shortcutMode(std::int32_t offset) {
    return offset >= 0 && offset < 9 ? kShortcutModes[offset] : -1;
}

std::uint8_t *unionRowCallback(std::uint8_t *row, const void *, const std::uint8_t *values,
                               std::int32_t count) {
    // Reads the slot at each call, so a callback stored before start-up still uses the routine
    // installed later.
    BlendDispatch::rowUnion(row, values, count);
    return row;
}

std::int32_t identityValue(std::int32_t value) {
    return value;
}

} // namespace morvane
