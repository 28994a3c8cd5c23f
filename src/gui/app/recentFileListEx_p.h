#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace morvane {

class ProfileStore;

// A list of names kept in the settings with its count beside the entries ("countMRU"), whose
// names compare without regard to letter case and are shown whole: the saved tool layouts.
// Entries keep their places when a name is stored; empty entries are at the end.
class RecentFileListEx {
public:
    // section and entryFormat ("layout%d", numbered from 1) name the values in the store.
    RecentFileListEx(std::string section, std::string entryFormat, int size);

    // Moves name (or an entry equal to it) to the front.
    void add(const std::string &name);
    // Writes name into the first entry that is empty or equal to it, else over the last one;
    // its index.
    std::size_t store(const std::string &name);
    // Removes entry index; the later ones move up.
    void remove(std::size_t index);
    void readList(ProfileStore &from);
    void writeList(ProfileStore &to) const;

    // The entry's text; empty past the end.
    const std::string &entry(std::size_t index) const;
    // The number of entries before the first empty one.
    std::size_t count() const;
    int size() const { return static_cast<int>(entries_.size()); }

    // Puts one item per entry into menu in place of the items firstId .. firstId + size - 1:
    // "&1 name" .. "&0 name", "&" of a name doubled, numbered cyclically. With no entry the
    // item firstId stays with its own text, disabled. send runs an item's command.
    void updateMenu(QMenu &menu, int firstId, const std::function<void(int)> &send) const;

private:
    std::string section_;
    std::string entryFormat_;
    std::vector<std::string> entries_;
};

} // namespace morvane
