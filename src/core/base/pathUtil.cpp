#include "core/base/pathUtil.h"

#include <filesystem>
#include <system_error>

namespace morvane {

namespace fs = std::filesystem;

namespace {

// Index just past the last separator (0 when there is none).
std::size_t nameStart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1]))
            return i;
    return 0;
}

// Index of the name's last dot, or npos.
std::size_t extStart(std::string_view path) {
    const std::size_t start = nameStart(path);
    const std::size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot >= start ? dot : std::string_view::npos;
}

} // namespace

std::string getFileTitle(std::string_view path) {
    const std::size_t start = nameStart(path);
    const std::size_t dot = extStart(path);
    return std::string(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
}

std::string getFileExt(std::string_view path) {
    const std::size_t dot = extStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string getFileName(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::string getFolder(std::string_view path) {
    const std::size_t start = nameStart(path);
    return start == 0 ? std::string() : std::string(path.substr(0, start - 1));
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string s(folder);
    if (!s.empty() && !isPathSeparator(s.back()))
        s += '/';
    s += name;
    return s;
}

std::string makeFilePathExt(std::string_view folder, std::string_view name, std::string_view ext) {
    if (ext.empty())
        return joinPath(folder, name);
    std::string file(name);
    if (ext.front() != '.')
        file += '.';
    file += ext;
    return joinPath(folder, file);
}

bool makeTitleFromPath(std::string_view path, std::string &title) {
    if (path.empty())
        return false;
    std::error_code ec;
    (void)fs::status(fs::path(path), ec);
    if (ec)
        return false;
    title = getFileTitle(path);
    return !title.empty();
}

// On this system a double slash inside a path and a colon inside a name are ordinary parts of
// local paths, so only "://" marks an address; a double backslash still marks a Windows
// network path read from an old file. The shell-item kind has no counterpart here.
PathKind classifyPath(std::string_view path) {
    if (path.empty())
        return kPathUnknown;
    const bool network = path.find("\\\\") != std::string_view::npos;
    const bool address = !network && path.find("://") != std::string_view::npos;
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(path), ec);
    const bool exists = !ec && st.type() != fs::file_type::not_found;
    const bool isFile = exists && st.type() != fs::file_type::directory;
    if (network)
        return isFile ? kPathNetworkFile : kPathNetwork;
    if (address)
        return isFile ? kPathAddressFile : kPathAddress;
    if (!exists)
        return kPathUnknown;
    return isFile ? kPathFile : kPathFolder;
}

} // namespace morvane
