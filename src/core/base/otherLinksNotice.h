#pragma once

#include <string>

namespace morvane {

// A save writes a new file beside its target and renames it over: the file's other names
// (hard links) keep the former content. Says so in the log when the file at path (through its
// links) has other names; nothing otherwise.
void noteOtherLinks(const std::string &path);

} // namespace morvane
