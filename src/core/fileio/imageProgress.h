#pragma once

#include "core/base/box.h"
#include "core/base/progressSink.h"

#include <cstdint>
#include <memory>

namespace morvane {

// Pictures from this many pixels on take more than a moment to decode or encode (about a
// second on a busy machine), so their opening and saving show the progress window.
inline constexpr std::int64_t kLongImagePixels = 2'000'000;

// Whether opening or saving a picture of the size as the file type (FileTypeNames) takes long
// enough to show the progress window here: only the flat picture types (BMP, JPEG, PNG, GIF),
// whose readers and writers report no steps; the paper file and PSD open their own.
bool isLongImageWork(std::int32_t typeIndex, Size size);

// The progress window "画像の読み込み" (saving: "画像の保存") for such work, open until the
// sink is destroyed; none for other work or when no progress dialogs are installed. The bar
// stays at its start: the window says that the program works, not how far it is.
std::unique_ptr<ProgressSink> openImageProgress(std::int32_t typeIndex, Size size, bool saving);

} // namespace morvane
