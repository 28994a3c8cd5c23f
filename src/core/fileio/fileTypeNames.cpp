/*
 * Maps type indexes to extensions and paths back to indexes through one table, whose order must
 * follow FileTypeNames::Index.
 */
#include "core/fileio/fileTypeNames.h"

#include "core/base/pathUtil.h"

#include <cctype>

namespace morvane {

namespace {

constexpr const char *kNames[FileTypeNames::kCount] = {"mvp", "bmp", "jpg", "png",
                                                       "psd", "gif", "mvs"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // With equal lengths settled here, the loop can index both views by i.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const char *FileTypeNames::nameOf(std::int32_t index) {
    return index >= 0 && index < kCount ? kNames[index] : "unknown";
}

std::int32_t FileTypeNames::indexOf(std::string_view path) {
    const std::string ext = getFileExt(path);
    if (ext.size() < 2)
        return -1;
    // Drops the leading dot: ".PNG" becomes "PNG" and matches entry 3, while a lone "." was
    // already refused above.
    const std::string_view name = std::string_view(ext).substr(1);
    for (std::int32_t i = 0; i < kCount; ++i)
        if (sameIgnoringCase(name, kNames[i]))
            return i;
    return -1;
}

} // namespace morvane
