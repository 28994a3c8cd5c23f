/*
 * Works out which rectangle of the active layer a menu transform acts on, and turns a set of moved
 * corners into an affine matrix. transformSourceRect first settles the whole-layer or whole-folder
 * rectangle, and a selection replaces it only when its bounds meet the layer. quadMatrix is plain
 * arithmetic and needs no paper.
 */
#include "gui/doc/transformSource.h"

#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"

#include <algorithm>
#include <optional>

namespace morvane {

namespace {

constexpr std::int32_t kMinSide = 8;

// An empty box yields the other one, so its position can't stretch the union.
Box unite(const Box &a, const Box &b) {
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

Box intersect(const Box &a, const Box &b) {
    const std::int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const std::int32_t r = std::min(a.x + a.w, b.x + b.w), bt = std::min(a.y + a.h, b.y + b.h);
    return r > x && bt > y ? Box{x, y, r - x, bt - y} : Box{};
}

// Grows a side to the minimum around its middle and keeps it within [lo, lo + span).
void widen(std::int32_t &at, std::int32_t &side, std::int32_t lo, std::int32_t span) {
    if (side < kMinSide) {
        at -= (kMinSide - side) / 2;
        side = kMinSide;
    }
    // The lower bound is applied last and wins. With lo 0 and span 100, a side of 2 at 98 becomes
    // 8 at 95, then moves to 92.
    at = std::max(lo, std::min(at, lo + span - side));
}

} // namespace

TransformSource transformSourceRect(PaperIF &paper, bool selectionEnabled) {
    TransformSource out;
    const std::int32_t active = paper.activeLayer();
    const Size size = paper.paperSize();
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    const bool known = paper.layerInfo(active, info);
    Box layerRect = known ? info.rect : Box{0, 0, size.w, size.h};
    if (known && info.isFolder) {
        if (info.folderChildCount <= 0) {
            out.rect = {0, 0, size.w, size.h};
        } else {
            Box all = info.rect;
            // A folder's members sit at the indices right after its own.
            for (std::int32_t i = 1; i <= info.folderChildCount; ++i) {
                if (const std::optional<Box> member = paper.layerContentRect(active + i))
                    all = unite(all, *member);
            }
            out.rect = all;
        }
        // The selection is tested against the joined rectangle, so one that touches only a member
        // still counts.
        layerRect = out.rect;
    } else {
        // An empty layer gives the smallest source.
        out.rect = paper.layerContentRect(active).value_or(Box{0, 0, 8, 8});
    }

    Box bounds;
    if (!selectionEnabled || !paper.hasSelection(&bounds))
        return out;
    Box part = intersect(bounds, layerRect);
    if (part.w <= 0 || part.h <= 0) {
        out.selectionMissed = true;
        return out;
    }
    // A layer narrower than the minimum still gets a span of 8, so the part starts at the layer's
    // left edge and runs past its right one.
    widen(part.x, part.w, layerRect.x, std::max(layerRect.w, kMinSide));
    widen(part.y, part.h, layerRect.y, std::max(layerRect.h, kMinSide));
    out.rect = part;
    out.selectedPart = true;
    return out;
}

// The third corner isn't read, since three fix a parallelogram. Both sides of the rectangle must
// be non-zero because they divide. A rectangle at x 10, 20 wide, whose top corners go to 30 and
// 70, gives a = 2.
std::array<double, 6> quadMatrix(const Box &rect, const std::array<Point, 4> &corners) {
    constexpr double kUnit = 65536.0;
    const double x0 = corners[0].x / kUnit, y0 = corners[0].y / kUnit;
    const double a = (corners[1].x / kUnit - x0) / rect.w;
    const double d = (corners[1].y / kUnit - y0) / rect.w;
    const double b = (corners[3].x / kUnit - x0) / rect.h;
    const double e = (corners[3].y / kUnit - y0) / rect.h;
    return {a, b, x0 - a * rect.x - b * rect.y, d, e, y0 - d * rect.x - e * rect.y};
}

} // namespace morvane
