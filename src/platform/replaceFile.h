#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

class File;
enum class FileCause : std::int32_t;

// Writes path by calling fn on a new file beside it, then renames that file over path. A false
// result or an exception from fn (a failed write) removes the new file and gives false, so the
// file that was there stays as it was. A symbolic link is written through: its target is
// replaced and the link stays. A file with other hard links keeps them: the complete new
// content is copied over it in place (its old content is put back when that fails). An
// existing file keeps its permission bits; a new one gets those the process's umask allows. A
// path that names something other than a regular file, a file the user may not write, or a
// write-protected one (no write permission at all) is refused before fn runs. The new file
// gets a unique name in the same folder, ".<name>.XXXXXX" with the name cut to fit the 255-byte
// limit, so no other file beside path is touched. On failure cause (when given) receives why.
bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn,
                 FileCause *cause = nullptr);

} // namespace morvane
