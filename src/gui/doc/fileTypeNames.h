#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

// The file types by index: 0 "mvp" (the paper file), 1 "bmp", 2 "jpg", 3 "png", 4 "psd",
// 5 "gif", 6 "mvs" (script file). The index is the file type of opening and saving.
class FileTypeNames {
public:
    static constexpr std::int32_t kPaper = 0;
    static constexpr std::int32_t kBmp = 1;
    static constexpr std::int32_t kJpeg = 2;
    static constexpr std::int32_t kPng = 3;
    static constexpr std::int32_t kPsd = 4;
    static constexpr std::int32_t kGif = 5;
    static constexpr std::int32_t kScript = 6;

    virtual ~FileTypeNames() = default;
    // "unknown" outside 0..6.
    virtual const char *nameOf(std::int32_t index) const;
    // The index of the path's extension (after the last dot, compared without case), -1 when
    // there is none or it names no type.
    static std::int32_t indexOf(std::string_view path);
};

} // namespace morvane
