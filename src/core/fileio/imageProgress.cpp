/*
 * Opens a progress window only for flat pictures with enough pixels, and gives null for other
 * work.
 */
#include "core/fileio/imageProgress.h"

#include "core/cmd/progressDialogs.h"
#include "core/fileio/fileTypeNames.h"

#include <cstdlib>

namespace morvane {

bool isLongImageWork(std::int32_t typeIndex, Size size) {
    const bool flat = typeIndex == FileTypeNames::kBmp || typeIndex == FileTypeNames::kJpeg ||
                      typeIndex == FileTypeNames::kPng || typeIndex == FileTypeNames::kGif;
    // A bottom-up BMP gives its height as a negative number.
    return flat && std::llabs(std::int64_t{size.w}) * std::llabs(std::int64_t{size.h}) >=
                       kLongImagePixels;
}

std::unique_ptr<ProgressSink> openImageProgress(std::int32_t typeIndex, Size size, bool saving) {
    if (!isLongImageWork(typeIndex, size))
        return nullptr;
    return openProgressDialog(saving ? "画像の保存" : "画像の読み込み");
}

} // namespace morvane
