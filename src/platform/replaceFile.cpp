#include "platform/replaceFile.h"

#include "platform/file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane {

namespace {

// The file a write to path lands in: the end of its chain of links, or path itself when it
// does not exist yet.
std::string writeTarget(const std::string &path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

mode_t processUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn) {
    const std::string target = writeTarget(path);
    struct stat st {};
    mode_t mode = 0666 & ~processUmask();
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)
            return false;
        mode = st.st_mode & 07777;
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::close(fd);
    const std::string tempPath(temp.data());
    File file;
    bool ok = file.open(tempPath, File::ModeReadWrite | File::ShareExclusive);
    try {
        ok = ok && fn(file);
        if (ok) {
            file.flush();
            file.close();
        }
    } catch (...) {
        ok = false;
    }
    if (ok && ::chmod(tempPath.c_str(), mode) != 0)
        ok = false;
    if (ok && std::rename(tempPath.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        file.abort();
        std::remove(tempPath.c_str());
    }
    return ok;
}

} // namespace morvane
