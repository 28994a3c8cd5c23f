/*
 * Answers access questions from the file system, using the process's effective user. An answer
 * needs load() first, then setUserName() with a non-empty name, since a name given before loading
 * is refused.
 */
#include "platform/accessCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

bool AccessCheck::setUserName(std::string_view name) {
    if (!loaded_)
        return false;
    userName_ = name;
    return true;
}

bool FileAccessCheck::load() {
    loaded_ = true;
    return true;
}

int FileAccessCheck::isVirtualized() {
    return loaded_ ? 0 : -1;
}

int FileAccessCheck::effectiveRights(std::string_view name, int, std::uint32_t &mask) {
    if (!loaded_ || !hasUserName())
        return -1;
    // The view need not end in a null, which stat and faccessat require, hence the copy.
    const std::string path(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    // A folder is only readable when it can be listed and entered.
    const int readMode = S_ISDIR(st.st_mode) ? (R_OK | X_OK) : R_OK;
    const int writeMode = S_ISDIR(st.st_mode) ? (W_OK | X_OK) : W_OK;
    // Cleared only once stat has succeeded, so results 0 and -1 leave the caller's mask untouched.
    // A readable file without write access gives 0x120089.
    mask = 0;
    if (::faccessat(AT_FDCWD, path.c_str(), readMode, AT_EACCESS) == 0)
        mask |= kGenericReadRights;
    if (::faccessat(AT_FDCWD, path.c_str(), writeMode, AT_EACCESS) == 0)
        mask |= kGenericWriteRights;
    return 1;
}

} // namespace morvane
