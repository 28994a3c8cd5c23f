/*
 * Holds the fixed facts about the tools and answers questions on them by mode and sub-mode. The
 * rows of each mode feed the run-time table that ModeTable builds, while a second table turns tool
 * ids into the same pairs. The remaining functions are lookups without state that choose an
 * options page, recognise box-like tools, map the middle button's choice and tell which modes edit
 * the paper. Position carries meaning throughout: rows are found by sub-mode, lists by mode and
 * ids by their place.
 */
#include "gui/modes/toolModeTable.h"

namespace morvane {

namespace {

constexpr std::int32_t kArrow = kSystemArrow;
constexpr std::int32_t kIBeam = kSystemIBeam;

// Columns are mode, sub-mode, name, system cursor, cursor number, tool box picture and key letter.
// A system cursor counts only when the cursor number is 0. In these arrays row n must be sub-mode
// n, because ModeTable::entry indexes by position; a row put in the middle would shift the tools
// after it.
constexpr ToolModeRow kMode0[] = {{0, 0, "NOP", kArrow, 0, 15, 0}};
constexpr ToolModeRow kMode1[] = {{1, 0, "ブラシ", 0, 2, 23, 'B'}};
constexpr ToolModeRow kMode2[] = {
    {2, 0, "拡大", 0, 131, 20, 'Z'},
    {2, 1, "縮小", 0, 132, 21, 'Z'},
};
constexpr ToolModeRow kMode3[] = {
    {3, 0, "スポイト", 0, 152, 22, 'I'},
    {3, 1, "スポイト", 0, 152, 22, 'I'},
};
// The pen-size row has no key letter and uses the system arrow, while the others carry cursor
// numbers.
constexpr ToolModeRow kMode4[] = {
    {4, 0, "移動", 0, 133, 16, 0},
    {4, 1, "回転", 0, 206, 17, 'C'},
    {4, 2, "ペンサイズ", kArrow, 0, 15, 0},
    {4, 3, "ガイド", 0, 134, 27, 'V'},
};
constexpr ToolModeRow kMode5[] = {
    {5, 0, "バケツ", 0, 167, 33, 'K'},
    {5, 1, "自動選択", 0, 138, 25, 'W'},
};
// Rows 5 to 10 have no key letter; toggleGroup treats them as passing forms of rows 1 to 4. Their
// numbers are repeated there as plain cases, so renumbering here means changing that switch too.
constexpr ToolModeRow kMode6[] = {
    {6, 0, "グラデーション", 0, 134, 24, 'J'}, {6, 1, "トリミング", 0, 134, 26, 'U'},
    {6, 2, "単純レイヤ移動", 0, 246, 18, 'V'}, {6, 3, "選択範囲移動", 0, 137, 15, 'V'},
    {6, 4, "選択レイヤ移動", 0, 246, 18, 'V'}, {6, 5, "キーレイヤ移動", 0, 246, 18, 0},
    {6, 6, "キー選択範囲移動", 0, 137, 15, 0}, {6, 7, "キーレイヤ+選択範囲移動", 0, 246, 19, 0},
    {6, 8, "Layer Split", 0, 246, 18, 0},      {6, 9, "Key Layer Split", 0, 246, 18, 0},
    {6, 10, "Rect Tracker", kArrow, 0, 26, 0}, {6, 11, "選択レイヤ変型", kArrow, 0, 19, 0},
};
// Tools may share a letter: O covers the three closed shapes and N the two line tools.
constexpr ToolModeRow kMode7[] = {
    {7, 0, "矩形描画", 0, 134, 30, 'O'},   {7, 1, "多角形描画", 0, 134, 32, 'O'},
    {7, 2, "円形描画", 0, 134, 31, 'O'},   {7, 3, "直線描画", 0, 134, 28, 'N'},
    {7, 4, "折れ線描画", 0, 134, 29, 'N'},
};
// Erasing repeats the order of filling four places later: box, polygon, ellipse, free.
// toolOptionsPage tests each half as a range, so the two halves must stay unbroken.
constexpr ToolModeRow kMode8[] = {
    {8, 0, "矩形塗りつぶし", 0, 134, 34, 'P'}, {8, 1, "多角形塗りつぶし", 0, 134, 36, 'P'},
    {8, 2, "円形塗りつぶし", 0, 134, 35, 'P'}, {8, 3, "自由塗りつぶし", 0, 134, 37, 'P'},
    {8, 4, "矩形消去", 0, 134, 38, 'Q'},       {8, 5, "多角形消去", 0, 134, 40, 'Q'},
    {8, 6, "円形消去", 0, 134, 39, 'Q'},       {8, 7, "自由消去", 0, 134, 41, 'Q'},
};
constexpr ToolModeRow kMode9[] = {
    {9, 0, "矩形選択", 0, 134, 42, 'M'},
    {9, 1, "多角形選択", 0, 134, 44, 'L'},
    {9, 2, "円形選択", 0, 134, 43, 'M'},
    {9, 3, "自由選択", 0, 134, 45, 'L'},
};
constexpr ToolModeRow kMode10[] = {
    {10, 0, "文字入力", kIBeam, 0, 46, 'T'},
    {10, 1, "文字選択", kIBeam, 0, 47, 'T'},
};

// The row count comes from the array's type, so adding a row to a mode needs no count to be
// updated.
template <std::size_t N> constexpr ToolModeIndex indexOf(const ToolModeRow (&rows)[N]) {
    return {N, rows};
}

// toolPairOfId does not look at these flags: id 12 is hidden and still gives (6, 2).
constexpr std::uint32_t kTool = 0x101;
constexpr std::uint32_t kHidden = 0x100;

} // namespace

// List n belongs to mode n. The table is static, so the returned reference and the row pointers
// stay valid for the program's life.
const std::array<ToolModeIndex, kModeCount> &toolModeTable() {
    static constexpr std::array<ToolModeIndex, kModeCount> table = {
        indexOf(kMode0), indexOf(kMode1), indexOf(kMode2),  indexOf(kMode3),
        indexOf(kMode4), indexOf(kMode5), indexOf(kMode6),  indexOf(kMode7),
        indexOf(kMode8), indexOf(kMode9), indexOf(kMode10),
    };
    return table;
}

// An entry's place must equal its id, since toolPairOfId indexes directly. Ids do not follow
// sub-mode order: 24, 25 and 26 give (7, 0), (7, 2) and (7, 1). Some tools, such as (3, 0) and (6,
// 3), have no id and cannot be reached by one.
const std::array<ToolIdEntry, kToolIdCount> &toolIdTable() {
    static constexpr std::array<ToolIdEntry, kToolIdCount> table = {{
        {0, kHidden, 0, 0},  {1, kTool, 1, 0},  {2, 0, 0, 0},       {3, 0, 0, 0},
        {4, kTool, 3, 1},    {5, 0, 0, 0},      {6, kTool, 4, 3},   {7, kHidden, 4, 2},
        {8, kTool, 2, 0},    {9, kTool, 2, 1},  {10, kTool, 4, 0},  {11, kTool, 4, 1},
        {12, kHidden, 6, 2}, {13, kTool, 6, 4}, {14, 0, 0, 0},      {15, kTool, 6, 11},
        {16, kTool, 5, 0},   {17, kTool, 6, 0}, {18, 0, 0, 0},      {19, 0, 0, 0},
        {20, kTool, 6, 1},   {21, 0, 0, 0},     {22, kTool, 7, 3},  {23, kTool, 7, 4},
        {24, kTool, 7, 0},   {25, kTool, 7, 2}, {26, kTool, 7, 1},  {27, 0, 0, 0},
        {28, kTool, 8, 0},   {29, kTool, 8, 2}, {30, kTool, 8, 1},  {31, kTool, 8, 3},
        {32, kTool, 9, 0},   {33, kTool, 9, 2}, {34, kTool, 9, 1},  {35, kTool, 9, 3},
        {36, kTool, 5, 1},   {37, 0, 0, 0},     {38, kTool, 10, 0}, {39, kTool, 10, 1},
        {40, kTool, 8, 4},   {41, kTool, 8, 6}, {42, kTool, 8, 5},  {43, kTool, 8, 7},
    }};
    return table;
}

// Id 4 gives (3, 1). Ids with an empty entry, such as 5, and ids out of range, such as 50, both
// give (0, 0), so the result alone does not tell a missing tool from id 0.
ToolPair toolPairOfId(std::int32_t id) {
    const ToolIdEntry &e = toolIdTable()[id >= 0 && id < kToolIdCount ? id : 0];
    return {e.mode, e.sub};
}

// Brush, shapes and selection have one page whatever the sub-mode; bucket, layer, fill and text
// tools are split by it. Unknown sub-modes in the split modes, and modes without a case, get no
// page.
std::int32_t toolOptionsPage(ToolPair tool) {
    const std::int32_t s = tool.sub;
    switch (tool.mode) {
    case Mode::kBrush:
        return ToolOptPage::kBrush;
    case Mode::kBucket:
        return s == BucketSub::kFill         ? ToolOptPage::kBucket
               : s == BucketSub::kAutoSelect ? ToolOptPage::kAutoSelect
                                             : ToolOptPage::kNone;
    case Mode::kLayerTools:
        switch (s) {
        case LayerSub::kGradient:
            return ToolOptPage::kGradient;
        case LayerSub::kTrim:
            return ToolOptPage::kTrim;
        case LayerSub::kMoveLayer:
        case LayerSub::kMoveSelectedLayer:
        case LayerSub::kKeyMoveLayer:
        case LayerSub::kKeyMoveLayerAndSelection:
        case LayerSub::kSplit:
        case LayerSub::kKeySplit:
            return ToolOptPage::kLayerMove;
        case LayerSub::kRectTracker:
            return ToolOptPage::kRectTracker;
        case LayerSub::kTransform:
            return ToolOptPage::kTransform;
        // The moves of the selection alone have no case above and so end here without a page.
        default:
            return ToolOptPage::kNone;
        }
    case Mode::kShapes:
        return ToolOptPage::kShapes;
    case Mode::kFillErase:
        return s >= FillEraseSub::kFillBox && s <= FillEraseSub::kFillFree     ? ToolOptPage::kFill
               : s >= FillEraseSub::kEraseBox && s <= FillEraseSub::kEraseFree ? ToolOptPage::kErase
                                                                               : ToolOptPage::kNone;
    case Mode::kSelection:
        return ToolOptPage::kSelection;
    case Mode::kText:
        return s == TextSub::kInput    ? ToolOptPage::kTextInput
               : s == TextSub::kSelect ? ToolOptPage::kTextSelect
                                       : ToolOptPage::kNone;
    default:
        return ToolOptPage::kNone;
    }
}

// Kind is 0 for rectangles and 1 for ellipses: (8, 6), the ellipse eraser, gives 1. When the tool
// is not in the list, kind keeps the caller's value.
bool isBoxToolPair(ToolPair tool, std::int32_t *kind) {
    static constexpr struct {
        ToolPair tool;
        std::int32_t kind;
    } kBoxTools[] = {{{7, 0}, 0}, {{7, 2}, 1}, {{8, 0}, 0}, {{8, 2}, 1},
                     {{8, 4}, 0}, {{8, 6}, 1}, {{9, 0}, 0}, {{9, 2}, 1}};
    for (const auto &b : kBoxTools)
        if (b.tool == tool) {
            if (kind != nullptr)
                *kind = b.kind;
            return true;
        }
    return false;
}

// Index 5 gives (5, 1), automatic selection. On false the caller's tool is left untouched, so the
// result must be checked before using it.
bool middleButtonTool(std::int32_t index, ToolPair &tool) {
    static constexpr ToolPair kTools[kMiddleButtonToolCount] = {
        {4, 0}, {4, 1}, {2, 0}, {4, 2}, {3, 0}, {5, 1}, {9, 3}, {9, 0}, {5, 0}, {8, 0}, {6, 0},
    };
    // A stored choice outside the table (the options offer one more) gives no tool.
    if (index < 0 || index >= kMiddleButtonToolCount)
        return false;
    tool = kTools[index];
    return true;
}

// Decided for a whole mode, not for a sub-mode: 1 and 5 to 10 count as editing, so the selection
// tools of mode 9 do too. Modes out of range answer false.
bool modeEditsPaper(std::int32_t mode) {
    static constexpr bool kEdits[kModeCount] = {false, true, false, false, false, true,
                                                true,  true, true,  true,  true};
    return mode >= 0 && mode < kModeCount && kEdits[mode];
}

} // namespace morvane
