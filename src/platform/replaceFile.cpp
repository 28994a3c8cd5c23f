#include "platform/replaceFile.h"

#include "platform/file.h"
#include "platform/fileException.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane {

namespace {

// The longest name a folder entry may have on the file systems we write to.
constexpr std::size_t kMaxNameBytes = 255;
// What mkstemp appends, and the dot that hides the temporary file.
constexpr std::size_t kTempExtra = 8;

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

bool fail(FileCause *out, FileCause cause) {
    if (out)
        *out = cause;
    return false;
}

// Copies every byte of the file at from over the file at to, in place (to keeps its inode and
// so every hard link to it).
bool copyInPlace(const std::string &from, const std::string &to, FileCause &cause) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        cause = fileCauseFromErrno(errno);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        cause = fileCauseFromErrno(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    off_t total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
        total += n;
    }
    if (!ok || ::ftruncate(out, total) != 0 || ::fsync(out) != 0) {
        cause = errno ? fileCauseFromErrno(errno) : FileCause::Generic;
        ok = false;
    }
    ::close(out);
    ::close(in);
    return ok;
}

} // namespace

std::string cutToNameLimit(const std::string &name, std::size_t room) {
    const std::size_t limit = room < kMaxNameBytes ? kMaxNameBytes - room : 0;
    std::size_t n = std::min(name.size(), limit);
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return name.substr(0, n);
}

bool checkReplaceTarget(const std::string &path, ReplaceTarget &out, FileCause *cause) {
    out = ReplaceTarget{};
    out.path = writeTarget(path);
    out.mode = 0666 & ~processUmask();
    struct stat st {};
    out.exists = ::stat(out.path.c_str(), &st) == 0;
    if (!out.exists)
        return true;
    // A file without any write permission is write-protected, for its owner and for an
    // administrator alike.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(out.path.c_str(), W_OK) != 0)
        return fail(cause, FileCause::AccessDenied);
    out.mode = st.st_mode & 07777;
    out.hasOtherLinks = st.st_nlink > 1;
    return true;
}

std::string makeTempBeside(const std::string &target, FileCause &cause) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = folder + "." + cutToNameLimit(name, kTempExtra) + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        cause = fileCauseFromErrno(errno);
        return {};
    }
    ::close(fd);
    return temp.data();
}

bool commitReplace(const std::string &tempPath, const ReplaceTarget &target, FileCause *cause) {
    FileCause why = FileCause::Generic;
    bool ok = ::chmod(tempPath.c_str(), static_cast<mode_t>(target.mode)) == 0;
    if (!ok) {
        why = fileCauseFromErrno(errno);
    } else if (target.exists && target.hasOtherLinks) {
        // A rename would split the file from its other names: the complete new content is
        // copied over the file itself, with a copy of the old content to put back when that
        // fails part-way.
        const std::string backup = makeTempBeside(target.path, why);
        ok = !backup.empty() && copyInPlace(target.path, backup, why);
        if (ok && !copyInPlace(tempPath, target.path, why)) {
            FileCause ignored;
            copyInPlace(backup, target.path, ignored);
            ok = false;
        }
        if (!backup.empty())
            std::remove(backup.c_str());
    } else if (std::rename(tempPath.c_str(), target.path.c_str()) != 0) {
        why = fileCauseFromErrno(errno);
        ok = false;
    } else {
        return true;
    }
    std::remove(tempPath.c_str());
    return ok || fail(cause, why);
}

bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn, FileCause *cause) {
    ReplaceTarget target;
    if (!checkReplaceTarget(path, target, cause))
        return false;
    FileCause why = FileCause::Generic;
    const std::string tempPath = makeTempBeside(target.path, why);
    if (tempPath.empty())
        return fail(cause, why);
    File file;
    FileException openError(FileCause::Generic, 0, tempPath);
    bool ok = file.open(tempPath, File::ModeReadWrite | File::ShareExclusive, &openError);
    if (!ok)
        why = openError.cause();
    try {
        ok = ok && fn(file);
        if (ok) {
            file.flush();
            file.close();
        }
    } catch (const FileException &e) {
        why = e.cause();
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        file.abort();
        std::remove(tempPath.c_str());
        return fail(cause, why);
    }
    return commitReplace(tempPath, target, cause);
}

} // namespace morvane
