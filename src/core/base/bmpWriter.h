#pragma once

#include "core/base/bmp.h"
#include "core/base/bmpif.h"
#include "platform/replaceFile.h"

#include <cstdint>
#include <string>

namespace morvane {

class File;

// Writers of uncompressed .bmp files (8-bit with a palette, 24-bit, 32-bit), rows bottom-up,
// resolution from the image's getDpi. They never let an exception out: a failed write is a
// false result, and the file that was there before stays as it was.

// The 14 bytes of a file header, little-endian.
void writeFileHeader(std::uint8_t out[14], const BmpFileHeader &header);
// The 40-byte info header for an 8-, 24- or 32-bit image; returns the padded row bytes, 0 (out
// untouched) for another depth.
std::int32_t fillBitmapInfoHeader(std::uint8_t out[40], BMPIF &image);

// Writes the image to an open file: 8 bits (a grey image gets the grey ramp, another needs a
// palette), 24 or 32 bits.
bool writeBmpFile(File &file, BMPIF &image);
// As writeBmpFile; a 32-bit image is written as a 24-bit file (alpha dropped).
bool writeBmpFile24(File &file, BMPIF &image);
// Creates (or replaces) path with writeBmpFile.
bool saveBmpFile(const std::string &path, BMPIF &image);
// The same at the given resolution.
bool saveBmpFile(const std::string &path, BMPIF &image, std::int32_t dpi);
// An 8-bit grey file of size.h rows of size.w bytes, the first at firstRow and each next one
// stride bytes further (a bottom-up file from a top-down image: its last row and -stride).
bool writeBmpFile8(const std::string &path, std::int32_t dpi, Size size,
                   const std::uint8_t *firstRow, std::int32_t stride);

} // namespace morvane
