#pragma once

#include <string_view>

namespace morvane {

// Creating the folders a path needs. Paths are UTF-8; '\' counts as a separator as well as
// '/', since paths read from files written on other systems may hold it.

// Creates every missing folder of the path. 1 when the whole tree exists afterwards; 0 when a
// folder could not be created or looked into; -1 when the path cannot name a folder here (an
// empty path, a Windows network or drive path, or a path through an existing file). Folders
// made before a failure stay. The process's current directory is never changed.
int createFolderTree(std::string_view path);
// createFolderTree of a path relative to a base folder, which must exist (0 otherwise). An
// absolute path ignores the base.
int createFolderTreeIn(std::string_view base, std::string_view path);

} // namespace morvane
