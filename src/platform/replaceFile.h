#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

class File;
enum class FileCause : std::int32_t;

// Writes path by calling fn on a new file beside it, then renames that file over path. A false
// result or an exception from fn (a failed write) removes the new file and gives false, so the
// file that was there stays as it was. A symbolic link is written through, also a dangling
// one: its target is replaced or created and the link stays. A file with other hard links is
// replaced by the rename too, so a save cut off at any point leaves every name with a whole
// file: the other names keep the old content (hasOtherLinks of checkReplaceTarget tells the
// caller, who says so). An existing file keeps its permission bits; a new one gets those the
// process's umask allows. A path that names something other than a regular file, a file the
// user may not write, or a write-protected one (no write permission at all) is refused before
// fn runs. The new file is named ".<name>.~save-<pid>-XXXXXX" in the same folder, the name
// cut to fit the 255-byte limit, so no other file beside path is touched; such files left by
// a process that has ended (a save killed half-way) are removed by the next save of the same
// name. Folders of the path that are missing are made first. On failure cause (when given)
// receives why.
bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn,
                 FileCause *cause = nullptr);

// The steps of replaceFile, for a save that writes its new file by path (the backup
// generations) and so cannot hand a File to a function.

// The start of a file name that leaves room bytes free under the 255-byte limit of a name,
// cut on a character boundary.
std::string cutToNameLimit(const std::string &name, std::size_t room);

// Where a save of a path lands and what it keeps of the file there.
struct ReplaceTarget {
    // The file a write lands in: the end of the path's chain of links, or the path itself
    // when nothing is there yet.
    std::string path;
    bool exists = false;
    // The permission bits the new file gets: the old file's, or those the umask allows.
    std::uint32_t mode = 0;
    // The old file has other names (hard links) that must keep seeing it.
    bool hasOtherLinks = false;
};

// Finds the target of path and checks that it may be replaced, with the rules of replaceFile;
// a refused target gives false with FileCause::AccessDenied.
bool checkReplaceTarget(const std::string &path, ReplaceTarget &out, FileCause *cause = nullptr);

// A new, empty file beside the target named ".<name>.~save-<pid>-XXXXXX<suffix>", the name
// cut to fit the 255-byte limit, after removing such files of ended processes; missing
// folders of the target are made. Its path, empty on failure (cause says why). A writer that picks its format by the extension passes
// the target's as the suffix.
std::string makeTempBeside(const std::string &target, FileCause &cause,
                           const std::string &suffix = {});

// Puts the complete file at tempPath in the target's place with the target's mode, by a
// rename. The file at tempPath is gone afterwards, whatever the result.
bool commitReplace(const std::string &tempPath, const ReplaceTarget &target,
                   FileCause *cause = nullptr);

// The stages of a save that a kill may cut it off after: the temporary file made (empty), its
// content written and synced, its mode set, renamed over the target. A test sets a hook to
// stop the process at one of them; null (the default) calls nothing.
enum class ReplaceStage { TempMade, Written, ModeSet, Renamed };
using ReplaceStageHook = void (*)(ReplaceStage);
void setReplaceStageHook(ReplaceStageHook hook);

} // namespace morvane
