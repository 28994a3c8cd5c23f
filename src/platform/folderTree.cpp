#include "platform/folderTree.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace morvane {

namespace fs = std::filesystem;

namespace {

// A path written on Windows for a network share ("\\server\share") or a drive ("C:\x"):
// neither names a folder on this system.
bool isWindowsRooted(std::string_view path) {
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return true;
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && (path.size() == 2 || path[2] == '/' || path[2] == '\\');
}

std::string withSlashes(std::string_view path) {
    std::string s(path);
    for (char &c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Walks the elements of path below root, creating the missing ones. Empty elements (a
// trailing or doubled separator) name nothing new and are skipped.
int createBelow(fs::path cur, std::string_view path) {
    if (path.empty() || isWindowsRooted(path))
        return -1;
    const std::string p = withSlashes(path);
    std::size_t pos = 0;
    if (p[0] == '/') {
        cur = "/";
        pos = 1;
    }
    while (pos < p.size()) {
        std::size_t end = p.find('/', pos);
        if (end == std::string::npos)
            end = p.size();
        if (end > pos) {
            cur /= p.substr(pos, end - pos);
            std::error_code ec;
            const fs::file_status st = fs::status(cur, ec);
            if (st.type() == fs::file_type::not_found) {
                fs::create_directory(cur, ec);
                if (ec)
                    return 0;
            } else if (ec) {
                return 0; // the folder above cannot be looked into
            } else if (st.type() != fs::file_type::directory) {
                return -1;
            }
        }
        pos = end + 1;
    }
    return 1;
}

} // namespace

int createFolderTree(std::string_view path) {
    return createBelow(fs::path(), path);
}

int createFolderTreeIn(std::string_view base, std::string_view path) {
    std::error_code ec;
    const fs::path root = withSlashes(base);
    if (base.empty() || !fs::is_directory(root, ec))
        return 0;
    return createBelow(root, path);
}

} // namespace morvane
