#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace morvane {

class File;

// One scan of a JPEG stream as the walk below finds it.
struct JpegScan {
    // Where its start-of-scan marker begins, and where its entropy-coded data end: at the
    // next marker, or at the end of the file.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // The first coefficient of its spectral band (0 for a DC scan of a progressive file).
    std::uint8_t firstCoefficient = 0;
    // The ids of its components; none when its header is too short to name them.
    std::uint8_t componentCount = 0;
    std::array<std::uint8_t, 4> components{};
};

// The scans of the JPEG stream that begins at byte `start` of the file, walked as
// countJpegScans walks them (at most stopAfter + 1 of them).
std::vector<JpegScan> listJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter);

// Counts the start-of-scan markers of the JPEG stream that begins at byte `start` of the file,
// walking its marker segments by their lengths and its entropy-coded data byte by byte, up to
// the end-of-image marker or the end of the file. The count stops once it passes `stopAfter`,
// so a caller that only needs to know whether a file holds more scans than that reads no
// further than the scan past the limit. The walk reads without moving the file's position
// and needs no memory beyond one buffer; what it cannot read or make sense of ends it, with
// the scans counted so far (the decoder reports the damage itself).
std::int32_t countJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter);

} // namespace morvane
