/*
 * Reads and writes the paths of recently used set files through a RecentFileList that lives for
 * one call, so nothing is held here between calls and the settings are the only store.
 */
#include "gui/materials/recentSets_p.h"

#include "gui/base/recentFileList.h"

namespace morvane {

namespace {

constexpr int kRecentCount = 32;
constexpr int kShownLength = 30;

} // namespace

std::vector<std::string> readRecentSets(const char *section, const char *entryFormat) {
    RecentFileList list(section, entryFormat, kRecentCount, kShownLength);
    list.readList(nullptr);
    return list.entries();
}

void writeRecentSets(const char *section, const char *entryFormat,
                     const std::vector<std::string> &paths) {
    RecentFileList list(section, entryFormat, kRecentCount, kShownLength);
    list.readList(nullptr);
    // Emptied from the end, so that only the given paths are written back.
    while (!list.entries().empty())
        list.remove(list.entries().size() - 1);
    // Adding puts an entry first: the oldest goes in first.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        list.add(*it);
    list.writeList();
}

} // namespace morvane
