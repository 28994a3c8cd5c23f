#pragma once

#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/toolVisSets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace morvane {

class CMainFrame;
class DockBaseList;
class ExtProfile;
class SettingsStore;
class ToolWndFrame;
class ToolWndMngr;
class UICtrlWnd;

// What a tool window's creator is given: the frame services, the window that owns the tool
// windows, the window's record, the manager (to reach windows made before it), the main
// frame and the extended settings (both null in tests that make windows without them).
struct ToolWndEnv {
    ToolWndFrame *frame = nullptr;
    QWidget *parent = nullptr;
    const DockWndDefault &record;
    ToolWndMngr &mngr;
    CMainFrame *mainFrame = nullptr;
    ExtProfile *ext = nullptr;
};

// Makes the tool window of one index, created floating from env.record; null on failure.
using ToolWndCreator = std::unique_ptr<UICtrlWnd> (*)(const ToolWndEnv &env);

// One tool window: its record (shown follows its visibility), the window, whether it sits in a
// docking base and what the Tab hide found.
struct ToolWndSlot {
    DockWndDefault record{-1, 0, 0, 0, 0, false, true, false, {}, {}};
    std::unique_ptr<UICtrlWnd> window;
    bool docked = false;
    bool wasVisible = false;
};

// The main frame's 22 tool windows: made once in index order, placed from the settings and
// stored back, shown and hidden floating or docked, hidden all at once (the Tab key) or by the
// hide-some set.
class ToolWndMngr {
public:
    ToolWndMngr();
    ~ToolWndMngr();
    ToolWndMngr(const ToolWndMngr &) = delete;
    ToolWndMngr &operator=(const ToolWndMngr &) = delete;

    // Makes the 22 windows from the records with the creators (22, in index order). False
    // when one fails; the windows made before stay.
    bool createAll(ToolWndFrame *frame, QWidget *parent, DockBaseList *bases,
                   const ToolWndCreator *creators, SettingsStore *profile,
                   CMainFrame *mainFrame = nullptr, ExtProfile *ext = nullptr);
    // Every window's placement and the hide-some set; section empty: each window's own key,
    // else a saved layout's section.
    void loadStates(std::string_view section);
    void saveStates(std::string_view section);
    // Recomputes docked and shown of window n; whether the user sees it.
    bool refreshShown(int n);
    bool showWnd(int n, bool show);
    bool hideTemporarily(int n, bool hide);
    bool setDockable(int n, bool on);
    bool prepareHideSome();

    // The window of index n, or null.
    UICtrlWnd *window(int n) const;
    ToolWndSlot &slot(int n) { return slots_[static_cast<std::size_t>(n)]; }
    const ToolWndSlot &slot(int n) const { return slots_[static_cast<std::size_t>(n)]; }
    DockBaseList *bases() const { return bases_; }
    // The window that holds window n on screen: its base when docked, else itself.
    QWidget *screenWindow(int n) const;

    bool hideAllActive = false;
    std::array<std::int32_t, kToolWndCount> hideSomeSet{};
    ToolVisSets visSets;

private:
    std::array<ToolWndSlot, kToolWndCount> slots_;
    ToolWndFrame *frame_ = nullptr;
    QWidget *parent_ = nullptr;
    DockBaseList *bases_ = nullptr;
    SettingsStore *profile_ = nullptr;
};

// Parses the stored hide-some text into set: numbers separated by commas; a bad character
// ends the parse, values after the last one parsed keep what they held.
void parseHideSomeSet(std::string_view text, std::array<std::int32_t, kToolWndCount> &set);
std::string formatHideSomeSet(const std::array<std::int32_t, kToolWndCount> &set);

} // namespace morvane
