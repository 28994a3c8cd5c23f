#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

namespace morvane {

// Paper windows the user pinned above or below the other paper windows, oldest first. A
// window is in at most one list; the pins are re-applied whenever another window moves.
struct ChildZOrderPins {
    enum Which { Top, Bottom };

    bool active = false;
    std::vector<QPointer<QMdiSubWindow>> topList;
    std::vector<QPointer<QMdiSubWindow>> bottomList;
    bool applying = false;

    std::vector<QPointer<QMdiSubWindow>> &list(Which which) {
        return which == Top ? topList : bottomList;
    }
    bool contains(Which which, const QMdiSubWindow *window) const;
    // Removes the window from the list; false when it was not there.
    bool remove(Which which, const QMdiSubWindow *window);
    // From the top list when it is there, else from the bottom list.
    bool removeWnd(const QMdiSubWindow *window);
    // The keep-on-top or keep-at-bottom command: takes the window out of that list when it is
    // in it, else moves it there (restoring it when maximised) and puts the pins in force.
    void toggle(Which which, QMdiSubWindow *window);
    // A child frame moved: -1 while the pins are not in force; 0 for a window of the top
    // list; otherwise the pins are re-applied.
    int onPosChanged(QMdiSubWindow *window);
    // Places the windows of one list; closed windows are dropped. Returns how many were placed.
    int applyList(Which which);
    // -1 while already re-applying; otherwise both lists, top first.
    int reapply();
};

// The one record of the program.
ChildZOrderPins &childZOrderPins();

} // namespace morvane
