#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace morvane {

class BMP;
class GBMP;

// The pictures the clipboard carries beside the private blocks: the packed DIB of this
// program (exact bytes, alpha kept) and the desktop's image for other programs.
namespace ClipboardImage {

// The desktop's image of a packed DIB: 32-bit pixels with their alpha as they are (not
// premultiplied), other depths as the reader converts them. Null for a block it refuses.
QImage toQImage(const std::vector<std::uint8_t> &packedDib);
// A packed DIB from another program: header, colour table and rows are checked against the
// block first (GBMP::attachGlobal); false leaves out unchanged.
bool fromPackedDib(std::vector<std::uint8_t> block, GBMP &out);
// A desktop image as a bitmap: 32-bit B, G, R, A when the image has an alpha channel
// (hasAlpha true), else 24-bit. False for a null image or one too large to hold.
bool fromQImage(const QImage &image, BMP &out, bool &hasAlpha);

} // namespace ClipboardImage

} // namespace morvane
