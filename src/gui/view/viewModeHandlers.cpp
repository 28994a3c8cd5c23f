/*
 * Holds the input handlers of every mode in two tables: the rows as installed, and the rows handed
 * out, in which empty slots have been filled with the defaults. Installing a row rebuilds that
 * mode's entry in place, so a reference taken earlier stays valid and shows the new handlers at
 * once.
 */
#include "gui/view/viewModeHandlers.h"

#include "gui/view/zarelView.h"

#include <array>

namespace morvane {

namespace {

bool defaultHover(CZarelView &view, const ViewMouse &mouse) {
    return view.defaultHover(&mouse.point);
}

bool defaultEnd(CZarelView &view, const Point *point) {
    return view.releaseButtons(point);
}

// Which modes take double clicks: the outline tools and the layer tools.
constexpr std::array<bool, kModeCount> kDoubleClicks = {false, false, false, false, false, false,
                                                        true,  true,  true,  true,  false};

struct Tables {
    std::array<ViewModeHandlers, kModeCount> rows{};
    std::array<ViewModeHandlers, kModeCount> built{};
    // Builds every mode up front, so one without an installed row still has its defaults.
    Tables() {
        for (std::int32_t m = 0; m < kModeCount; ++m)
            rebuild(m);
    }
    void rebuild(std::int32_t m) {
        const auto i = static_cast<std::size_t>(m);
        // Starts from an empty record, so a slot the new row leaves null loses its earlier
        // handler.
        ViewModeHandlers t;
        // Taken from the fixed list; the installed row's own doubleClicks is not read.
        t.doubleClicks = kDoubleClicks[i];
        t.hover = &defaultHover;
        t.endReset = &defaultEnd;
        const ViewModeHandlers &r = rows[i];
        auto over = [](auto &slot, auto value) {
            if (value != nullptr)
                slot = value;
        };
        over(t.leftPress, r.leftPress);
        over(t.leftMove, r.leftMove);
        over(t.leftRelease, r.leftRelease);
        over(t.doubleClick, r.doubleClick);
        over(t.rightPress, r.rightPress);
        over(t.rightMove, r.rightMove);
        over(t.rightRelease, r.rightRelease);
        over(t.hover, r.hover);
        over(t.keyDown, r.keyDown);
        over(t.sysKeyDown, r.sysKeyDown);
        over(t.overlay, r.overlay);
        over(t.commit, r.commit);
        over(t.endReset, r.endReset);
        over(t.notify, r.notify);
        built[i] = t;
    }
};

Tables &tables() {
    // Created on the first call, so installing works even during static initialisation.
    static Tables t;
    return t;
}

bool validMode(std::int32_t mode) {
    return mode >= 0 && mode < kModeCount;
}

} // namespace

void installModeHandlers(std::int32_t mode, const ViewModeHandlers &row) {
    if (!validMode(mode))
        return;
    tables().rows[static_cast<std::size_t>(mode)] = row;
    tables().rebuild(mode);
}

void resetModeHandlers(std::int32_t mode) {
    installModeHandlers(mode, ViewModeHandlers{});
}

const ViewModeHandlers &modeHandlersOf(std::int32_t mode) {
    // Unlike installing, which ignores a bad mode, this falls back to mode 0 and can always return
    // a reference.
    return tables().built[static_cast<std::size_t>(validMode(mode) ? mode : 0)];
}

} // namespace morvane
