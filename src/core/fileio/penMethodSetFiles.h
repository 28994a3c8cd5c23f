#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class PenMethodSet;

// What the brush-set files need of the desktop: the settings they read and write, the file
// dialogs, the status bar and the brush-set window that shows the set.
class PenMethodSetHost {
public:
    virtual ~PenMethodSetHost() = default;

    // The start-up set's path ("methodFile"; empty: the default set).
    virtual std::string startupSetPath() const = 0;
    virtual void setStartupSetPath(const std::string &path) = 0;
    // Whether to ask before overwriting the current set file ("checkOvwtPack").
    virtual bool askBeforeOverwrite() const = 0;
    // The default set in the user's material folder, copied there from the program's default
    // files when it is missing there; empty when there is none.
    virtual std::string defaultSetPath() = 0;
    // The file dialogs, starting in the set folder ("methodPath") and storing the chosen
    // folder back. The chosen path, empty when cancelled.
    virtual std::string chooseFileToOpen(const char *title, const std::string &filter) = 0;
    virtual std::string chooseFileToSave(const char *title, const std::string &filter,
                                         const std::string &initialName) = 0;
    virtual std::string chooseIconFile(const char *title, const std::string &filter) = 0;
    // The text in the status bar's message pane (its hint forgotten first).
    virtual void showStatus(const std::string &text) = 0;
    virtual void beep() = 0;
    // The side of the brush icons the window shows.
    virtual std::int32_t iconSide() const = 0;
    // A set file was read into the set: the window, the brush window and the tool follow.
    virtual void setReloaded() {}
    // The set's icons changed.
    virtual void iconsChanged() {}
};

// The files of the brush-set window: the start-up set, opening a set file in place of the set
// or adding its brushes, saving under a new name or over the current file, the start-up set
// choice, the recently used set files, the question before unsaved changes are lost, and the
// icons the user gives to brushes. Messages go through the thread's message sink.
class PenMethodSetFiles {
public:
    static constexpr std::int32_t kRecentCount = 32;
    static constexpr const char *kExtension = ".pbs";

    PenMethodSetFiles(PenMethodSet &set, PenMethodSetHost &host) : set_(set), host_(host) {}

    // Appends the start-up set's brushes: how many were read, 0 when there is no file, -1
    // when it could not be read.
    std::int32_t loadStartupSet();
    // The set the window starts with: the start-up set, or the 16 built-in brushes when it
    // gives none, with the default places when it has none. The start-up set's result.
    std::int32_t loadInitialSet();
    // Reads a set file in place of the set, or adds its brushes; true when it was read
    // without error. A set left empty falls back to the start-up set or the built-in brushes.
    bool loadSetFile(const std::string &path, bool add);
    // The open (add false) and add commands: the file chosen in the dialog.
    bool chooseSetFile(bool add);
    // Recent set n (add with Shift held); an entry that cannot be read leaves the list.
    bool openRecent(std::int32_t n, bool add);
    bool saveSetAs();
    // Writes the set beside the file and renames it over the file when complete, so a failed
    // write leaves the old file as it was.
    bool writeSetFile(const std::string &path);
    void overwriteSet();
    void setStartupSet();
    // False when the user cancels the closing of the application.
    bool queryClose();
    // The icon of the entry at the brush index, from a bitmap file.
    bool importIcon();
    bool clearIcon();

    bool changed = false;
    std::string currentPath;
    // Newest first.
    std::vector<std::string> recent;

private:
    // The save question: false when the user cancels.
    bool offerSave();
    void givePlaces();
    void addRecent(const std::string &path);
    static std::string filter();

    PenMethodSet &set_;
    PenMethodSetHost &host_;
};

} // namespace morvane
