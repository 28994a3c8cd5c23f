#include "core/base/logFile.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "platform/file.h"
#include "platform/folderTree.h"

#include <cstdint>
#include <ctime>

namespace morvane {

std::string logTimeText(long long secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "(%Y/%m/%d-%H:%M:%S)", &local);
    return std::string(buffer, n);
}

namespace {

// Opens the log at path with flags. When that fails because the log's folder is gone (removed
// while the program runs), the folder is made again and the file opened with extra flags too:
// a removed file alone stays removed, a removed folder does not silence the log.
bool openLog(File &file, const std::string &path, std::uint32_t flags, std::uint32_t extra) {
    if (file.open(path, flags))
        return true;
    const std::string folder = getFolder(path);
    return !folder.empty() && classifyPath(folder) == kPathUnknown &&
           createFolderTree(folder) == 1 && file.open(path, flags | extra);
}

} // namespace

bool LogFile::start(std::string_view path) {
    enabled_ = false;
    path_ = std::string(path);
    File file;
    if (!openLog(file, path_,
                 File::ModeCreate | File::ModeReadWrite | File::ShareExclusive | File::TypeText,
                 0))
        return false;
    enabled_ = true;
    threadSink().trace("logfile: " + path_ + "\n");
    std::string head = "start logging... ";
    head += logTimeText(static_cast<long long>(std::time(nullptr)));
    head += "\nLogFile::start: done.\n";
    try {
        file.write(head);
        file.close();
    } catch (const FileException &) {
        // The log stays enabled: later lines may still get through.
    }
    return true;
}

bool LogFile::write(std::string_view text) const {
    if (!enabled_)
        return false;
    File file;
    if (!openLog(file, path_, File::ModeReadWrite | File::ShareExclusive | File::TypeText,
                 File::ModeCreate | File::ModeNoTruncate))
        return false;
    try {
        file.seekToEnd();
        file.write(text);
        file.close();
    } catch (const FileException &) {
        return false;
    }
    return true;
}

} // namespace morvane
