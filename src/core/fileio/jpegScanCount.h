#pragma once

#include <cstdint>

namespace morvane {

class File;

// Counts the start-of-scan markers of the JPEG stream that begins at byte `start` of the file,
// walking its marker segments by their lengths and its entropy-coded data byte by byte, up to
// the end-of-image marker or the end of the file. The count stops once it passes `stopAfter`,
// so a caller that only needs to know whether a file holds more scans than that reads no
// further than the scan past the limit. The walk reads without moving the file's position
// and needs no memory beyond one buffer; what it cannot read or make sense of ends it, with
// the scans counted so far (the decoder reports the damage itself).
std::int32_t countJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter);

} // namespace morvane
