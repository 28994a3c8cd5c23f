/*
 * Holds the start-up records of the tool windows and shifts their positions from the reference
 * screen to the real one. The table and the reference size are each created on first use and
 * handed out by reference, so a change made by one caller is seen by all later ones.
 * fitDockDefaultsToScreen has to run before the positions are read for placing windows, as it
 * rewrites them in place.
 */
#include "gui/uiframe/dockWndDefault.h"

namespace morvane {

namespace {

DockWndDefault record(int index, const char *key, const char *title, int x, int y, int w, int h,
                      bool resizable, bool dockable) {
    // Every record starts as shown; the key and title come last to match the field order of the
    // aggregate.
    return {index, x, y, w, h, true, resizable, dockable, key, title};
}

std::array<DockWndDefault, kToolWndCount> makeDefaults() {
    return {{
        record(0, "toolBox", "ツールボックス", 20, 50, 53, 27, false, false),
        record(1, "prevWnd", "プレビュー", 1060, 50, 190, 190, true, true),
        record(2, "layerWnd", "レイヤ", 20, 700, 190, 250, true, true),
        record(3, "maskWnd", "選択範囲", 40, 720, 190, 230, true, true),
        record(4, "optWnd", "オプション", 300, 50, 175, 77, false, true),
        record(5, "penMtd", "ブラシ", 60, 158, 230, 110, false, true),
        record(6, "penMtdList", "ブラシ集", 60, 280, 187, 65, true, true),
        record(7, "penShp", "ペン先", 60, 50, 230, 72, false, true),
        record(8, "penShpList", "ペン先集", 60, 375, 187, 65, true, true),
        record(9, "rgbWnd", "RGBカラー", 840, 50, 180, 110, false, true),
        record(10, "hsvWnd", "HSVカラー", 860, 70, 180, 110, false, true),
        record(11, "hueWnd", "色相カラー", 900, 110, 170, 204, false, true),
        record(12, "palWnd", "カラーパレット", 880, 90, 180, 80, true, true),
        record(13, "toneListWnd", "用紙トーン集", 65, 155, 187, 192, true, true),
        record(14, "jitterWnd", "ジッター", 65, 155, 230, 71, false, true),
        record(15, "prsWnd", "筆圧", 75, 165, 230, 52, false, true),
        record(16, "radiusListWnd", "半径リスト", 75, 165, 187, 138, true, true),
        record(17, "penToneWnd", "マチエール", 248, 50, 130, 52, true, true),
        record(18, "penToneListWnd", "マチエールトーン集", 65, 155, 187, 192, true, true),
        record(19, "infoWnd", "情報", 1000, 80, 175, 77, false, true),
        record(20, "gradListWnd", "グラデーション", 920, 130, 187, 175, true, true),
        record(21, "patListWnd", "パターン", 920, 130, 187, 192, true, true),
    }};
}

} // namespace

std::array<DockWndDefault, kToolWndCount> &dockWndDefaults() {
    static std::array<DockWndDefault, kToolWndCount> table = makeDefaults();
    return table;
}

Size &referenceScreenSize() {
    static Size size{1280, 1024};
    return size;
}

bool fitRectToScreen(Box &r, Size screen, Size reference) {
    if (screen.w == reference.w && screen.h == reference.h)
        return false;
    bool moved = false;
    // The right edge decides for x but the top edge for y. Going from 1280 x 1024 to 1920 x 1080,
    // a window at x 1060 and 190 wide ends at 1249, past 640, and moves to 1700; one at y 700 is
    // past 512 and moves to 756. A smaller screen gives negative shifts. The sum is taken in 64
    // bits so that it cannot overflow.
    if (std::int64_t{r.x} + r.w - 1 >= reference.w / 2) {
        r.x += screen.w - reference.w;
        moved = true;
    }
    if (r.y >= reference.h / 2) {
        r.y += screen.h - reference.h;
        moved = true;
    }
    return moved;
}

void fitDockDefaultsToScreen(Size screen) {
    Size &reference = referenceScreenSize();
    bool moved = false;
    for (DockWndDefault &d : dockWndDefaults()) {
        Box r{d.x, d.y, d.width, d.height};
        if (fitRectToScreen(r, screen, reference)) {
            d.x = r.x;
            d.y = r.y;
            moved = true;
        }
    }
    // Changed only after the loop, since all the records must be measured against the same old
    // reference. A second call with this screen then finds equal sizes and moves nothing.
    if (moved)
        reference = screen;
}

} // namespace morvane
