#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class ProfileStore;

// A list of recently used names kept in the settings: the recent files of the File menu and
// the favourite folders of the file dialogs. The newest entry is first; adding an entry that is
// already there moves it to the front. Every change is written to the store at once, so the
// list survives however the program ends.
class RecentFileList {
public:
    // section and entryFormat ("File%d", numbered from 1) name the values in the store;
    // displayLength is the longest menu text (0: no limit).
    RecentFileList(std::string section, std::string entryFormat, int size, int displayLength);

    // Reads the list from a store, later changes go there too; null stands for the store the
    // application has installed at the time of each read or write.
    void readList(ProfileStore *from);
    void writeList() const;

    void add(const std::string &name);
    void remove(std::size_t index);
    const std::vector<std::string> &entries() const { return entries_; }
    int size() const { return size_; }
    // The menu text of an entry: the whole name when it fits, else its start and end around
    // "...", the file name always kept.
    std::string displayText(std::size_t index) const;

private:
    ProfileStore *store() const;

    std::string section_;
    std::string entryFormat_;
    int size_;
    int displayLength_;
    std::vector<std::string> entries_;
    ProfileStore *store_ = nullptr;
};

// The application's recent files ("Recent File List", "File%d", 16) and favourite folders
// ("favFolderMRU", "folder%d", 32, menu texts of at most 30 characters), read from the
// application's store on first use.
RecentFileList &recentFiles();
RecentFileList &favouriteFolders();

} // namespace morvane
