/*
 * Takes a snapshot of the docking bases and floating tool windows, works out which of them the
 * hide-some values want on screen, and switches between the two states. build() fills entries with
 * what is visible now, computeTarget() gives an entry its target, and the caller then sets
 * prepared, without which apply() refuses to run. apply(true) goes to the targets and apply(false)
 * back to the snapshot; applied tells which of the two holds.
 */
#include "gui/uiframe/toolVisSets.h"

#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <algorithm>

namespace morvane {

// A floating entry must have exactly one tab, since computeTarget and apply read tabs[0] without a
// check. A base needs a pane and at least as many tabs as its panes count, a negative count taken
// as 0.
bool VisSetEntry::consistent() const {
    if (!isBase)
        return tabs.size() == 1;
    if (panes.empty())
        return false;
    std::size_t counted = 0;
    for (const Pane &p : panes)
        counted += static_cast<std::size_t>(std::max(0, p.tabCount));
    return tabs.size() >= counted;
}

void VisSetEntry::computeTarget(const std::array<std::int32_t, 22> &values) {
    if (!consistent())
        return;
    const auto valueOf = [&](std::int32_t index) {
        // A tab of a window none of the 22 has no value: it keeps its pane as it is.
        return index >= 0 && index < 22 ? values[static_cast<std::size_t>(index)] : -1;
    };
    if (!isBase) {
        const std::int32_t v = valueOf(tabs[0].window);
        visibleTarget = v == -1 ? visibleNow : v == 1;
        return;
    }
    for (Pane &p : panes)
        p.openTarget = false;
    bool any = false;
    for (const Tab &t : tabs) {
        if (t.pane < 0 || t.pane >= static_cast<int>(panes.size()))
            continue;
        Pane &p = panes[static_cast<std::size_t>(t.pane)];
        const std::int32_t v = valueOf(t.window);
        // One tab is enough to open a pane: values 0 and 1 in the same pane open it, while 0 and
        // -1 leave it open only if it is open now. A base with no pane to open is to be hidden.
        if (v == 1 || (v == -1 && p.openNow)) {
            p.openTarget = true;
            any = true;
        }
    }
    visibleTarget = any;
}

int ToolVisSets::build() {
    prepared = applied = false;
    entries.clear();
    DockBaseList *bases = owner_.bases();
    std::array<bool, 22> inBase{};
    // Brings each slot's docked flag up to date; apply relies on it.
    for (int i = 0; i < 22; ++i)
        owner_.refreshShown(i);
    for (int b = 0; bases && b < bases->count(); ++b) {
        DockBaseWnd *base = bases->base(b);
        auto e = std::make_unique<VisSetEntry>();
        e->isBase = true;
        e->base = base;
        e->visibleNow = e->visibleTarget = base->isVisible();
        for (const auto &pane : base->panes) {
            e->panes.push_back(
                {static_cast<std::int32_t>(pane->tabs.size()), !pane->folded, !pane->folded});
            for (const auto &tab : pane->tabs) {
                std::int32_t index = -1;
                for (int i = 0; i < 22; ++i)
                    if (owner_.window(i) && owner_.window(i) == tab->window.data()) {
                        index = i;
                        inBase[static_cast<std::size_t>(i)] = true;
                    }
                e->tabs.push_back({index, pane->index});
            }
        }
        entries.push_back(std::move(e));
    }
    for (int i = 0; i < 22; ++i) {
        UICtrlWnd *w = owner_.window(i);
        if (!w || inBase[static_cast<std::size_t>(i)] || values[static_cast<std::size_t>(i)] == -1)
            continue;
        auto e = std::make_unique<VisSetEntry>();
        e->window = w;
        e->visibleNow = e->visibleTarget = w->isVisible();
        e->tabs.push_back({i, 0});
        entries.push_back(std::move(e));
    }
    return static_cast<int>(entries.size());
}

int ToolVisSets::apply(bool hide) {
    if (!prepared)
        return -1;
    if (hide == applied)
        return 0;
    DockBaseList *bases = owner_.bases();
    int acted = 0;
    for (const auto &e : entries) {
        if (!e->consistent())
            continue;
        if (e->isBase) {
            DockBaseWnd *base = e->base;
            // The QPointer is null once the base is deleted; indexOf also drops a base that has
            // left the list.
            if (!base || !bases || bases->indexOf(base) < 0)
                continue;
            // When the base as a whole appears or disappears, its folds are left alone. Otherwise
            // each pane whose target differs is toggled, on the way there and again on the way
            // back.
            if (e->visibleTarget != e->visibleNow) {
                base->setVisible(hide ? e->visibleTarget : e->visibleNow);
            } else {
                const int n = std::min(static_cast<int>(e->panes.size()), base->paneCount());
                for (int p = 0; p < n; ++p)
                    if (e->panes[static_cast<std::size_t>(p)].openTarget !=
                        e->panes[static_cast<std::size_t>(p)].openNow)
                        base->toggleFold(p);
            }
            ++acted;
            continue;
        }
        const int index = e->tabs[0].window;
        // A window docked since build() now follows its base, so its own entry is passed over.
        if (index >= 0 && index < 22 && owner_.slot(index).docked)
            continue;
        e->window->setVisible(hide ? e->visibleTarget : e->visibleNow);
        ++acted;
    }
    applied = hide;
    return acted;
}

} // namespace morvane
