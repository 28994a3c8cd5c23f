#pragma once

#include <string>
#include <vector>

namespace morvane {

// The recently used set files of a material list window, kept in the settings under section
// with value names entryFormat ("pbsFile%d"), at most 32, newest first.
std::vector<std::string> readRecentSets(const char *section, const char *entryFormat);
void writeRecentSets(const char *section, const char *entryFormat,
                     const std::vector<std::string> &paths);

} // namespace morvane
