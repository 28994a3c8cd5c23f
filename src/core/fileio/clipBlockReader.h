#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The framing checks of the private clipboard blocks, which come from outside the program:
// each gives a code of the object and file error table (0 when sound) and the length of the
// block inside the bytes. What the blocks mean is read later by the command that pastes them.
namespace ClipBlockReader {

// A paper-attribute block: 72 bytes, "PAPR", header size 64, version at most 2 (13, 32, 33,
// 37). length becomes 72.
std::int32_t checkPaperAttr(const std::uint8_t *data, std::size_t size, std::size_t &length);
// A layer-attribute block: "LYR ", a body of at least the 88-byte record and version at most
// 1 (13, 32, 33, 37); a name that the body cannot hold is 49. length becomes 8 + body size,
// which must lie within the bytes (13).
std::int32_t checkLayerAttr(const std::uint8_t *data, std::size_t size, std::size_t &length);
// Any other private block taken whole: empty is 3, 4 GiB or more 15.
std::int32_t checkData(std::size_t size);

} // namespace ClipBlockReader

} // namespace morvane
