#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

// The file types the program opens and saves, by the index of the type tables.
class FileTypeNames {
public:
    enum Index : std::int32_t {
        kPaper = 0,
        kBmp = 1,
        kJpeg = 2,
        kPng = 3,
        kPsd = 4,
        kGif = 5,
        kScript = 6,
        kCount = 7,
    };

    // "mvp", "bmp", "jpg", "png", "psd", "gif", "mvs"; "unknown" for any other index.
    static const char *nameOf(std::int32_t index);
    // The index of the path's extension (the text after its last dot), compared without
    // regard to case; -1 without an extension or for another one.
    static std::int32_t indexOf(std::string_view path);
};

} // namespace morvane
