#include "platform/replaceFile.h"

#include "platform/file.h"
#include "platform/fileException.h"
#include "platform/folderTree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane {

namespace {

// The longest name a folder entry may have on the file systems we write to.
constexpr std::size_t kMaxNameBytes = 255;
// What marks a save's temporary file: ".<name>.~save-<pid>-XXXXXX". The process id tells a
// later save whether the file was left by a save that can no longer finish.
constexpr char kTempMark[] = ".~save-";
// The leading dot, the mark, a process id of at most 10 digits, the dash and mkstemp's six.
constexpr std::size_t kTempExtra = 1 + sizeof kTempMark - 1 + 10 + 1 + 6;
// Links followed before a path counts as a loop.
constexpr int kMaxLinks = 40;

std::atomic<ReplaceStageHook> stageHook{nullptr};

void reached(ReplaceStage stage) {
    if (const ReplaceStageHook hook = stageHook.load(std::memory_order_relaxed))
        hook(stage);
}

// The file a write to path lands in: the end of its chain of links (also when that end does
// not exist yet, so a dangling link stays a link and its target is created), or path itself.
std::string writeTarget(const std::string &path) {
    std::string at = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::vector<char> link(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            break;
        const std::string next(link.data(), static_cast<std::size_t>(n));
        const std::size_t slash = at.find_last_of('/');
        at = next[0] == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
    }
    char resolved[PATH_MAX];
    if (::realpath(at.c_str(), resolved) != nullptr)
        return resolved;
    return at;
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

// Removes the temporary files that saves of prefix's target left behind when their process
// ended before they could finish (killed, or the machine went down). Those of a process
// still running may be its save in progress and stay.
void removeStaleTemps(const std::string &folder, const std::string &prefix,
                      const std::string &suffix) noexcept {
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> stale;
    try {
        while (const dirent *e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
                continue;
            // The process id, the dash, six characters, the suffix and nothing more.
            const std::string_view rest = name.substr(prefix.size());
            const std::size_t dash = rest.find('-');
            if (dash == 0 || dash == std::string_view::npos || dash > 10 ||
                rest.size() != dash + 7 + suffix.size() || rest.substr(dash + 7) != suffix ||
                rest.find_first_not_of("0123456789") != dash)
                continue;
            const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
            if (pid > 0 && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
                errno == ESRCH)
                stale.emplace_back(name);
        }
    } catch (...) {
        // Short of memory: what was found so far goes, the rest waits for the next save.
    }
    ::closedir(dir);
    try {
        for (const std::string &name : stale)
            ::unlink((folder + name).c_str());
    } catch (...) {
    }
}

// Whether the file at path is a temporary file that a save of this process made: a save that
// keeps backup generations makes one beside its target, hands its path to a writer and puts it
// in the target's place itself once written.
bool isOwnTemp(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return false;
    // The process id, the dash and mkstemp's six characters.
    const std::string_view rest = name.substr(mark + sizeof kTempMark - 1);
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10 || rest.size() < dash + 7)
        return false;
    long pid = 0;
    for (const char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return false;
        pid = pid * 10 + (c - '0');
    }
    return pid == ::getpid();
}

// Opens the file at path afresh, runs fn on it and closes it; false (the file aborted) when the
// open, fn or a write fails, with why set when the file said why.
bool writeWith(const std::string &path, const std::function<bool(File &)> &fn, FileCause &why) {
    File file;
    try {
        FileException openError(FileCause::Generic, 0, path);
        bool ok = file.open(path, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive,
                            &openError);
        if (!ok)
            why = openError.cause();
        ok = ok && fn(file);
        if (ok) {
            file.flush();
            file.close();
            return true;
        }
    } catch (const FileException &e) {
        why = e.cause();
    } catch (...) {
    }
    file.abort();
    return false;
}

} // namespace

void setReplaceStageHook(ReplaceStageHook hook) {
    stageHook.store(hook, std::memory_order_relaxed);
}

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

std::string makeTempBeside(const std::string &target, FileCause &cause, const std::string &suffix) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Only a suffix no file type has can be too long to leave room for the name.
    const std::string tail = cutToNameLimit(suffix, kTempExtra + 1);
    const std::string prefix = "." + cutToNameLimit(name, kTempExtra + tail.size()) + kTempMark;
    removeStaleTemps(folder, prefix, tail);
    const std::string pattern = folder + prefix + std::to_string(::getpid()) + "-XXXXXX" + tail;
    // The result is sized before the file exists, so nothing can fail once it does.
    std::string made(pattern.size(), '\0');
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkstemps(temp.data(), static_cast<int>(tail.size()));
    // The target's folder may have been removed since it was chosen (the program's own
    // folders, by the user or another program): it is made again rather than the save lost.
    if (fd < 0 && errno == ENOENT && !folder.empty() && createFolderTree(folder) == 1) {
        std::copy(pattern.begin(), pattern.end(), temp.begin());
        fd = ::mkstemps(temp.data(), static_cast<int>(tail.size()));
    }
    if (fd < 0) {
        cause = fileCauseFromErrno(errno);
        return {};
    }
    ::close(fd);
    std::copy(temp.begin(), temp.end() - 1, made.begin());
    reached(ReplaceStage::TempMade);
    return made;
}

bool commitReplace(const std::string &tempPath, const ReplaceTarget &target, FileCause *cause) {
    FileCause why = FileCause::Generic;
    reached(ReplaceStage::Written);
    // A file with other hard links is replaced like any other: an in-place copy killed
    // half-way would leave every name with a partial file, while the rename leaves the old
    // content whole under the other names (the caller says so).
    if (::chmod(tempPath.c_str(), static_cast<mode_t>(target.mode)) != 0) {
        why = fileCauseFromErrno(errno);
    } else {
        reached(ReplaceStage::ModeSet);
        if (std::rename(tempPath.c_str(), target.path.c_str()) == 0) {
            reached(ReplaceStage::Renamed);
            return true;
        }
        why = fileCauseFromErrno(errno);
    }
    std::remove(tempPath.c_str());
    return fail(cause, why);
}

bool replaceFile(const std::string &path, const std::function<bool(File &)> &fn, FileCause *cause) {
    ReplaceTarget target;
    if (!checkReplaceTarget(path, target, cause))
        return false;
    FileCause why = FileCause::Generic;
    // A save that writes its new file by path has made that file beside its target already
    // and replaces the target with it: a second file beside that one would be a temporary of
    // a temporary, which no later save of the target knows as its own once a kill left it.
    if (target.exists && isOwnTemp(target.path))
        return writeWith(target.path, fn, why) || fail(cause, why);
    std::string tempPath;
    try {
        tempPath = makeTempBeside(target.path, why);
    } catch (...) {
        // makeTempBeside makes the file only once nothing else can fail.
    }
    if (tempPath.empty())
        return fail(cause, why);
    if (!writeWith(tempPath, fn, why)) {
        std::remove(tempPath.c_str());
        return fail(cause, why);
    }
    return commitReplace(tempPath, target, cause);
}

} // namespace morvane
