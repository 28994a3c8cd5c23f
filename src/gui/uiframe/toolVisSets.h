#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class DockBaseWnd;
class ToolWndMngr;
class UICtrlWnd;

// One thing the hide-some set shows or hides: a docking base with its panes and tabs, or one
// floating tool window.
struct VisSetEntry {
    struct Tab {
        std::int32_t window = -1; // the index among the 22, -1 for none of them
        std::int32_t pane = 0;
    };
    struct Pane {
        std::int32_t tabCount = 0;
        bool openNow = true;
        bool openTarget = true;
    };
    std::vector<Tab> tabs;
    UICtrlWnd *window = nullptr;
    QPointer<DockBaseWnd> base;
    bool isBase = false;
    bool visibleNow = false;
    bool visibleTarget = false;
    std::vector<Pane> panes;

    // Sets the targets from the per-window values (1 shows, 0 hides, -1 leaves as it is).
    void computeTarget(const std::array<std::int32_t, 22> &values);
    bool consistent() const;
};

// The hide-some set being applied: what was visible, what the set wants, and whether it is on.
class ToolVisSets {
public:
    explicit ToolVisSets(ToolWndMngr &owner) : owner_(owner) {}

    // The entries of the present bases and floating windows; their number.
    int build();
    // hide: to the targets; else back to what was. -1 when not prepared, 0 when already so;
    // else the number of entries that acted.
    int apply(bool hide);

    bool prepared = false;
    bool applied = false;
    std::array<std::int32_t, 22> values{};
    std::vector<std::unique_ptr<VisSetEntry>> entries;

private:
    ToolWndMngr &owner_;
};

} // namespace morvane
