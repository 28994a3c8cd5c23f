#pragma once

#include <string>

namespace morvane {

class Dib32;

// Reads a BMP, PNG, JPEG or GIF file (type from the extension) into a 32-bit image. With key
// transparency a transparent palette index or key colour of the file becomes alpha 0 (when
// that conversion fails the image is used as read). False when the file cannot be read.
bool loadImageFile(Dib32 &image, const std::string &path, bool keyTransparency);

} // namespace morvane
