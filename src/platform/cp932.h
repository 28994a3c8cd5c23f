#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// Text is UTF-8 in memory; files, clipboard records and recordings store code page 932
// (Shift-JIS) bytes. A character that CP932 cannot hold is written as '?'.
std::string utf8ToCp932(std::string_view utf8);

// Bytes that are not valid CP932 become U+FFFD, so a damaged name still loads.
std::string cp932ToUtf8(std::string_view cp932);

// The longest prefix of a CP932 byte string that fits in maxBytes without splitting a
// double-byte character.
std::size_t cp932FitLength(std::string_view cp932, std::size_t maxBytes);

// UTF-8 text converted to CP932 and cut on a character boundary to at most maxBytes.
std::string utf8ToCp932Limited(std::string_view utf8, std::size_t maxBytes);

// True for a CP932 lead byte (the first of a double-byte character).
constexpr bool isCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that can follow a lead byte as the second of a double-byte character.
constexpr bool isCp932TrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

} // namespace morvane
