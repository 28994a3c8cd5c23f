#pragma once

#include <string>
#include <string_view>

namespace morvane {

// The program's plain append-only log: started once at start-up (emptied), then written a
// line at a time. Between writes no descriptor is held, and each write opens the file
// exclusively, so other programs can read it between lines. A log that cannot be opened only
// loses its lines; it never stops the program. A log whose folder was removed while the
// program runs is made again, folder and file, by the next line; a log file removed from its
// folder stays removed.
//
// Lines are written with plain line feeds (no CR LF): the log is a text file of this system.
class LogFile {
public:
    // Creates or empties the file at path and writes "start logging... (<local time>)\n" and
    // "LogFile::start: done.\n", making its folder when missing. False (the log stays
    // disabled) when the file cannot be created or is held exclusively by another.
    bool start(std::string_view path);
    // Appends the text unchanged. False when the log is not started or the file cannot be
    // opened; the line is then lost, not retried.
    bool write(std::string_view text) const;

    bool enabled() const { return enabled_; }
    const std::string &path() const { return path_; }

private:
    bool enabled_ = false;
    std::string path_;
};

// The local time as "(%Y/%m/%d-%H:%M:%S)"; the empty text when it cannot be converted.
std::string logTimeText(long long secondsSinceEpoch);

} // namespace morvane
