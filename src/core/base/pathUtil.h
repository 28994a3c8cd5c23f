#pragma once

#include <string>
#include <string_view>

namespace morvane {

// Path strings are UTF-8 with '/' separators. Paths that come from files written on other
// systems may hold '\' instead, so every splitter takes either character as a separator.
// UTF-8 never uses the bytes of '/', '\' or '.' inside a multi-byte character, so plain byte
// searches are safe. No function here has a length limit.

// True for '/' and '\'.
constexpr bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// The name after the last separator, cut at its last dot ("a/b.c.txt" -> "b.c").
std::string getFileTitle(std::string_view path);
// The name's extension from its last dot, dot included; empty when the name has no dot.
std::string getFileExt(std::string_view path);
// The part after the last separator, or the whole path.
std::string getFileName(std::string_view path);
// Everything before the last separator; empty when there is none.
std::string getFolder(std::string_view path);

// The name alone for an empty folder; folder + name when the folder already ends with a
// separator; otherwise folder + '/' + name.
std::string joinPath(std::string_view folder, std::string_view name);
// joinPath(folder, name + ext), with a '.' put in front of an extension that lacks one.
std::string makeFilePathExt(std::string_view folder, std::string_view name, std::string_view ext);

// When the path names something whose status can be read, title becomes its file title and
// the result tells whether that is not empty. Otherwise false and title is left as it was.
bool makeTitleFromPath(std::string_view path, std::string &title);

// What a path names; the codes are stored and compared as numbers by the callers.
enum PathKind : int {
    kPathFile = 0,        // an existing local file
    kPathFolder = 1,      // an existing local folder
    kPathShellItem = 2,   // a shell item without file status (never reported here)
    kPathNetwork = 3,     // a Windows network path that is not a plain file
    kPathAddress = 4,     // an address ("scheme://...") that is not a plain file
    kPathNetworkFile = 5, // an existing file on a network path
    kPathAddressFile = 6, // an existing file on an address-like path
    kPathUnknown = 7,     // empty, or a local path that names nothing
};
PathKind classifyPath(std::string_view path);

} // namespace morvane
