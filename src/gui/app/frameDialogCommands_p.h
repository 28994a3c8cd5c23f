#pragma once

#include "core/app/shortcutEntry.h"
#include "gui/base/commandTarget.h"

#include <array>
#include <vector>

namespace morvane {

class AppProfile;
class CMainFrame;
class ExtProfile;
struct OptionSnapshot;

// The main frame's dialogs and what their answers change: the options sheet, the shortcut
// editor, the grid and guide defaults, help, the support page and About.
class FrameDialogCommands : public CommandTarget {
public:
    FrameDialogCommands(CMainFrame &frame, AppProfile &profile, ExtProfile &ext);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // What the options sheet stored takes effect: the pages in the order general, tools, pens,
    // files (applied flags by OptionSheet::Page), against the settings before the sheet.
    void applyOptionChanges(const OptionSnapshot &before, const std::array<bool, 6> &applied);
    // Takes the shortcut editor's bindings as the new table; false (nothing changed) for none.
    bool takeShortcuts(std::vector<ShortcutEntry> entries);

private:
    static const CommandTable<FrameDialogCommands> &commandTable();
    void onOptions(int id);
    void onShortcutEditor(int id);
    void onHelp(int id);
    void onSupportPage(int id);
    void onAppAbout(int id);
    void onGridDefaults(int id);

    CMainFrame &frame_;
    AppProfile &profile_;
    ExtProfile &ext_;
};

} // namespace morvane
