/*
 * Keeps chosen MDI child windows above or below their siblings by holding two ordered lists and
 * restacking from them. A command enters through toggle, which edits the lists; a frame move
 * enters through onPosChanged, which reorders them. Both lead to reapply, which works through
 * applyList on the top list and then the bottom list. The active flag lets moves return early
 * while nothing is pinned.
 */
#include "gui/view/childZOrderPins.h"

#include <algorithm>

namespace morvane {

ChildZOrderPins &childZOrderPins() {
    static ChildZOrderPins pins;
    return pins;
}

bool ChildZOrderPins::contains(Which which, const QMdiSubWindow *window) const {
    const auto &l = which == Top ? topList : bottomList;
    return std::any_of(l.begin(), l.end(), [window](const auto &w) { return w == window; });
}

bool ChildZOrderPins::remove(Which which, const QMdiSubWindow *window) {
    auto &l = list(which);
    const auto it = std::find(l.begin(), l.end(), window);
    if (it == l.end())
        return false;
    l.erase(it);
    if (topList.empty() && bottomList.empty())
        active = false;
    return true;
}

bool ChildZOrderPins::removeWnd(const QMdiSubWindow *window) {
    return remove(Top, window) || remove(Bottom, window);
}

void ChildZOrderPins::toggle(Which which, QMdiSubWindow *window) {
    if (remove(which, window))
        return;
    // Keeps the window in at most one list. This removal may empty both lists and clear active, so
    // active is set again after the insertion below.
    remove(which == Top ? Bottom : Top, window);
    if (window->isMaximized())
        window->showNormal();
    list(which).emplace_back(window);
    active = true;
    reapply();
}

int ChildZOrderPins::onPosChanged(QMdiSubWindow *window) {
    if (!active)
        return -1;
    for (Which which : {Top, Bottom}) {
        auto &l = list(which);
        const auto it = std::find(l.begin(), l.end(), window);
        // Moves the window to the end of its list and keeps the others in order: with A, B, C
        // pinned, moving A gives B, C, A.
        if (it != l.end() && it + 1 != l.end())
            std::rotate(it, it + 1, l.end());
    }
    // A moved top window has only its list order updated; no restacking follows.
    if (contains(Top, window))
        return 0;
    return reapply();
}

// The most recently moved window of a list ends nearest the other windows' side: last in
// the top list is topmost, last in the bottom list is the highest of the bottom group.
int ChildZOrderPins::applyList(Which which) {
    auto &l = list(which);
    // A QPointer turns null when its window is destroyed, so dead entries must go before the loops
    // below dereference the rest.
    l.erase(std::remove_if(l.begin(), l.end(), [](const auto &w) { return w.isNull(); }), l.end());
    if (which == Top) {
        for (const auto &w : l)
            w->raise();
    } else {
        // Lowering runs backwards because the last window lowered ends up at the very bottom: for
        // A, B it lowers B and then A, leaving B above A.
        for (auto it = l.rbegin(); it != l.rend(); ++it)
            (*it)->lower();
    }
    return static_cast<int>(l.size());
}

int ChildZOrderPins::reapply() {
    if (applying)
        return -1;
    if (topList.empty() && bottomList.empty())
        return 0;
    applying = true;
    const int placed = applyList(Top) + applyList(Bottom);
    // Dropping destroyed windows in applyList can leave both lists empty, which ends pinning just
    // as remove does.
    if (topList.empty() && bottomList.empty())
        active = false;
    applying = false;
    return placed;
}

} // namespace morvane
