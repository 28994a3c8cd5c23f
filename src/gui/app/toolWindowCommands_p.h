#pragma once

#include "gui/base/commandTarget.h"

#include <string>
#include <vector>

class QMenu;

namespace morvane {

class AppProfile;
class CMainFrame;

// The main frame's tool windows as the Window menu drives them: each window shown or hidden
// by its command, all of them hidden at once (also by Tab), the hide-some set, a list window's
// pop-up mode, and the saved tool layouts with the frame's placement in them.
class ToolWindowCommands : public CommandTarget {
public:
    ToolWindowCommands(CMainFrame &frame, AppProfile &profile);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // Hides every tool window or brings back those it hid (the Tab key).
    void toggleHideAll();
    // Asks to end the pop-up mode of list window n and shows it docked again; false when the
    // user kept it or n is no window.
    bool releasePopupMode(int n);
    // The window index of a show command, -1 for other ids.
    static int toolWindowOfCommand(int id);

    // The frame's normal rectangle, maximised state and the virtual screen under section.
    bool writeFramePlacement(const std::string &section);
    // 1 applied; 0 saved on another screen arrangement (or no store), nothing applied; -1
    // values missing.
    int readFramePlacement(const std::string &section);
    // The frame, the docking bases and the tool windows under "layout\name".
    bool saveToolLayout(const std::string &name);
    // Brings them back; true also when the layout was saved for another screen and is
    // skipped.
    bool loadToolLayout(const std::string &name);
    // The load and delete sub-menus list the saved layouts as they open.
    void connectToolLayoutMenus(const std::vector<QMenu *> &menus);

private:
    static const CommandTable<ToolWindowCommands> &commandTable();
    void onShowToolWindow(int id);
    void showToolWindowRule(int id, CommandState &state);
    void onHideAll(int id);
    void hideAllRule(int id, CommandState &state);
    void onHideSome(int id);
    void hideSomeRule(int id, CommandState &state);
    void onHideSomeSettings(int id);
    void hideSomeSettingsRule(int id, CommandState &state);
    void onSaveToolLayout(int id);
    void onLoadToolLayout(int id);
    void onDeleteToolLayout(int id);
    void onResetToolLayouts(int id);
    void toolLayoutRule(int id, CommandState &state);
    void toolLayoutListRule(int id, CommandState &state);

    CMainFrame &frame_;
    AppProfile &profile_;
};

} // namespace morvane
