#pragma once

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

namespace morvane {

// A file of this run in the temporary folder; every one is removed when the program ends.
inline std::string benchTempPath(std::string_view name) {
    struct Made {
        std::set<std::string> paths;
        ~Made() {
            for (const std::string &path : paths)
                std::remove(path.c_str());
        }
    };
    static Made made;
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/morvane-bench-" +
                       std::to_string(::getpid()) + "-" + std::string(name);
    made.paths.insert(path);
    return path;
}

} // namespace morvane
