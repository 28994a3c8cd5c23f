#include "core/cmd/historyFile.h"

#include "core/base/messageSink.h"
#include "core/base/otherLinksNotice.h"
#include "core/base/pathUtil.h"
#include "platform/fileException.h"
#include "platform/folderTree.h"
#include "platform/replaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace morvane {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Copies from over to, replacing it; nothing is left at to on failure.
bool copyOver(const std::string &from, const std::string &to) {
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec)
        return true;
    std::remove(to.c_str());
    return false;
}

} // namespace

HistoryFile::HistoryFile(std::int32_t generations)
    : maxGenerations_(std::min(generations, kMaxGenerations)) {}

std::string HistoryFile::backupName(const std::string &name, std::int32_t generation) {
    if (generation <= 0)
        return name;
    // A name near the length limit is cut so that its generations can still be made.
    const std::string number = std::to_string(generation) + ".";
    return number + cutToNameLimit(name, number.size() + 5) + ".bkup";
}

std::string HistoryFile::pathOf(const std::string &name, std::int32_t) const {
    return joinPath(folder_, name);
}

std::int64_t HistoryFile::fileSize(const std::string &name, std::int32_t generation) const {
    struct stat st {};
    if (::stat(pathOf(name, generation).c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool HistoryFile::deleteFile(const std::string &path) {
    if (path.empty() || !exists(path))
        return false;
    return std::remove(path.c_str()) == 0;
}

bool HistoryFile::deleteGeneration(std::int32_t generation) {
    if (generation <= 0)
        return false;
    return deleteFile(pathOf(generationName(generation), generation));
}

bool HistoryFile::moveFile(const std::string &from, const std::string &to) {
    deleteFile(to);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool HistoryFile::renameGeneration(std::int32_t from, std::int32_t to) {
    return moveFile(pathOf(generationName(from), from), pathOf(generationName(to), to));
}

bool HistoryFile::keepTarget() {
    const std::string target = pathOf(baseName_, 0);
    const std::string first = pathOf(generationName(1), 1);
    deleteFile(first);
    if (::link(target.c_str(), first.c_str()) == 0)
        return true;
    return copyOver(target, first);
}

std::string HistoryFile::makeTempFile() const {
    // Named after the target, so the next save of it knows the file as its own should this
    // save be cut off; the extension stays last for writers that go by it.
    FileCause cause = FileCause::None;
    return makeTempBeside(joinPath(folder_, baseName_), cause, getFileExt(baseName_));
}

bool HistoryFile::open(const std::string &path) {
    folder_ = getFolder(path);
    baseName_ = getFileName(path);
    if (!init())
        return false;
    if (maxGenerations_ < 1) {
        count_ = -1;
        return false;
    }
    count_ = countExisting();
    return count_ >= 0;
}

std::int32_t HistoryFile::countExisting() const {
    if (fileSize(baseName_, 0) < 0)
        return -1;
    std::int32_t n = 0;
    while (n < maxGenerations_ && fileSize(generationName(n + 1), n + 1) >= 0)
        ++n;
    return n;
}

bool HistoryFile::commit(const std::string &tempPath, const ReplaceTarget &target) {
    if (count_ >= 0) {
        if (count_ >= maxGenerations_)
            deleteGeneration(count_);
        for (std::int32_t n = std::min(count_, maxGenerations_ - 1); n >= 1; --n)
            if (!renameGeneration(n, n + 1))
                return false;
        // The new file is renamed over the target, so the old one lives on as one more name.
        if (!keepTarget())
            return false;
    }
    return commitReplace(tempPath, target);
}

bool HistoryFile::save(const std::string &path) {
    // A link is written through: the file it points to gets the new contents and the
    // generations, and the link stays. Only a file the user may write is replaced.
    ReplaceTarget target;
    if (!checkReplaceTarget(path, target))
        return false;
    noteOtherLinks(target.path);
    std::string tempPath;
    try {
        const bool backups = open(target.path);
        tempPath = makeTempFile();
        if (tempPath.empty())
            return false;
        if (write(tempPath) && fileSize(getFileName(tempPath), -1) > 0) {
            if (!backups)
                count_ = -1;
            const std::string written = std::exchange(tempPath, std::string());
            if (commit(written, target))
                return true;
            // The new file is gone once it was handed to the replace; a shift that stopped
            // the save before that leaves it here.
            tempPath = written;
        }
    } catch (const std::exception &) {
        logError("HistoryFile::save: CException!\n");
    } catch (...) {
        logError("HistoryFile::save: unexpected exception!\n");
    }
    if (!tempPath.empty())
        deleteFile(tempPath);
    return false;
}

bool HistoryFileEx::init() {
    useSubFolder_ = false;
    subFolder_.clear();
    if (backupRoot.empty())
        return true;
    const PathKind kind = classifyPath(backupRoot);
    if (kind < kPathFolder || kind > kPathNetwork)
        return true;
    useSubFolder_ = true;
    if (!makeSubName()) {
        useSubFolder_ = false;
        return true;
    }
    if (createFolderTreeIn(backupRoot, subFolder_) != 1) {
        logTrace("HistoryFileEx::init: failed to create a sub directory.\n    dir=" + backupRoot +
                 ", sub=" + subFolder_ + "\n");
        useSubFolder_ = false;
    }
    return true;
}

bool HistoryFileEx::makeSubName() {
    subFolder_.clear();
    const std::string &dir = folder();
    if (!useSubFolder_ || dir.empty())
        return false;
    const PathKind kind = classifyPath(dir);
    const bool driveRoot = dir.ends_with(":") || dir.ends_with(":\\");
    if ((kind < kPathFolder || kind > kPathNetwork) && !driveRoot)
        return false;
    if (dir.starts_with("\\\\?\\"))
        return false;
    std::string sub;
    if (dir.starts_with("\\\\") || dir.starts_with("//")) {
        // The server and share become the first folder level.
        sub = "@@" + dir.substr(2);
    } else if (dir.find(':') != std::string::npos) {
        // A drive letter becomes the first folder level.
        if (std::count(dir.begin(), dir.end(), ':') != 1)
            return false;
        sub = dir;
        sub.erase(sub.find(':'), 1);
    } else if (dir.starts_with("/")) {
        sub = dir.substr(1);
    } else {
        return false;
    }
    // The mirror stays inside the backup root.
    for (std::size_t at = 0; at <= sub.size();) {
        std::size_t end = at;
        while (end < sub.size() && !isPathSeparator(sub[end]))
            ++end;
        if (sub.compare(at, end - at, "..") == 0)
            return false;
        at = end + 1;
    }
    subFolder_ = sub;
    return true;
}

std::string HistoryFileEx::pathOf(const std::string &name, std::int32_t generation) const {
    if (generation >= 1 && useSubFolder_)
        return joinPath(joinPath(backupRoot, subFolder_), name);
    return HistoryFile::pathOf(name, generation);
}

bool HistoryFileEx::moveFile(const std::string &from, const std::string &to) {
    deleteFile(to);
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV || !copyOver(from, to))
        return false;
    std::remove(from.c_str());
    return true;
}

bool confirmOverwrite(const std::string &path) {
    if (path.empty() || !exists(path))
        return true;
    return threadSink().confirmWindow(path + "\nは既に存在しています。上書きしますか？") ==
           BoxResult::Ok;
}

} // namespace morvane
