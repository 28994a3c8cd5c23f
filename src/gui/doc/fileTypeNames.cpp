/*
 * Turns a file type index into its extension and a path's extension back into the index, both
 * through one table whose order is the numbering.
 */
#include "gui/doc/fileTypeNames.h"

namespace morvane {

namespace {

constexpr const char *kNames[7] = {"mvp", "bmp", "jpg", "png", "psd", "gif", "mvs"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds the letters A to Z by hand, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

const char *FileTypeNames::nameOf(std::int32_t index) const {
    return index >= 0 && index < 7 ? kNames[index] : "unknown";
}

std::int32_t FileTypeNames::indexOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "my.dir/file" gives -1.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return -1;
    const std::string_view ext = path.substr(dot + 1);
    for (std::int32_t i = 0; i < 7; ++i)
        if (sameIgnoringCase(ext, kNames[i]))
            return i;
    return -1;
}

} // namespace morvane
