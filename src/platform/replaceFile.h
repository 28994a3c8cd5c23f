#pragma once

#include <functional>
#include <string>

namespace morvane {

class File;

// Writes path by calling fn on a new file beside it, then renames that file over path. A false
// result or an exception from fn (a failed write) removes the new file and gives false, so the
// file that was there stays as it was. A symbolic link is written through: its target is
// replaced and the link stays. An existing file keeps its permission bits; a new one gets
// those the process's umask allows. A path that names something other than a regular file,
// or a file the user may not write, is refused before fn runs.
bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn);

} // namespace morvane
