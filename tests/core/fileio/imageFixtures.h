#pragma once

#include "core/base/bmp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// The path of a file under tests/data/fileio.
std::string fixturePath(const std::string &name);
// Red, green, blue, alpha bytes of every pixel, top row first. Palette pixels take their
// alpha from the colour table when tableAlpha is set, else they are opaque.
std::vector<std::uint8_t> rgbaOf(const BMP &bitmap, bool tableAlpha = false);
// The RGBA bytes that ImageMagick read from a fixture (the .rgba file beside it).
std::vector<std::uint8_t> expectedRgba(const std::string &fixture);
// The largest difference of two equally long byte runs; -1 when their lengths differ.
int maxDifference(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b);
// A bitmap of the given depth whose pixels run through a pattern of colours; 8-bit ones get
// a colourful palette.
void makePattern(BMP &bitmap, std::int32_t width, std::int32_t height, std::int32_t bits);

} // namespace morvane
